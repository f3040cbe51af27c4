// Text normalisation: numbers, signs, spelled words and abbreviations to plain words.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace elzar {

inline constexpr size_t kAbbreviationsMax = 2000;
inline constexpr size_t kExpansionMax = 999;

inline constexpr size_t kSectionEntriesMax = 2000;

struct Currency {
  std::string symbol;  // as written: R$, US$, the euro sign
  std::string one;     // real
  std::string many;    // reais
};

// portug.abr: keys upper-cased and trimmed, in file order. The file's sections after the
// abbreviations hold the rest of the reading knowledge:
//   [SIGLAS]       acronyms: KEY alone is spelled letter by letter, KEY=reading is read so;
//                  keys as written (upper case)
//   [GÊNERO]       word=m or word=f, the gender of a noun after a number; -ending=f for a
//                  whole class of words (-ção=f)
//   [ROMANOS]      words a roman numeral follows: word=c (cardinal: capítulo IV),
//                  word=o (ordinal up to ten: século V), word=n (never a numeral: raio X)
//   [MOEDAS]       symbol=singular,plural (R$=real,reais)
//   [LOGRADOUROS]  abbreviations read only before a capitalised name (R. Augusta)
struct Abbreviations {
  std::vector<std::pair<std::string, std::string>> entries;  // key, expansion
  std::unordered_map<std::string, std::string> acronyms;     // key as written, reading or ""
  std::unordered_map<std::string, char> genders;             // upper-cased word or -ending
  std::unordered_map<std::string, char> roman_words;         // upper-cased word: c o n
  std::vector<Currency> currencies;                          // longest symbol first
  std::unordered_map<std::string, std::string> before_names; // upper-cased key, expansion
};

// Empties the table first; false when the file cannot be read.
bool load_abbreviations(Abbreviations& a, const std::string& host_path);
// The expansion of a word (upper-cased for the comparison), or empty.
std::string abbreviation_lookup(const Abbreviations& a, std::string_view word);
// The spoken name of a character code, possibly empty.
std::string character_name(unsigned char code);
std::string cardinal_words(int64_t value);
std::string ordinal_words(int64_t value, char gender);  // gender 'm' or 'f'

// The whole text, Windows-1252 in and out; kept punctuation passes through.
std::string uttsPreproc(const Abbreviations& a, std::string_view text);

}  // namespace elzar
