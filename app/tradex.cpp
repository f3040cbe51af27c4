// tradex: the converter, a fixed main program around its embedded script.
#include "app/introduce.h"
#include "app/tradex_script.h"
#include "platform/guard.h"
#include "runtime/rlplus.h"

namespace {

const app::Introduction kTradex{
    "tradex",
    {
        "Uso: tradex [op\xE7\xF5""es]",
        "Converte roteiros .cmd em programas. Pergunta o nome do arquivo cmd:",
        "responda com um nome, ou com um padr\xE3o como *.cmd para converter v\xE1rios.",
        "Cada programa fica na pasta atual, com o nome do roteiro e .exe.",
        "Uma resposta vazia termina.",
        "Op\xE7\xF5""es:",
        "--help: mostra e fala este texto.",
        "--version: mostra a vers\xE3o.",
    },
};

}  // namespace

static int run_program(int argc, char** argv) {
  const app::CommandLine line = app::read_command_line(argc, argv);
  if (line.wish != app::Wish::run) return app::introduce(line, kTradex, argc, argv);
  auto rt = rl::make_program_runtime(argv[0], argc, argv);
  rl::inicializa(*rt, "tradex");
  for (int i = 1; i <= app::kTradexLines; ++i) rl::carregascript(*rt, app::kTradexScript[i - 1], i);
  rl::processa(*rt);
  rl::finish(*rt);
  return 0;
}

int main(int argc, char** argv) { return plat::run_guarded("tradex", run_program, argc, argv); }
