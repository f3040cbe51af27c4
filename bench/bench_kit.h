// What several benches share: the family root they read, and a 1000-word Portuguese text.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchkit {

// ROTEIRAL_ROOT, else the root beside the programs.
inline std::string family_root() {
  if (const char* r = std::getenv("ROTEIRAL_ROOT"); r && *r) return r;
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "root";
  return (std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path() / ".." / "root").string();
}

// 1000 words of ordinary prose with numbers, abbreviations, questions and lists
// (Windows-1252).
inline std::string thousand_words() {
  const std::string piece =
      "O Sr. Jo\xE3o comprou 3 p\xE3" "es na padaria da Av. Brasil, n\xBA 1250, \xE0s 14h30 de ontem. "
      "Voc\xEA sabe quanto custou? Foram R$ 12,50, mais do que ele esperava pagar pela manh\xE3! "
      "A cidade tem pra\xE7" "as, escolas, hospitais e muitas \xE1rvores antigas perto do rio. ";
  std::string text;
  size_t words = 0;
  while (words < 1000) {
    for (char c : piece) {
      if (c == ' ' && ++words >= 1000) break;
      text += c;
    }
    text += ' ';
  }
  return text;
}

}  // namespace benchkit
