// voicelisten: how well a voice is understood, by a listening proxy. A rendering is
// compared with espeak-ng's Brazilian reading by MFCC frames (13 coefficients, 25 ms
// every 10 ms, at 16000 Hz, each coefficient normalised over the utterance) aligned by
// dynamic time warping; the distance is the mean frame distance along the path.
//
//   voicelisten --root ROOT --voice V --words SETS       closed-set word identification
//   voicelisten --root ROOT --voice V --sentences FILE   sentence scores
//
// V is elzar (the ELZAR engine at the runtime's default rate and pitch), builtin (the
// built-in diphone voice through the speech front, as the profile sets it) or espeak-pt
// (espeak-ng's European Portuguese voice). SETS has one set of confusable words a line;
// each word, said alone, is identified as the word of its set whose espeak-ng rendering
// is nearest. A sentence's score is its distance to espeak-ng's reading divided by the
// distance from that reading to espeak-ng reading another sentence of similar length:
// 0 is espeak-ng itself, 1 as far as a wrong sentence. Files are UTF-8; '#' starts a
// comment line. The last line says the result; the exit code is 0 when it was measured.
#include <espeak-ng/speak_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/ZnCrt.h"
#include "platform/audio.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "speech/engines.h"
#include "speech/znsapi.h"
#include "tts/uttsElzar.h"

namespace {

constexpr int kRate = 16000;
constexpr const char* kOtherSentence = "A chuva forte caiu sobre os telhados da cidade velha.";

using Signal = std::vector<double>;  // mono, -1..1
using Frames = std::vector<std::vector<double>>;

// ---- The measure -------------------------------------------------------------------------

// To 16000 Hz by linear interpolation between samples, the last one held.
Signal to_16k(const Signal& x, int rate) {
  if (rate == kRate || x.empty()) return x;
  Signal out;
  const double duration = static_cast<double>(x.size()) / rate;
  for (size_t k = 0;; ++k) {
    const double t = static_cast<double>(k) / kRate;
    if (t >= duration) break;
    const double at = t * rate;
    const auto i = static_cast<size_t>(at);
    const double f = at - static_cast<double>(i);
    out.push_back(i + 1 < x.size() ? x[i] * (1 - f) + x[i + 1] * f : x.back());
  }
  return out;
}

// Leading and trailing silence cut, with 50 ms kept on each side.
Signal trim(const Signal& x) {
  size_t first = x.size(), last = 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i]) > 0.02) {
      first = std::min(first, i);
      last = i + 1;
    }
  if (first == x.size()) return x;
  const size_t from = first > 800 ? first - 800 : 0;
  const size_t to = std::min(x.size(), last + 800);
  return Signal(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(to));
}

// In-place radix-2 FFT of 512 points.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wn = 1;
      for (size_t k = 0; k < len / 2; ++k, wn *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wn;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

Frames mfcc(const Signal& input) {
  constexpr size_t kWin = 400, kHop = 160, kFft = 512, kBands = 26, kCoefs = 13;
  Signal x(input.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = i == 0 ? input[0] : input[i] - 0.97 * input[i - 1];
  auto mel = [](double f) { return 2595 * std::log10(1 + f / 700); };
  auto imel = [](double m) { return 700 * (std::pow(10.0, m / 2595) - 1); };
  int bins[kBands + 2];
  for (size_t k = 0; k < kBands + 2; ++k) {
    const double m = mel(60) + (mel(7000) - mel(60)) * static_cast<double>(k) / (kBands + 1);
    bins[k] = static_cast<int>(std::floor((kFft + 1) * imel(m) / kRate));
  }
  std::vector<std::vector<double>> bank(kBands, std::vector<double>(kFft / 2 + 1, 0));
  for (size_t k = 1; k <= kBands; ++k) {
    const int a = bins[k - 1], b = bins[k], c = bins[k + 1];
    for (int i = a; i < b; ++i) bank[k - 1][static_cast<size_t>(i)] = static_cast<double>(i - a) / std::max(1, b - a);
    for (int i = b; i < c; ++i) bank[k - 1][static_cast<size_t>(i)] = static_cast<double>(c - i) / std::max(1, c - b);
  }
  Frames out;
  std::vector<std::complex<double>> buf(kFft);
  for (size_t at = 0; at + kWin < x.size(); at += kHop) {
    std::fill(buf.begin(), buf.end(), 0);
    for (size_t i = 0; i < kWin; ++i)
      buf[i] = x[at + i] * (0.54 - 0.46 * std::cos(2 * M_PI * static_cast<double>(i) / (kWin - 1)));
    fft(buf);
    double energy[kBands];
    for (size_t k = 0; k < kBands; ++k) {
      double e = 0;
      for (size_t i = 0; i <= kFft / 2; ++i) e += std::norm(buf[i]) * bank[k][i];
      energy[k] = std::log(e + 1e-10);
    }
    std::vector<double> c(kCoefs);
    for (size_t q = 0; q < kCoefs; ++q)
      for (size_t m = 0; m < kBands; ++m)
        c[q] += energy[m] * std::cos(M_PI / kBands * (static_cast<double>(m) + 0.5) * static_cast<double>(q));
    out.push_back(std::move(c));
  }
  if (out.empty()) return Frames(1, std::vector<double>(kCoefs, 0));
  for (size_t q = 0; q < kCoefs; ++q) {
    double mean = 0, var = 0;
    for (const auto& f : out) mean += f[q];
    mean /= static_cast<double>(out.size());
    for (const auto& f : out) var += (f[q] - mean) * (f[q] - mean);
    const double sd = std::sqrt(var / static_cast<double>(out.size())) + 1e-6;
    for (auto& f : out) f[q] = (f[q] - mean) / sd;
  }
  return out;
}

double dtw(const Frames& a, const Frames& b) {
  const size_t n = a.size(), m = b.size();
  std::vector<double> prev(m + 1, INFINITY), row(m + 1, INFINITY);
  prev[0] = 0;
  for (size_t i = 1; i <= n; ++i) {
    row[0] = INFINITY;
    for (size_t j = 1; j <= m; ++j) {
      double d = 0;
      for (size_t q = 0; q < a[i - 1].size(); ++q) d += (a[i - 1][q] - b[j - 1][q]) * (a[i - 1][q] - b[j - 1][q]);
      row[j] = std::sqrt(d) + std::min({prev[j], prev[j - 1], row[j - 1]});
    }
    std::swap(prev, row);
  }
  return prev[m] / static_cast<double>(n + m);
}

Frames features(const Signal& x, int rate) { return mfcc(trim(to_16k(x, rate))); }

// ---- Voices ------------------------------------------------------------------------------

struct Rendering {
  Signal samples;
  int rate = 0;
};

// espeak-ng, one voice at a time. Every text is said by a fresh copy of the started
// engine (a child process): espeak-ng's sound of a text depends on what it said before,
// and the measure wants what espeak-ng says of that text alone.
class Espeak {
 public:
  bool open(const char* voice) {
    if (rate_ <= 0) rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate_ <= 0) return false;
    espeak_SetSynthCallback(&Espeak::collect);
    return espeak_SetVoiceByName(voice) == EE_OK;
  }
  Rendering say(const std::string& utf8) {
    Rendering r;
    r.rate = rate_;
    int fd[2];
    if (rate_ <= 0 || ::pipe(fd) != 0) return r;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fd[0]);
      std::vector<int16_t> pcm;
      espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE, nullptr,
                   &pcm);
      espeak_Synchronize();
      const auto* p = reinterpret_cast<const char*>(pcm.data());
      size_t left = pcm.size() * 2;
      while (left > 0) {
        const ssize_t n = ::write(fd[1], p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
      }
      ::_exit(0);
    }
    ::close(fd[1]);
    std::string bytes;
    char buf[65536];
    for (ssize_t n; child > 0 && (n = ::read(fd[0], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      r.samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8) /
                          32768.0);
    return r;
  }
  ~Espeak() {
    if (rate_ > 0) espeak_Terminate();
  }

 private:
  static int collect(short* wav, int n, espeak_EVENT* ev) {
    auto* out = ev ? static_cast<std::vector<int16_t>*>(ev->user_data) : nullptr;
    if (out && wav) out->insert(out->end(), wav, wav + n);
    return 0;
  }
  int rate_ = 0;
};

// Whatever the wave player plays, kept as samples.
class Capture final : public plat::AudioLayer {
 public:
  Rendering* into = nullptr;
  std::unique_ptr<plat::AudioOut> open(const plat::AudioFormat& f, plat::AudioFault& fault) override {
    fault = plat::AudioFault::none;
    return std::make_unique<Out>(*this, f);
  }
  std::string_view name() const override { return "capture"; }

 private:
  class Out final : public plat::AudioOut {
   public:
    Out(Capture& c, plat::AudioFormat f) : c_(c), f_(f) {}
    plat::AudioFault write(uint32_t id, const uint8_t* data, size_t n, bool) override {
      done_.push_back({id, plat::AudioFault::none});
      if (!c_.into) return plat::AudioFault::none;
      Rendering& r = *c_.into;
      r.rate = f_.rate;
      const size_t step = static_cast<size_t>(f_.frame_bytes());
      for (size_t i = 0; step && i + step <= n; i += step)
        r.samples.push_back(f_.bits == 8 ? (data[i] - 128) / 128.0
                                          : static_cast<int16_t>(data[i] | data[i + 1] << 8) / 32768.0);
      return plat::AudioFault::none;
    }
    void flush() override {}
    void take_done(std::vector<plat::AudioDone>& out) override {
      out.insert(out.end(), done_.begin(), done_.end());
      done_.clear();
    }

   private:
    Capture& c_;
    plat::AudioFormat f_;
    std::vector<plat::AudioDone> done_;
  };
};

class QuietBackend : public zn::ConsoleBackend {
 public:
  bool pump(zn::Console&, int) override { return false; }
};

// The ELZAR engine, its samples kept.
class ElzarVoice {
 public:
  struct Sink final : elzar::PlaybackSink {
    Rendering* into = nullptr;
    bool play(uint8_t* image, size_t size) override {
      for (size_t i = elzar::kWavHeaderBytes; into && i + 1 < size; i += 2)
        into->samples.push_back(static_cast<int16_t>(image[i] | image[i + 1] << 8) / 32768.0);
      return true;
    }
    bool busy() override { return false; }
    void stop() override {}
  };
  bool open(const std::string& root, std::string& why) {
    const std::string dir = root + "/palmir/elzartts/";
    e_.sink = &sink_;
    if (!elzar::elzar_initialise(e_, dir + "br4", dir + "portug.nrl", dir + "portug.exc", dir + "portug.dfn",
                                 dir + "portug.pro", dir + "portug.abr")) {
      why = e_.last_error.empty() ? "the voice " + dir + "br4 does not load" : plat::cp1252_to_utf8(e_.last_error);
      return false;
    }
    const speech::ElzarFactors k = speech::elzar_factors(0, 0);
    elzar::elzar_set_factors(e_, k.duration, k.pitch);
    return true;
  }
  Rendering say(const std::string& utf8) {
    Rendering r;
    r.rate = kRate;
    sink_.into = &r;
    elzar::elzar_speak(e_, plat::utf8_to_cp1252(utf8));
    sink_.into = nullptr;
    // The padding of a short last image is silence, cut with the rest.
    return r;
  }

 private:
  Sink sink_;
  elzar::Elzar e_;
};

// The built-in voice through the speech front, with the family's own profile.
class BuiltinVoice {
 public:
  explicit BuiltinVoice(const std::string& root) : drives_(plat::DriveTable::from_environment(root)) {}
  bool open(std::string& why) {
    config_.drives = &drives_;
    con_.set_backend(std::make_unique<QuietBackend>());
    con_.set_quit_handler([](int) {});
    s_.console = &con_;
    s_.config = &config_;
    auto capture = std::make_unique<Capture>();
    capture_ = capture.get();
    speech::set_audio_layer(s_.wave, std::move(capture));
    if (speech::speech_init(s_, 0, "") != 0) {
      why = "the built-in voice does not open with the profile of the family root";
      return false;
    }
    // The built-in voice even where the profile turns an engine on.
    s_.engine_active = false;
    return true;
  }
  Rendering say(const std::string& utf8) {
    Rendering r;
    capture_->into = &r;
    speech::speak_text(s_, plat::utf8_to_cp1252(utf8));
    speech::wait_speech(s_);
    capture_->into = nullptr;
    return r;
  }
  ~BuiltinVoice() { speech::speech_shutdown(s_); }

 private:
  plat::DriveTable drives_;
  speech::ConfigContext config_;
  zn::Console con_;
  speech::Speech s_;
  Capture* capture_ = nullptr;
};

// ---- Inputs ------------------------------------------------------------------------------

std::vector<std::vector<std::string>> read_lines(const std::string& path, bool split) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!split) {
      out.push_back({line.substr(first)});
      continue;
    }
    std::istringstream words(line);
    std::vector<std::string> set;
    for (std::string w; words >> w;) set.push_back(w);
    out.push_back(std::move(set));
  }
  return out;
}

int usage() {
  std::fputs("usage: voicelisten --root ROOT --voice elzar|builtin|espeak-pt (--words SETS | --sentences FILE)\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, voice, words, sentences;
  for (int a = 1; a + 1 < argc; a += 2) {
    const std::string arg = argv[a];
    if (arg == "--root") root = argv[a + 1];
    else if (arg == "--voice") voice = argv[a + 1];
    else if (arg == "--words") words = argv[a + 1];
    else if (arg == "--sentences") sentences = argv[a + 1];
    else return usage();
  }
  if (root.empty() || (voice != "elzar" && voice != "builtin" && voice != "espeak-pt") ||
      words.empty() == sentences.empty())
    return usage();

  // The references first: espeak-ng's own voice is switched afterwards for espeak-pt.
  Espeak espeak;
  if (!espeak.open("pt-br")) {
    std::fputs("voicelisten: espeak-ng's pt-br voice does not open\n", stderr);
    return 1;
  }
  const auto items = words.empty() ? read_lines(sentences, false) : read_lines(words, true);
  if (items.empty()) {
    std::fprintf(stderr, "voicelisten: nothing to measure in %s\n", (words.empty() ? sentences : words).c_str());
    return 2;
  }
  std::vector<std::vector<Frames>> refs;
  for (const auto& set : items) {
    refs.emplace_back();
    for (const std::string& w : set) {
      const Rendering r = espeak.say(w);
      refs.back().push_back(features(r.samples, r.rate));
    }
  }
  Frames other;
  if (!sentences.empty()) {
    const Rendering r = espeak.say(kOtherSentence);
    other = features(r.samples, r.rate);
  }

  std::unique_ptr<ElzarVoice> elzar;
  std::unique_ptr<BuiltinVoice> builtin;
  std::string why;
  if (voice == "elzar") {
    elzar = std::make_unique<ElzarVoice>();
    if (!elzar->open(root, why)) {
      std::fprintf(stderr, "voicelisten: %s\n", why.c_str());
      return 1;
    }
  } else if (voice == "builtin") {
    builtin = std::make_unique<BuiltinVoice>(root);
    if (!builtin->open(why)) {
      std::fprintf(stderr, "voicelisten: %s\n", why.c_str());
      return 1;
    }
  } else if (!espeak.open("pt")) {
    std::fputs("voicelisten: espeak-ng's pt voice does not open\n", stderr);
    return 1;
  }
  auto render = [&](const std::string& text) {
    const Rendering r = elzar ? elzar->say(text) : builtin ? builtin->say(text) : espeak.say(text);
    return features(r.samples, r.rate ? r.rate : kRate);
  };

  if (!sentences.empty()) {
    double sum = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      const double score = dtw(refs[i][0], render(items[i][0])) / dtw(refs[i][0], other);
      std::printf("%.3f  %s\n", score, items[i][0].c_str());
      sum += score;
    }
    std::printf("voice %s: mean sentence score %.3f over %zu sentences\n", voice.c_str(),
                sum / static_cast<double>(items.size()), items.size());
    return 0;
  }
  size_t right = 0, total = 0;
  for (size_t s = 0; s < items.size(); ++s) {
    std::string wrong;
    for (size_t w = 0; w < items[s].size(); ++w) {
      const Frames c = render(items[s][w]);
      size_t best = 0;
      double best_d = INFINITY;
      for (size_t o = 0; o < items[s].size(); ++o) {
        const double d = dtw(refs[s][o], c);
        if (d < best_d) {
          best_d = d;
          best = o;
        }
      }
      ++total;
      if (best == w) ++right;
      else wrong += " " + items[s][w] + "->" + items[s][best];
    }
    if (!wrong.empty()) std::printf("heard wrongly:%s\n", wrong.c_str());
  }
  std::printf("voice %s: %zu of %zu words identified (%.1f %%)\n", voice.c_str(), right, total,
              100.0 * static_cast<double>(right) / static_cast<double>(total));
  return 0;
}
