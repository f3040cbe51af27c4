// Spoken line editor: from a key entering the console to the first sample of its echo
// reaching the audio layer (a sink that takes every buffer at once). The target is 10 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/first_sample_layer.h"
#include "console/ZnCrt.h"
#include "speech/znsapi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTargetMs = 10.0;

struct Stamps {
  Clock::time_point key{};
  Clock::time_point sample{};
};

// Gives 'a' when the editor waits for its first key, then Enter.
class OneKeyBackend : public zn::ConsoleBackend {
 public:
  explicit OneKeyBackend(Stamps& st) : st_(st) {}
  int given = 0;
  bool pump(zn::Console& con, int timeout_ms) override {
    if (timeout_ms >= 0 || con.key_count() > 0) return true;
    if (given == 0) {
      st_.key = Clock::now();
      con.push_key('a');
    } else {
      con.push_key(13);
    }
    ++given;
    return true;
  }

 private:
  Stamps& st_;
};

std::string le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A letter wave of 0.1 s, as the recorded letters are.
void lay_letter(const std::string& root) {
  const std::string dir = root + "/palmir/som/letras";
  std::filesystem::create_directories(dir);
  const std::string samples(1102, '\x80');
  const std::string fmt = le(1, 2) + le(1, 2) + le(11025, 4) + le(11025, 4) + le(1, 2) + le(8, 2);
  const std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(1102, 4) + samples;
  std::ofstream(dir + "/_97.wav", std::ios::binary) << "RIFF" << le(static_cast<uint32_t>(body.size()), 4) << body;
}

double last_median = -1;

void key_to_echo(benchmark::State& state) {
  std::string root = (std::filesystem::temp_directory_path() / "roteiral-editor-XXXXXX").string();
  if (!mkdtemp(root.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  lay_letter(root);
  plat::DriveTable drives;
  drives.roots['c' - 'a'] = root;
  speech::ConfigContext config;
  config.drives = &drives;
  zn::Console con;
  con.set_quit_handler([](int) {});
  speech::Speech s;
  speech::attach_console(s, con);
  s.config = &config;
  Stamps st;
  speech::set_audio_layer(s.wave, std::make_unique<benchkit::FirstSampleLayer>(st.sample));
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    st = {};
    con.set_backend(std::make_unique<OneKeyBackend>(st));
    std::string field;
    state.ResumeTiming();
    speech::edit_line_here(s, field, 1, 1, true, 80);
    if (st.sample == Clock::time_point{} || field != "a") {
      state.SkipWithError("the key was not echoed");
      break;
    }
    const double secs = std::chrono::duration<double>(st.sample - st.key).count();
    state.SetIterationTime(secs);
    times.push_back(secs * 1e3);
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    last_median = times[times.size() / 2];
    state.counters["median_ms"] = last_median;
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
  }
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(key_to_echo)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (last_median < 0) {
    std::printf("key to echo: not measured\n");
    return 1;
  }
  std::printf("key to echo: median %.3f ms, target %.1f ms: %s\n", last_median, kTargetMs,
              last_median <= kTargetMs ? "met" : "NOT met");
  return 0;
}
