// roteiral: runs a script file directly, with the file name as its title.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/introduce.h"
#include "platform/guard.h"
#include "platform/wholefile.h"
#include "runtime/rlplus.h"

namespace {

// A script file is read only when it is a regular file of at most this size: a folder, a
// FIFO or a device named like a script is not one.
constexpr size_t kMaxScriptBytes = 256u << 20;

// The file's bytes as they are, split at LF with a CR before it dropped.
std::optional<std::string> read_script_file(const plat::DriveTable& drives, const std::string& name) {
  auto host = plat::host_path(drives, name);
  if (!host) return std::nullopt;
  std::string bytes;
  if (plat::read_regular_file(*host, kMaxScriptBytes, bytes) != plat::FileRead::ok) return std::nullopt;
  return bytes;
}

bool load_script(rl::Runtime& rt, const std::string& bytes) {
  int n = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t lf = bytes.find('\n', pos);
    size_t end = lf == std::string::npos ? bytes.size() : lf;
    size_t stop = (end > pos && bytes[end - 1] == '\r') ? end - 1 : end;
    if (!rl::carregascript(rt, std::string_view(bytes).substr(pos, stop - pos), ++n)) return false;
    pos = lf == std::string::npos ? bytes.size() : lf + 1;
  }
  return true;
}

// A script saved as UTF-8 reads as the Windows-1252 text it stands for.
std::string script_as_cp1252(const std::string& bytes) {
  plat::ScriptText t = plat::script_text_to_cp1252(bytes);
  if (t.first_lost_line > 0)
    std::fprintf(stderr, "roteiral: linha %d: caractere sem equivalente em Windows-1252 trocado por '?'\n",
                 t.first_lost_line);
  return std::move(t.text);
}

bool has_extension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  size_t sep = name.find_last_of("\\/");
  return dot != std::string::npos && (sep == std::string::npos || dot > sep);
}

const app::Introduction kRoteiral{
    "roteiral",
    {
        "Uso: roteiral [op\xE7\xF5""es] [ARQUIVO.cmd [par\xE2metros]]",
        "Executa o roteiro ARQUIVO.cmd. Sem nome, pergunta qual.",
        "Um nome sem extens\xE3o tamb\xE9m \xE9 procurado com .cmd.",
        "Os par\xE2metros chegam ao roteiro por SEJA var PARAMS.",
        "Op\xE7\xF5""es, antes do nome do arquivo:",
        "--help: mostra e fala este texto.",
        "--version: mostra a vers\xE3o.",
    },
};

// argv[0], then the script's name and its parameters: what follows the options.
std::vector<char*> script_arguments(int argc, char** argv, int first_operand) {
  std::vector<char*> args{argv[0]};
  for (int i = first_operand; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  return args;
}

// The question is read with the spoken line editor, so every key typed is heard.
std::string ask_script_name(rl::Runtime& rt) {
  rl::show_message(rt, "SCNOMARQ", 0);
  std::string name = speech::read_line_spoken(rt.speech);
  if (!name.empty()) rt.console.set_title(name);
  return name;
}

// Ends a program that runs no script, with what the user hears last.
int end_without_script(rl::Runtime& rt, int exit_code) {
  speech::wait_speech(rt.speech);
  rl::finish(rt);
  return exit_code;
}

}  // namespace

static int run_program(int argc, char** argv) {
  const app::CommandLine line = app::read_command_line(argc, argv);
  if (line.wish != app::Wish::run) return app::introduce(line, kRoteiral, argc, argv);
  std::vector<char*> args = script_arguments(argc, argv, line.first_operand);
  auto rt = rl::make_program_runtime(argv[0], static_cast<int>(args.size()) - 1, args.data());
  std::string name = args.size() > 2 ? plat::utf8_to_cp1252(args[1]) : std::string();
  rl::inicializa(*rt, name.empty() ? "roteiral" : name);
  if (name.empty()) {
    name = ask_script_name(*rt);
    if (name.empty()) {
      speech::write_line_and_speak(rt->speech, "Nenhum roteiro executado.");
      return end_without_script(*rt, 0);
    }
  }
  auto bytes = read_script_file(rt->drives, name);
  if (!bytes && !has_extension(name)) bytes = read_script_file(rt->drives, name + ".cmd");
  if (!bytes) {
    // Named, so that a mistyped name is heard as typed.
    rl::show_message(*rt, "SCARQNAO", 0);
    rt->console.write(": ");
    speech::write_line_and_speak(rt->speech, name);
    return end_without_script(*rt, 1);
  }
  if (!load_script(*rt, script_as_cp1252(*bytes))) {
    rl::show_message(*rt, "SCERRO", 1);
    return end_without_script(*rt, 1);
  }
  rl::processa(*rt);
  rl::finish(*rt);
  return 0;
}

int main(int argc, char** argv) { return plat::run_guarded("roteiral", run_program, argc, argv); }
