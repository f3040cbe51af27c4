// Text normalisation: numbers, signs, spelled words and abbreviations to plain words.
#pragma once
#include <array>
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
inline constexpr size_t kCharacterReadingMax = 64;  // longer readings are skipped
inline constexpr size_t kSeparatorRunMin = 5;       // shorter runs are read sign by sign

struct Currency {
  std::string symbol;  // as written: R$, US$, the euro sign
  std::string one;     // real
  std::string many;    // reais
};

// How one character beyond the plain words is read ([CARACTERES]); empty texts are unset.
struct CharacterReading {
  std::string name;         // by itself and as the whole text
  std::string in_word;      // inside a word (see letter)
  bool has_in_word = false; // an empty in_word drops the character between two letters
  bool letter = false;      // in_word is letters: the character is a letter of a word
  std::string pause;        // with no letter or digit beside it
  std::string always;       // everywhere in running text
  std::string sign;         // before a number
  std::string noun_m, noun_f;  // before a word, agreeing with it
  std::string repeated;     // the plural for a long run
  // After a number: the letters that follow the character (none, or C for degrees
  // Celsius), the reading after the number 1 and after any other.
  struct AfterNumber {
    std::string letters, one, many;
  };
  std::vector<AfterNumber> after_number;  // longest letters first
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
//   [CARACTERES]   c=name and c context=reading: names and readings in context of the
//                  characters beyond words (the file's comment lists the contexts)
struct Abbreviations {
  std::vector<std::pair<std::string, std::string>> entries;  // key, expansion
  std::unordered_map<std::string, std::string> acronyms;     // key as written, reading or ""
  std::unordered_map<std::string, char> genders;             // upper-cased word or -ending
  std::unordered_map<std::string, char> roman_words;         // upper-cased word: c o n
  std::vector<Currency> currencies;                          // longest symbol first
  std::unordered_map<std::string, std::string> before_names; // upper-cased key, expansion
  std::array<CharacterReading, 256> characters;              // by byte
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
