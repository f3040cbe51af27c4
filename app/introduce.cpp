// The options of roteiral and tradex, and the usage they print and speak.
#include "app/introduce.h"

#include <unistd.h>

#include <cstdio>

#include "platform/text.h"
#include "runtime/rlplus.h"

namespace app {
namespace {

bool is_help(std::string_view a) { return a == "--help" || a == "-h"; }
bool is_version(std::string_view a) { return a == "--version" || a == "-V"; }

void print_lines(std::FILE* out, const std::vector<std::string>& lines) {
  for (const auto& l : lines) std::fprintf(out, "%s\n", plat::cp1252_to_utf8(l).c_str());
  std::fflush(out);
}

// Spoken through the same front as every message of the program. The console is a
// headless one whatever the environment says: what it would show is already printed, and
// neither a window nor the terminal screen is wanted for it. Its keys come from standard
// input; a copy of what it writes (a voice that cannot open says so) goes where the
// lines went.
void speak_lines(const std::vector<std::string>& lines, std::string_view name, int out_fd, int argc,
                 char** argv) {
  auto rt = rl::make_program_runtime(argc > 0 ? argv[0] : "", argc, argv, zn::make_headless_backend(0, out_fd));
  rl::inicializa(*rt, name);
  for (const auto& l : lines) {
    if (rt->console.key_pressed()) break;
    speech::speak_text(rt->speech, l);
    speech::wait_speech(rt->speech);
  }
  speech::stop_speech(rt->speech);
  rl::finish(*rt);
}

}  // namespace

CommandLine read_command_line(int argc, char* const* argv) {
  CommandLine line;
  bool help = false, version = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view a = argv[i] ? argv[i] : "";
    if (a == "--") {
      ++i;
      break;
    }
    if (a.size() < 2 || a[0] != '-') break;
    if (is_help(a)) help = true;
    else if (is_version(a)) version = true;
    else if (line.bad_option.empty()) line.bad_option = a;
  }
  line.first_operand = i < argc ? i : argc;
  if (help) line.wish = Wish::help;
  else if (version) line.wish = Wish::version;
  else if (!line.bad_option.empty()) line.wish = Wish::bad_option;
  return line;
}

std::string version_line(std::string_view name) { return std::string(name) + " " ROTEIRAL_VERSION; }

std::vector<std::string> introduction_lines(const CommandLine& line, const Introduction& me) {
  std::vector<std::string> lines;
  switch (line.wish) {
    case Wish::run:
      return lines;
    case Wish::version:
      lines.push_back(version_line(me.name));
      return lines;
    case Wish::bad_option:
      lines.push_back(std::string(me.name) + ": op\xE7\xE3o desconhecida: " + plat::utf8_to_cp1252(line.bad_option));
      break;
    case Wish::help:
      break;
  }
  for (auto u : me.usage) lines.emplace_back(u);
  return lines;
}

int introduce(const CommandLine& line, const Introduction& me, int argc, char** argv) {
  const std::vector<std::string> lines = introduction_lines(line, me);
  const bool error = line.wish == Wish::bad_option;
  print_lines(error ? stderr : stdout, lines);
  speak_lines(lines, me.name, error ? STDERR_FILENO : STDOUT_FILENO, argc, argv);
  return error ? 2 : 0;
}

}  // namespace app
