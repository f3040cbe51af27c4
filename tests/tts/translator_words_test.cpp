// The diphone voice's translator on the word reference tests/tts/palavras.tsv: the vowel it
// stresses (written in upper case) must be the reference's, with its quality (open, closed,
// nasal), for all but 3 words in 100.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tts/translator.h"

namespace {

std::string test_file(const std::string& relative) {
  const char* t = std::getenv("ROTEIRAL_TEST_DATA");
  return std::string(t ? t : "tests") + "/" + relative;
}

struct Reference {
  std::string word;   // Windows-1252
  int letter = 0;     // 1-based position of the stressed vowel letter
  std::string vowel;  // a e E i o O u a~ e~ i~ o~ u~
  std::string flags;
};

std::vector<Reference> read_reference() {
  std::ifstream f(test_file("tts/palavras.tsv"), std::ios::binary);
  std::vector<Reference> out;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    std::string word, syllable, vowel, letter, flags;
    std::getline(cols, word, '\t');
    std::getline(cols, syllable, '\t');
    std::getline(cols, vowel, '\t');
    std::getline(cols, letter, '\t');
    std::getline(cols, flags, '\t');
    out.push_back({plat::utf8_to_cp1252(word), std::atoi(letter.c_str()), vowel, flags});
  }
  return out;
}

// A vowel letter of a written word (accented ones included) or of the rules' word buffer.
bool vowel_letter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE) c = static_cast<unsigned char>(c + 32);
  switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE8: case 0xE9: case 0xEA: case 0xEB:
    case 0xEC: case 0xED: case 0xEE: case 0xEF: case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6:
    case 0xF9: case 0xFA: case 0xFB: case 0xFC:
      return true;
    default:
      return false;
  }
}

// Vowel letters after index i (0-based): the word and the dictionary's respelling of it
// keep the same vowels, so this count places a letter of one in the other.
int vowels_after(const std::string& w, size_t i) {
  int n = 0;
  for (size_t k = i + 1; k < w.size(); ++k) n += vowel_letter(static_cast<unsigned char>(w[k]));
  return n;
}

bool phonetic_vowel(char c) { return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos; }

// The quality of the first vowel of a piece's output, in the reference's letters.
std::string quality(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    if (!phonetic_vowel(out[i])) continue;
    const char v = static_cast<char>(out[i] | 0x20);
    const char mark = i + 1 < out.size() ? out[i + 1] : '\0';
    if (mark == '~') return std::string(1, v) + "~";
    if ((v == 'e' || v == 'o') && mark != '^') return std::string(1, static_cast<char>(v - 32));
    return std::string(1, v);
  }
  return "";
}

bool stressed(const tts::Piece& p) {
  for (char c : p.output)
    if (c >= 'A' && c <= 'Z' && phonetic_vowel(c)) return true;
  return false;
}

struct Verdict {
  bool ok = false;
  std::string why;
};

Verdict judge(const tts::Translator& t, const Reference& ref) {
  const std::string rewritten = tts::rewrite_text(ref.word);
  const tts::Word word = tts::prepare_word(t, rewritten);
  const std::vector<tts::Piece> pieces = tts::word_pieces(t, word.text);
  const int want_after = vowels_after(ref.word, static_cast<size_t>(ref.letter - 1));
  // The piece that reads a vowel letter with as many vowel letters after it as the reference's.
  auto piece_of_reference = [&]() -> const tts::Piece* {
    for (const tts::Piece& p : pieces)
      for (size_t k = p.from; k < p.from + p.length; ++k)
        if (vowel_letter(static_cast<unsigned char>(word.text[k])) && vowels_after(word.text, k) == want_after)
          return &p;
    return nullptr;
  };
  const tts::Piece* at = nullptr;
  if (ref.flags.find('c') != std::string::npos) {
    // A word said unstressed in running speech: only its vowel's quality counts.
    at = piece_of_reference();
  } else {
    std::vector<const tts::Piece*> marked, nuclei;
    for (const tts::Piece& p : pieces) {
      if (stressed(p)) marked.push_back(&p);
      if (!quality(p.output).empty()) nuclei.push_back(&p);
    }
    // A word of one syllable has nowhere else to put its stress.
    if (marked.empty() && nuclei.size() == 1) marked = nuclei;
    if (marked.empty()) return {false, "no stress"};
    const tts::Piece* right = piece_of_reference();
    for (const tts::Piece* p : marked)
      if (p == right) at = p;
    if (!at) return {false, "stress on another vowel"};
  }
  if (!at) return {false, "the vowel is not read"};
  const std::string got = quality(at->output);
  const size_t alt = ref.flags.find("alt=");
  const bool ok = got == ref.vowel || (alt != std::string::npos && got == ref.flags.substr(alt + 4, 1)) ||
                  (ref.flags.find('n') != std::string::npos && got == ref.vowel + "~");
  return {ok, ok ? "" : "vowel " + got};
}

TEST(TranslatorWords, StressAndStressedVowelOfTheCommonestWords) {
  tts::Translator t;
  ASSERT_EQ(tts::load_voice_files(t, test_file("../data")), tts::VoiceFiles::loaded);
  const std::vector<Reference> words = read_reference();
  ASSERT_GE(words.size(), 3000u);
  int wrong = 0;
  std::string report;
  for (const Reference& ref : words) {
    // The stages judged are those translate runs.
    const tts::Word word = tts::prepare_word(t, tts::rewrite_text(ref.word));
    ASSERT_EQ(tts::translate(t, ref.word), tts::convert_word(t, word.text)) << plat::cp1252_to_utf8(ref.word);
    const Verdict v = judge(t, ref);
    if (v.ok) continue;
    ++wrong;
    report += plat::cp1252_to_utf8(ref.word) + "\twant " + ref.vowel + " at " + std::to_string(ref.letter) + "\t" +
              v.why + "\t" + tts::translate(t, ref.word) + "\n";
  }
  EXPECT_LE(wrong * 100, 3 * static_cast<int>(words.size()))
      << wrong << " of " << words.size() << " words wrong:\n" << report;
  if (const char* all = std::getenv("TRANSLATOR_WORDS_REPORT"); all && *all)
    std::printf("%d of %zu words wrong\n%s", wrong, words.size(), report.c_str());
}

}  // namespace
