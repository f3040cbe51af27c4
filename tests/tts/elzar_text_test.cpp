// How ELZAR reads text that is not plain words, with the shipped data: roman numerals,
// acronyms, addresses, money, codes, identity and phone numbers, abbreviations, dates,
// numbers that agree with their noun, and every character beyond ASCII.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "elzar_fixture.h"
#include "tts/uttsElzar.h"
#include "tts/uttsInic.h"
#include "tts/uttsPreproc.h"

namespace {

using elzar_test::w;

std::string shipped(const std::string& name) {
  const char* t = std::getenv("ROTEIRAL_TEST_DATA");
  return std::string(t ? t : "tests") + "/../data/elzartts/" + name;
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
  ASSERT_TRUE(elzar::load_abbreviations(data, shipped("portug.abr")));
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
      // The amount reads as written: the scale word agrees with the whole part (1,2 bilhão).
      {"R$ 1,5 milhão", "um vírgula cinco milhão de reais"},
      {"nº 5", "número cinco"},
      {"Nº5", "número cinco"},
      {"n.º 12", "número doze"},
      {"N.º 3", "número três"},
      {"n° 7", "número sete"},
      {"nºs 5 e 6", "números cinco e seis"},
      {"as ONGs", "as ó êne jês"},
      {"os PMs", "os pêêmes"},
      {"CDs e DVDs", "sê dês e dêvê dês"},
      {"as UTIs", "as u tê is"},
      {"os IPTUs", "os i pê tê us"},
      {"os CEPs", "os cépis"},
      {"as ONUs", "as ONUs"},
      {"KMs", "quilômetros"},
      {"1o lugar", "primeiro lugar"},
      {"2a vez", "segunda vez"},
      {"3os colocados", "terceiros colocados"},
      {"10a edição", "décima edição"},
      {"5a feira", "quinta feira"},
      {"o 1o, a 2a.", "o primeiro, a segunda"},
      {"questão 1a) e 1b)", "questão um a) e um bê)"},
      {"MP3a", "ême pê três a"},
      {"2000a", "dois mil a"},
      {"Custa € 20", "Custa vinte euros"},
      {"o símbolo €", "o símbolo euro"},
      {"£ 5 e ¥ 100", "cinco libras e cem ienes"},
      {"50¢", "cinqüenta centavos"},
      {"Ele disse “sim”", "Ele disse abre aspas sim fecha aspas"},
      {"Espere… já volto", "Espere... já volto"},
      {"a ……… b", "a... bê"},
      {"sim – não", "sim, não"},
      {"— Sim, disse ele.", ", Sim, disse ele."},
      {"páginas 10–20", "páginas dez traço vinte"},
      {"–5 graus", "menos cinco graus"},
      {"• item", "marcador item"},
      {"Gödel", "Godel"},
      {"Straße", "Strasse"},
      {"España", "Espanha"},
      {"ñandu", "nhandu"},
      {"Citroën e crème", "Citroen e créme"},
      {"Ångström", "Angstrom"},
      {"Øresund", "Oresund"},
      {"caixa d’água", "caixa dágua"},
      {"Sant'Ana", "SantAna"},
      {"pala\u00advra", "palavra"},
      {"10\u00a0km", "dez quilômetros"},
      {"30°", "trinta graus"},
      {"1°", "um grau"},
      {"–5 °C", "menos cinco graus Celsius"},
      {"36,5°C", "trinta e seis vírgula cinco graus Celsius"},
      {"30ºC", "trinta graus Celsius"},
      {"1ºA", "primeiro A"},
      {"2½ xícaras", "dois e meio xícaras"},
      {"½ xícara", "meia xícara"},
      {"½ litro", "meio litro"},
      {"10÷2", "dez dividido por dois"},
      {"¶ 3", "marca de parágrafo três"},
      {"5‰", "cinco por mil"},
      {"linha ----------------------------------------", "linha quarenta traços"},
      {"========", "oito sinais de igual"},
      {"*****", "cinco asteriscos"},
      {"****", "asterisco asterisco asterisco asterisco"},
      {"//////////////////////", "vinte e duas barras"},
      {"——————", "seis travessões"},
      {"–––––", "cinco traços"},
      {"•••••", "cinco marcadores"},
      {".....", "cinco pontos"},
      {"Total: 5----------", "Total: cinco dez traços"},
      {"texto----------fim", "texto dez traços fim"},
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

struct ByteCase {
  int code;
  const char* alone;  // the whole text, UTF-8
  const char* among;  // between two words; "" a deliberate blank, "," and "..." pauses
};

// Every character 128-255 alone and between two words, then through the letter-to-sound
// rules: a name, a reading in context or deliberately a blank; never a letter the rules
// cannot say, never silence where something stands.
TEST(ElzarText, EveryCharacterAboveAsciiIsReadOrDeliberatelyBlank) {
  const std::vector<ByteCase> cases = {
      {128, "euro", "euro"},
      {129, "", ""},
      {130, "aspa baixa", "aspa baixa"},
      {131, "florim", "florim"},
      {132, "aspas baixas", "aspas baixas"},
      {133, "reticências", "..."},
      {134, "cruz", "cruz"},
      {135, "cruz dupla", "cruz dupla"},
      {136, "circunflexo", "circunflexo"},
      {137, "por mil", "por mil"},
      {138, "ésse caron", "ésse caron"},
      {139, "abre aspa angular", "abre aspa angular"},
      {140, "ó é ligados", "ó é ligados"},
      {141, "", ""},
      {142, "zê caron", "zê caron"},
      {143, "", ""},
      {144, "", ""},
      {145, "abre aspas simples", "abre aspas simples"},
      {146, "apóstrofo", "apóstrofo"},
      {147, "abre aspas", "abre aspas"},
      {148, "fecha aspas", "fecha aspas"},
      {149, "marcador", "marcador"},
      {150, "traço", ","},
      {151, "travessão", ","},
      {152, "til", "til"},
      {153, "marca comercial", "marca comercial"},
      {154, "ésse caron", "ésse caron"},
      {155, "fecha aspa angular", "fecha aspa angular"},
      {156, "ó é ligados", "ó é ligados"},
      {157, "", ""},
      {158, "zê caron", "zê caron"},
      {159, "ípsilon com trema", "ípsilon com trema"},
      {160, "", ""},
      {161, "exclamação reversa", "exclamação reversa"},
      {162, "centavos de dólar", "centavos de dólar"},
      {163, "libras", "libras"},
      {164, "símbolo de moeda", "símbolo de moeda"},
      {165, "iene", "iene"},
      {166, "barra interrompida", "barra interrompida"},
      {167, "parágrafo", "parágrafo"},
      {168, "trema", "trema"},
      {169, "copyright", "copyright"},
      {170, "ordinal feminino", "ordinal feminino"},
      {171, "Aspas esquerdas", "Aspas esquerdas"},
      {172, "negação", "negação"},
      {173, "hífen", ""},
      {174, "Marca registrada", "Marca registrada"},
      {175, "mácron", "mácron"},
      {176, "grau", "grau"},
      {177, "mais ou menos", "mais ou menos"},
      {178, "elevado ao quadrado", "elevado ao quadrado"},
      {179, "elevado ao cubo", "elevado ao cubo"},
      {180, "acento agudo", "acento agudo"},
      {181, "mi", "mi"},
      {182, "marca de parágrafo", "marca de parágrafo"},
      {183, "ponto no meio", "ponto no meio"},
      {184, "cedilha", "cedilha"},
      {185, "expoente um", "expoente um"},
      {186, "ordinal masculino", "ordinal masculino"},
      {187, "aspas direitas", "aspas direitas"},
      {188, "um quarto", "um quarto"},
      {189, "um meio", "meio"},
      {190, "três quartos", "três quartos"},
      {191, "interrogação reversa", "interrogação reversa"},
      {192, "A grave", "À"},
      {193, "A agudo", "Á"},
      {194, "A circunflexo", "Â"},
      {195, "A com til", "Ã"},
      {196, "A com trema", "A com trema"},
      {197, "A bola", "A bola"},
      {198, "A É", "A É"},
      {199, "Cê cedilha", "Cê cedilha"},
      {200, "É grave", "É grave"},
      {201, "É agudo", "É"},
      {202, "É circunflexo", "Ê"},
      {203, "É com trema", "É com trema"},
      {204, "I grave", "I grave"},
      {205, "I agudo", "Í"},
      {206, "I circunflexo", "I circunflexo"},
      {207, "I com trema", "I com trema"},
      {208, "Dê cortado", "Dê cortado"},
      {209, "êne com til", "êne com til"},
      {210, "Ó grave", "Ó grave"},
      {211, "Ó agudo", "Ó"},
      {212, "Ó circunflexo", "Ô"},
      {213, "Ó com til", "Õ"},
      {214, "Ó tremado", "Ó tremado"},
      {215, "vezes", "vezes"},
      {216, "Ó cortado", "Ó cortado"},
      {217, "U grave", "U grave"},
      {218, "U agudo", "Ú"},
      {219, "U circunflexo", "U circunflexo"},
      {220, "U com trema", "U com trema"},
      {221, "ípsilon agudo", "ípsilon agudo"},
      {222, "tórn", "tórn"},
      {223, "ésse duplo", "ésse duplo"},
      {224, "A grave", "à"},
      {225, "A agudo", "á"},
      {226, "A circunflexo", "â"},
      {227, "A com til", "ã"},
      {228, "A com trema", "A com trema"},
      {229, "A bola", "A bola"},
      {230, "A É", "A É"},
      {231, "Cê cedilha", "Cê cedilha"},
      {232, "É grave", "É grave"},
      {233, "É agudo", "é"},
      {234, "É circunflexo", "ê"},
      {235, "É com trema", "É com trema"},
      {236, "I grave", "I grave"},
      {237, "I agudo", "í"},
      {238, "I circunflexo", "I circunflexo"},
      {239, "I com trema", "I com trema"},
      {240, "Dê cortado", "Dê cortado"},
      {241, "êne com til", "êne com til"},
      {242, "Ó grave", "Ó grave"},
      {243, "Ó agudo", "ó"},
      {244, "Ó circunflexo", "ô"},
      {245, "Ó com til", "õ"},
      {246, "Ó tremado", "Ó tremado"},
      {247, "dividido por", "dividido por"},
      {248, "Ó cortado", "Ó cortado"},
      {249, "U grave", "U grave"},
      {250, "U agudo", "ú"},
      {251, "U circunflexo", "U circunflexo"},
      {252, "U com trema", "U com trema"},
      {253, "ípsilon agudo", "ípsilon agudo"},
      {254, "tórn", "tórn"},
      {255, "ípsilon com trema", "ípsilon com trema"},
  };
  ASSERT_EQ(cases.size(), 128u);
  elzar::Elzar e;
  ASSERT_TRUE(elzar::elzar_load_language(e, shipped("portug.nrl"), shipped("portug.exc"),
                                         shipped("portug.dfn"), shipped("portug.pro"),
                                         shipped("portug.abr")))
      << e.last_error;
  struct Sounds {
    size_t voiced = 0, pauses = 0;
  };
  auto sounds = [&](const std::string& text) {
    Sounds n;
    for (const std::string& line : elzar::elzar_mbrola_lines(e, text)) {
      if (line.empty() || line[0] == ';') continue;
      (line[0] == '_' ? n.pauses : n.voiced) += 1;
    }
    return n;
  };
  // What the rules cannot say: a letter without rules, or a sign left in the words.
  auto unsayable = [&](const std::string& normalised) {
    std::string bad;
    for (char b : normalised) {
      const auto u = static_cast<unsigned char>(b);
      const auto* chain = elzar::rule_chain(e.language.rules, elzar::rule_upper(u));
      const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 192;
      const bool kept = std::string_view(" !(),.:;?-").find(b) != std::string_view::npos;
      if (letter ? !chain || chain->empty() : !kept) bad += b;
    }
    return bad;
  };
  const Sounds around = sounds(w("sim não"));
  for (const ByteCase& c : cases) {
    const std::string ch(1, static_cast<char>(c.code));
    const std::string among = w("sim ") + ch + w(" não");
    EXPECT_EQ(plat::cp1252_to_utf8(tidy(elzar::elzar_normalise(e, ch))), c.alone) << c.code;
    EXPECT_EQ(plat::cp1252_to_utf8(tidy(elzar::elzar_normalise(e, among))),
              tidy(std::string("sim ") + c.among + " não"))
        << c.code;
    for (const std::string& text : {ch, among, "a" + ch + "a", "3" + ch})
      EXPECT_EQ(unsayable(elzar::elzar_normalise(e, text)), "")
          << c.code << " in " << plat::cp1252_to_utf8(text);
    EXPECT_EQ(sounds(ch).voiced > 0, *c.alone != 0) << c.code;
    const Sounds got = sounds(among);
    const std::string_view reading = c.among;
    if (reading.empty()) {
      EXPECT_EQ(got.voiced, around.voiced) << c.code;
    } else if (reading == "," || reading == "...") {
      EXPECT_GT(got.pauses, around.pauses) << c.code;
    } else {
      EXPECT_GT(got.voiced, around.voiced) << c.code;
    }
  }
}

}  // namespace
