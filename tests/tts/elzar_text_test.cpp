// How ELZAR reads text that is not plain words, with the shipped data: roman numerals,
// acronyms, addresses, money, codes, identity and phone numbers, abbreviations, dates and
// numbers that agree with their noun.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "elzar_fixture.h"
#include "tts/uttsPreproc.h"

namespace {

using elzar_test::w;

std::string shipped_abbreviations() {
  const char* t = std::getenv("ROTEIRAL_TEST_DATA");
  return std::string(t ? t : "tests") + "/../data/elzartts/portug.abr";
}

// Blanks collapsed, none at the ends, none before , . ; : ? ! ) or after (.
std::string tidy(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '(')) continue;
    if (std::string(",.;:?!)").find(c) != std::string::npos && !out.empty() && out.back() == ' ')
      out.pop_back();
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct TextCase {
  const char* in;     // UTF-8
  const char* reads;  // UTF-8
};

TEST(ElzarText, ReadsTheTextAsABrazilianReaderWould) {
  elzar::Abbreviations data;
  ASSERT_TRUE(elzar::load_abbreviations(data, shipped_abbreviations()));
  const std::vector<TextCase> cases = {
      {"Dom Pedro II", "Dom Pedro segundo"},
      {"Dom Pedro I morreu", "Dom Pedro primeiro morreu"},
      {"o século XXI", "o século vinte e um"},
      {"no século V", "no século quinto"},
      {"século XIX", "século dezenove"},
      {"capítulo IV", "capítulo quatro"},
      {"Capítulo XII", "Capítulo doze"},
      {"parte III", "parte três"},
      {"tomo II", "tomo dois"},
      {"volume X", "volume dez"},
      {"Luís XIV", "Luís quatorze"},
      {"João Paulo II", "João Paulo segundo"},
      {"Bento XVI", "Bento dezesseis"},
      {"a II Guerra Mundial", "a segunda Guerra Mundial"},
      {"o III Congresso", "o terceiro Congresso"},
      {"a VI Conferência", "a sexta Conferência"},
      {"Rei Carlos III", "Rei Carlos terceiro"},
      {"século III a.C.", "século terceiro antes de Cristo."},
      {"séc. XX", "século vinte"},
      {"cap. III", "capítulo três"},
      {"MIX de frutas", "MIX de frutas"},
      {"Código CIVIL", "Código CIVIL"},
      {"Eu vi o filme", "Eu vi o filme"},
      {"o INSS", "o i êne ésse ésse"},
      {"IBGE", "i bê jê é"},
      {"na UTI", "na u tê i"},
      {"exame de DNA", "exame de dê êne a"},
      {"o IPTU", "o i pê tê u"},
      {"a OAB", "a ó a bê"},
      {"a CNH", "a sêêneagá"},
      {"o FGTS", "o éfejêtêésse"},
      {"a ONU", "a ONU"},
      {"a USP", "a úspi"},
      {"a FIFA", "a FIFA"},
      {"a NASA", "a NASA"},
      {"o MEC", "o méqui"},
      {"o PIS", "o PIS"},
      {"o SUS", "o SUS"},
      {"a OMS", "a ó ême ésse"},
      {"UFRJ", "u éfe érre jóta"},
      {"a UNESCO", "a UNESCO"},
      {"o ENEM", "o enêm"},
      {"o BNDES", "o bê êne dê é ésse"},
      {"a OTAN", "a OTAN"},
      {"o IPVA", "o i pê vê a"},
      {"o CEP", "o cépi"},
      {"a UE", "a u é"},
      {"ATENÇÃO", "ATENÇÃO"},
      {"www.gov.br", "dábliudábliudábliu ponto gov ponto bê érre"},
      {"site.com.br", "site ponto com ponto bê érre"},
      {"exemplo.org", "exemplo ponto org"},
      {"fulano@uol.com.br", "fulano arrôba uol ponto com ponto bê érre"},
      {"portal.pt", "portal ponto pê tê"},
      {"R$ 2 milhões", "dois milhões de reais"},
      {"R$ 1 milhão", "um milhão de reais"},
      {"R$ 3 bilhões", "três bilhões de reais"},
      {"R$ 2,5 milhões", "dois vírgula cinco milhões de reais"},
      {"R$ 1,2 bilhão", "um vírgula dois bilhão de reais"},
      {"US$ 10", "dez dólares"},
      {"US$ 1", "um dólar"},
      {"$ 5", "cinco dólares"},
      {"€ 20", "vinte euros"},
      {"€ 1,50", "um euro e cinqüenta centavos"},
      {"20 €", "vinte euros"},
      {"US$ 3 milhões", "três milhões de dólares"},
      {"R$ 2.000.000", "dois milhões de reais"},
      {"2 milhões de reais", "dois milhões de reais"},
      {"R$ 50 mil", "cinqüenta mil reais"},
      {"€5", "cinco euros"},
      {"R$ 0,50", "cinqüenta centavos"},
      {"rede 4G", "rede quatro jê"},
      {"o 5G", "o cinco jê"},
      {"arquivo MP3", "arquivo ême pê três"},
      {"papel A4", "papel a quatro"},
      {"H2O", "agá dois ó"},
      {"G20", "jê vinte"},
      {"filme em 3D", "filme em três dê"},
      {"COVID-19", "COVID dezenove"},
      {"4 g de sal", "quatro gramas de sal"},
      {"2 GB", "dois gigabaites"},
      {"8GB", "oito gigabaites"},
      {"MP4", "ême pê quatro"},
      {"RG 12.345.678-9", "érrejê um dois ponto três quatro cinco ponto seis sete oito traço nove"},
      {"CNPJ 12.345.678/0001-90", "sêênepêjóta um dois ponto três quatro cinco ponto seis sete oito barra zero zero zero um traço nove zero"},
      {"CEP 01310-100", "cépi zero um três um zero traço um zero zero"},
      {"(21) 3456-7890", "(vinte e um) três quatro cinco seis traço sete oito nove zero"},
      {"+55 11 91234-5678", "mais cinqüenta e cinco onze nove um dois três quatro traço cinco seis sete oito"},
      {"ligue 0800-123-4567", "ligue zero oito zero zero traço um dois três traço quatro cinco seis sete"},
      {"RG 1.234.567-X", "érrejê um ponto dois três quatro ponto cinco seis sete traço xis"},
      {"-5 graus", "menos cinco graus"},
      {"500 a.C.", "quinhentos antes de Cristo."},
      {"em 1500 d.C.", "em mil e quinhentos depois de Cristo."},
      {"R. Augusta, 100", "rua Augusta, cem"},
      {"Av. Paulista", "avenida Paulista"},
      {"Pça. da Sé", "praça da Sé"},
      {"Al. Santos", "alameda Santos"},
      {"Rod. Anhanguera", "rodovia Anhanguera"},
      {"Trav. do Ouvidor", "travessa do Ouvidor"},
      {"Estr. Velha", "estrada Velha"},
      {"Lgo. do Arouche", "largo do Arouche"},
      {"15/03/2024", "quinze de março de dois mil e vinte e quatro"},
      {"dia 15/03", "dia quinze de março"},
      {"em 01/01/2000", "em primeiro de janeiro de dois mil"},
      {"15 de março", "quinze de março"},
      {"2 casas", "duas casas"},
      {"1 pessoa", "uma pessoa"},
      {"200 pessoas", "duzentas pessoas"},
      {"22 semanas", "vinte e duas semanas"},
      {"2 dias", "dois dias"},
      {"1 dia", "um dia"},
      {"2 mapas", "dois mapas"},
      {"2 problemas", "dois problemas"},
      {"3 sistemas", "três sistemas"},
      {"2 temas", "dois temas"},
      {"2 programas", "dois programas"},
      {"1 vez", "uma vez"},
      {"2 vezes", "duas vezes"},
      {"2 mil pessoas", "duas mil pessoas"},
      {"2.500 crianças", "duas mil e quinhentas crianças"},
      {"1 milhão de pessoas", "um milhão de pessoas"},
      {"2 milhões de pessoas", "dois milhões de pessoas"},
      {"21 horas", "vinte e uma horas"},
      {"2 mulheres", "duas mulheres"},
      {"1 mão", "uma mão"},
      {"2 eleições", "duas eleições"},
      {"2 cidades", "duas cidades"},
      {"2 para 1", "dois para um"},
      {"3 a 1", "três a um"},
      {"2 livros", "dois livros"},
      {"342 páginas", "trezentas e quarenta e duas páginas"},
      {"1 noite", "uma noite"},
      {"2 ideias", "duas ideias"},
      {"2 planetas", "dois planetas"},
      {"2 idiomas", "dois idiomas"},
      {"em 2022 uma pesquisa", "em dois mil e vinte e dois uma pesquisa"},
      {"o Projeto X", "o Projeto xis"},
      {"raio X", "raio xis"},
  };
  int right = 0;
  for (const TextCase& c : cases) {
    const std::string got = plat::cp1252_to_utf8(tidy(elzar::uttsPreproc(data, w(c.in))));
    EXPECT_EQ(got, c.reads) << c.in;
    right += got == c.reads;
  }
  if (const char* all = std::getenv("ELZAR_TEXT_REPORT"); all && *all)
    std::printf("%d of %zu text cases read right\n", right, cases.size());
}

}  // namespace
