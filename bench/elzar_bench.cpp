// The ELZAR front end: a 1000-word text through normalisation, splitting, patterns,
// letter-to-sound and timing, with the installed data of the family root (ROTEIRAL_ROOT,
// else the root beside the programs). Target: under 10 ms for the 1000 words.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_kit.h"
#include "tts/uttsElzar.h"

namespace {

void BM_FrontEnd1000Words(benchmark::State& state) {
  elzar::Elzar e;
  const std::string stem = benchkit::family_root() + "/palmir/elzartts/portug";
  if (!elzar::elzar_load_language(e, stem + ".nrl", stem + ".exc", stem + ".dfn", stem + ".pro", stem + ".abr")) {
    state.SkipWithError(("the ELZAR data do not load from " + stem + ".*: " + e.last_error).c_str());
    return;
  }
  elzar::elzar_set_factors(e, 0.8, 1.0);
  const std::string text = benchkit::thousand_words();
  size_t lines = 0;
  for (auto _ : state) {
    auto out = elzar::elzar_mbrola_lines(e, text);
    lines = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["words/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_FrontEnd1000Words)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
