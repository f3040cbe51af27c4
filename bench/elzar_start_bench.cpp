// ELZAR through the runtime: from speak_text to the first sample reaching the audio layer,
// with the profile switched to the ELZAR engine (SAPI=S, TIPOSAPI=3) and the installed
// voice and data of the family root (ROTEIRAL_ROOT, else the root beside the programs).
// A sentence and a 1000-word text; the target is 5 ms for both.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_kit.h"
#include "bench/first_sample_layer.h"
#include "console/ZnCrt.h"
#include "speech/znsapi.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kTargetMs = 5.0;

class QuietBackend : public zn::ConsoleBackend {
 public:
  bool pump(zn::Console&, int) override { return false; }
};

// A root of our own: the family's palmir and registry, and its profile with the ELZAR
// engine on.
class ElzarRoot {
 public:
  ElzarRoot() {
    std::string pattern = (fs::temp_directory_path() / "elzar-start-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    const fs::path family = fs::absolute(benchkit::family_root());
    std::error_code ec;
    fs::create_directories(fs::path(dir_) / "windows", ec);
    fs::create_directory_symlink(family / "palmir", fs::path(dir_) / "palmir", ec);
    std::ifstream in(family / "windows" / "ZUNAPE.INI", std::ios::binary);
    if (!in) return;
    std::string ini(std::istreambuf_iterator<char>(in), {});
    if (const size_t at = ini.find("SAPI=N"); at != std::string::npos) ini.replace(at, 6, "SAPI=S");
    ini += "\r\n[SERVFALA]\r\nTIPOSAPI=3\r\n";
    std::ofstream(fs::path(dir_) / "windows" / "ZUNAPE.INI", std::ios::binary) << ini;
    // The registry names the voice database.
    fs::copy_file(family / "windows" / "REGISTRO.INI", fs::path(dir_) / "windows" / "REGISTRO.INI", ec);
    ok_ = !ec && ini.find("SAPI=S") != std::string::npos;
  }
  ~ElzarRoot() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  bool ok_ = false;
};

struct Result {
  const char* what;
  double median = -1;
};
Result results[] = {{"a sentence"}, {"1000 words"}};

void text_to_first_sample(benchmark::State& state) {
  Result& result = results[state.range(0)];
  const std::string text = state.range(0) == 0 ? "O menino comprou tr\xEAs p\xE3" "es na padaria da esquina."
                                               : benchkit::thousand_words();
  ElzarRoot root;
  if (!root.ok()) {
    state.SkipWithError(("no profile could be made from " + benchkit::family_root()).c_str());
    return;
  }
  plat::DriveTable drives;
  drives.roots['c' - 'a'] = root.dir();
  speech::ConfigContext config;
  config.drives = &drives;
  zn::Console con;
  con.set_backend(std::make_unique<QuietBackend>());
  con.set_quit_handler([](int) {});
  speech::Speech s;
  s.console = &con;
  s.config = &config;
  Clock::time_point first_at{};
  speech::set_audio_layer(s.wave, std::make_unique<benchkit::FirstSampleLayer>(first_at));
  if (speech::speech_init(s, 0, "") != 0 || !s.engine_active || s.engine_kind != 3) {
    state.SkipWithError(("the ELZAR engine does not open from " + benchkit::family_root()).c_str());
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    speech::wait_speech(s);
    first_at = {};
    const auto start = Clock::now();
    speech::speak_text(s, text);
    if (first_at == Clock::time_point{}) {
      state.SkipWithError("nothing was played");
      return;
    }
    const double secs = std::chrono::duration<double>(first_at - start).count();
    state.SetIterationTime(secs);
    times.push_back(secs * 1e3);
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) result.median = times[times.size() / 2];
  state.counters["median_ms"] = result.median;
  state.counters["target_ms"] = kTargetMs;
}
// Every turn speaks its whole text (the layer takes it as fast as it comes), so the turns
// are counted rather than timed.
BENCHMARK(text_to_first_sample)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(text_to_first_sample)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  int missing = 0;
  for (const Result& r : results) {
    if (r.median < 0) {
      std::printf("ELZAR text to first sample, %s: not measured\n", r.what);
      ++missing;
      continue;
    }
    std::printf("ELZAR text to first sample, %s: median %.3f ms, target %.1f ms: %s\n", r.what, r.median, kTargetMs,
                r.median <= kTargetMs ? "met" : "NOT met");
  }
  return missing ? 1 : 0;
}
