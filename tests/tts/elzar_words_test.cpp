// ELZAR's letter-to-sound path on the word reference tests/tts/palavras.tsv: the stressed
// vowel of each word must be the right letter and have the right quality (open, closed,
// nasal) for at most 1 word in 200; and -em closes on its glide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsPortug.h"
#include "tts/uttsTonica.h"

namespace {

std::string source_file(const std::string& relative) {
  const char* t = std::getenv("ROTEIRAL_TEST_DATA");
  return std::string(t ? t : "tests") + "/" + relative;
}

struct Reference {
  std::string word;     // Windows-1252, lower case
  int syllable = 0;     // stressed syllable from the end
  std::string vowel;    // a e E i o O u a~ ... u~
  int letter = 0;       // 1-based position of the stressed vowel letter
  std::string flags;
};

std::vector<Reference> read_reference() {
  std::ifstream f(source_file("tts/palavras.tsv"), std::ios::binary);
  std::vector<Reference> out;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    Reference r;
    std::string word, s, v, pos, flags;
    std::getline(cols, word, '\t');
    std::getline(cols, s, '\t');
    std::getline(cols, v, '\t');
    std::getline(cols, pos, '\t');
    std::getline(cols, flags, '\t');
    r.word = plat::utf8_to_cp1252(word);
    r.syllable = std::atoi(s.c_str());
    r.vowel = v;
    r.letter = std::atoi(pos.c_str());
    r.flags = flags;
    out.push_back(r);
  }
  return out;
}

bool is_vowel_letter(unsigned char c) {
  switch (elzar::rule_upper(c)) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC9: case 0xCA: case 0xCD:
    case 0xD3: case 0xD4: case 0xD5: case 0xDA: case 0xDC:
      return true;
    default:
      return false;
  }
}

// Vowel letters after the 1-based position: the same count on the word and on its alias,
// which respell consonants and accents but keep the vowels.
int vowel_letters_after(const std::string& word, int position) {
  int n = 0;
  for (size_t i = static_cast<size_t>(position); i < word.size(); ++i)
    n += is_vowel_letter(static_cast<unsigned char>(word[i]));
  return n;
}

// A voice phoneme as a vowel of the reference alphabet; empty for consonants and pauses.
std::string quality_of(std::string p) {
  static const std::pair<const char*, const char*> table[] = {
      {"a", "a"}, {"@", "a"}, {"e", "e"}, {"eh", "E"}, {"i", "i"}, {"y", "i"},
      {"o", "o"}, {"oh", "O"}, {"u", "u"}, {"w", "u"}, {"am", "a~"}, {"em", "e~"},
      {"im", "i~"}, {"om", "o~"}, {"um", "u~"}};
  for (const auto& [name, q] : table)
    if (p == name) return q;
  return "";
}

struct Reading {
  std::vector<std::string> phonemes;  // '>' kept on the tonic one
  int stressed_letter = 0;            // in the aliased word
  std::string aliased;
};

// Function words carry no tonic mark; they are read here with the vowel the tonic finder
// picks, as if they were stressed.
Reading read_word(const elzar::Language& l, const std::string& word, bool force_tonic = false) {
  Reading r;
  r.aliased = elzar::rule_upper_text(word);
  elzar::alias_lookup(l.exceptions, r.aliased);
  r.stressed_letter = elzar::tonic_position(r.aliased);
  bool marked = force_tonic || !elzar::is_function_word(r.aliased);
  std::vector<std::string> lines;
  elzar::convert_word(l, r.aliased, marked ? r.stressed_letter : 0, lines);
  for (const std::string& p : lines)
    if (!p.empty()) r.phonemes.push_back(p);
  return r;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& p : v) s += (s.empty() ? "" : " ") + p;
  return s;
}

class ElzarWords : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = source_file("../data/elzartts/");
    ASSERT_TRUE(elzar::load_language(lang_, data + "portug.nrl", data + "portug.exc"));
    words_ = read_reference();
    ASSERT_GE(words_.size(), 3000u);
  }
  elzar::Language lang_;
  std::vector<Reference> words_;
};

// Wrong when the stress falls on another vowel letter, or the stressed vowel's quality differs
// (a homograph may have either reading; a vowel nasalised by the next syllable's m, n, nh may
// be said oral or nasal).
TEST_F(ElzarWords, StressAndStressedVowelOfTheCommonestWords) {
  int wrong = 0;
  std::string report;
  for (const Reference& ref : words_) {
    Reading got = read_word(lang_, ref.word, true);
    std::string quality;
    for (const std::string& p : got.phonemes)
      if (p[0] == '>') {
        // a mark that ends the stress may follow the tonic mark; the timing drops it
        quality = quality_of(p.substr(p.size() > 1 && p[1] == '\xA8' ? 2 : 1));
        break;
      }
    const int letter = got.stressed_letter;
    bool stress_ok = letter >= 1 && vowel_letters_after(got.aliased, letter) ==
                                        vowel_letters_after(ref.word, ref.letter);
    bool quality_ok = quality == ref.vowel;
    size_t alt = ref.flags.find("alt=");
    if (alt != std::string::npos && quality == ref.flags.substr(alt + 4, 1)) quality_ok = true;
    if (ref.flags.find('n') != std::string::npos && quality == ref.vowel + "~") quality_ok = true;
    if (!stress_ok || !quality_ok) {
      ++wrong;
      report += plat::cp1252_to_utf8(ref.word) + " want " + std::to_string(ref.syllable) + " " +
                ref.vowel + ", got " + plat::cp1252_to_utf8(joined(got.phonemes)) + "\n";
    }
  }
  EXPECT_LE(wrong * 200, static_cast<int>(words_.size()))
      << wrong << " of " << words_.size() << " words wrong:\n" << report;
  if (const char* all = std::getenv("ELZAR_WORDS_REPORT"); all && *all)
    std::printf("%d of %zu words wrong\n%s", wrong, words_.size(), report.c_str());
}

// -em and -ens (bem, homem, também, viagens) end on the nasal e and its glide.
TEST_F(ElzarWords, FinalEmKeepsItsGlide) {
  int checked = 0;
  for (const Reference& ref : words_) {
    const std::string& w = ref.word;
    bool em = (w.size() >= 2 && w.compare(w.size() - 2, 2, "em") == 0) ||
              (w.size() >= 3 && w.compare(w.size() - 3, 3, "ens") == 0) ||
              (w.size() >= 2 && w.compare(w.size() - 2, 2, "\xE9m") == 0) ||
              (w.size() >= 3 && w.compare(w.size() - 3, 3, "\xE9ns") == 0);
    if (!em || w.size() < 3) continue;
    ++checked;
    std::vector<std::string> p = read_word(lang_, w).phonemes;
    bool glide = false;
    for (size_t i = 0; i + 1 < p.size(); ++i)
      if ((p[i] == "em" || p[i] == ">em") && p[i + 1] == "y") glide = true;
    EXPECT_TRUE(glide) << plat::cp1252_to_utf8(w) << ": " << joined(p);
  }
  EXPECT_GT(checked, 50);
}

}  // namespace
