// The voice, the network and desktop automation, linked whole into this program without the
// console and driven by a host of the test's own: they reach the user's side only through
// platform/host.h. (Their libraries are also built with the console's header made an error;
// any use of the console in them would fail this program's link.)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "automation/automation.h"
#include "automation/sensor.h"
#include "net/zninet.h"
#include "speech/recorded.h"
#include "speech/znsapi.h"
#include "../fake_host.h"

namespace {

using testhost::FakeHost;
using testhost::RecordingVoice;

enum class Stop { key, silence, end };

void ask(FakeHost& h, Stop how) {
  switch (how) {
    case Stop::key: h.keys.push_back('x'); break;
    case Stop::silence: h.silence = true; break;
    case Stop::end: h.ended = true; break;
  }
}

constexpr Stop kEveryStop[] = {Stop::key, Stop::silence, Stop::end};

// Sound that plays until it is stopped: no buffer comes back by itself. With `fault`, each
// buffer comes back at once with that fault instead.
class HeldOut : public plat::AudioOut {
 public:
  explicit HeldOut(plat::AudioFault fault) : fault_(fault) {}
  plat::AudioFault write(uint32_t id, const uint8_t*, size_t, bool) override {
    (fault_ == plat::AudioFault::none ? held_ : done_).push_back({id, fault_});
    return plat::AudioFault::none;
  }
  void flush() override {
    done_.insert(done_.end(), held_.begin(), held_.end());
    held_.clear();
  }
  void take_done(std::vector<plat::AudioDone>& out) override {
    out.insert(out.end(), done_.begin(), done_.end());
    done_.clear();
  }

 private:
  plat::AudioFault fault_;
  std::vector<plat::AudioDone> held_, done_;
};

class HeldLayer : public plat::AudioLayer {
 public:
  explicit HeldLayer(plat::AudioFault fault = plat::AudioFault::none) : fault_(fault) {}
  std::unique_ptr<plat::AudioOut> open(const plat::AudioFormat&, plat::AudioFault& fault) override {
    fault = plat::AudioFault::none;
    return std::make_unique<HeldOut>(fault_);
  }
  std::string_view name() const override { return "held"; }

 private:
  plat::AudioFault fault_;
};

class VoiceSeam : public ::testing::Test {
 protected:
  VoiceSeam() {
    s.host = &host;
    s.log = std::tmpfile();
    s.owns_log = true;
    speech::set_audio_layer(s.wave, std::make_unique<HeldLayer>());
  }
  std::string log() const {
    std::string out;
    std::rewind(s.log);
    for (int c; (c = std::fgetc(s.log)) != EOF;) out += static_cast<char>(c);
    return out;
  }
  FakeHost host;
  speech::Speech s;
};

TEST_F(VoiceSeam, SoundStopsOnEveryWayTheHostAsks) {
  for (Stop how : kEveryStop) {
    host = FakeHost{};
    int pauses = 0;
    host.on_pause = [&](FakeHost& h) {
      if (++pauses == 3) ask(h, how);
    };
    // More than the four buffers hold: the player waits for one to come back, through the
    // host, and gives up when the host says so.
    std::vector<uint8_t> sound(6 * speech::kWaveBlock, 200);
    ASSERT_EQ(speech::play_samples(speech::player(s), sound.data(), sound.size(), 11025, 1, 8), 0);
    // The sound never ends by itself: only the stop ended the wait (its own pumps follow).
    EXPECT_LE(pauses, 6) << static_cast<int>(how);
    EXPECT_EQ(s.wave.queued, 0) << "stopped, every buffer given back";
    // The front's wait ends the same way, and so does spelling (nothing is said).
    speech::play_samples(speech::player(s), sound.data(), speech::kWaveBlock, 11025, 1, 8);
    speech::wait_speech(s);
    EXPECT_EQ(s.wave.queued, 0);
    speech::spell_text(s, "abc");
    EXPECT_EQ(log().find("char"), std::string::npos);
  }
}

TEST_F(VoiceSeam, RecordedVoiceDelaysPassThroughTheHost) {
  // Two commas are two dialling pauses of a second, in steps of 50 ms; silence ends them.
  speech::play_dtmf(s, ",,");
  EXPECT_EQ(host.paused_ms(), 2000);
  host = FakeHost{};
  host.on_pause = [](FakeHost& h) {
    if (h.pauses.size() == 5) h.silence = true;
  };
  speech::play_dtmf(s, ",,");
  EXPECT_EQ(host.pauses.size(), 5u);
}

TEST_F(VoiceSeam, ADeviceFaultIsShownAndWaitsForEnter) {
  speech::set_audio_layer(s.wave, std::make_unique<HeldLayer>(plat::AudioFault::no_driver));
  std::vector<uint8_t> sound(300, 200);
  speech::play_samples(speech::player(s), sound.data(), sound.size(), 11025, 1, 8);
  speech::wait_speech(s);
  EXPECT_EQ(host.lines, std::vector<std::string>{"No device driver is present."});
  EXPECT_EQ(host.waits_for_enter, 1);
}

// A server on 127.0.0.1 that answers one GET with `length` bytes.
class OneFileServer {
 public:
  explicit OneFileServer(size_t length) : length_(length) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~OneFileServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    std::string request;
    char buf[512];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(c, buf, sizeof buf, 0);
      if (got <= 0) break;
      request.append(buf, static_cast<size_t>(got));
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length_) + "\r\n\r\n";
    std::string body = head + std::string(length_, 'd');
    // The client may stop reading at any point; then the rest is not wanted.
    ::send(c, body.data(), body.size(), MSG_NOSIGNAL);
    ::close(c);
  }
  size_t length_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class DownloadSeam : public ::testing::Test {
 protected:
  DownloadSeam() {
    dir = std::filesystem::temp_directory_path() / ("roteiral-seam-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    net.host = &host;
    voice.keys_from = &host;
  }
  ~DownloadSeam() override { std::filesystem::remove_all(dir); }
  size_t files_in_dir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  net::DownloadRequest request(int port) const {
    net::DownloadRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/f";
    r.target = (dir / "alvo.bin").string();
    r.file_name = "alvo.bin";
    return r;
  }
  std::filesystem::path dir;
  FakeHost host;
  RecordingVoice voice;
  net::Net net;
};

TEST_F(DownloadSeam, EscAndYesStopTheTransferThroughTheHostAndTheVoice) {
  OneFileServer server(8 << 20);
  host.keys = {27, 'S'};
  EXPECT_FALSE(net::download(net, request(server.port()), &voice));
  EXPECT_EQ(voice.said, (std::vector<std::string>{"say Deseja parar o download?", "key 83",
                                                  "say O download foi interrompido."}));
  EXPECT_EQ(host.lines, std::vector<std::string>{"S"});
  EXPECT_EQ(files_in_dir(), 0u) << "neither the target nor its temporary file";
  EXPECT_TRUE(net.temporaries.empty());
}

TEST_F(DownloadSeam, TheEndOfTheProgramRemovesTheFileBeingWritten) {
  OneFileServer server(8 << 20);
  bool seen = false;
  host.on_poll = [&](FakeHost& h) {
    if (seen || net.temporaries.empty()) return;
    seen = std::filesystem::exists(net.temporaries[0]);
    // What the quit path does, while the transfer is under way.
    net::remove_temporaries(net);
    h.ended = true;
  };
  EXPECT_FALSE(net::download(net, request(server.port()), &voice));
  EXPECT_TRUE(seen) << "the temporary file was known while it was written";
  EXPECT_EQ(files_in_dir(), 0u);
  EXPECT_TRUE(net.temporaries.empty());
}

TEST(NetSeam, WaitsGiveUpWhenTheHostEnds) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  FakeHost host;
  host.ended = true;
  EXPECT_FALSE(net::wait_fd(&host, fds[0], POLLIN, 60000)) << "at once, not after a minute";
  net::console_line(&host, "Erro SSL: 1");
  EXPECT_EQ(host.lines, std::vector<std::string>{"Erro SSL: 1"});
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(AutomationSeam, SynthesisAndTheSensorWaitThroughTheHost) {
  FakeHost host;
  au::Automation a;
  a.host = &host;
  auto desk = std::make_unique<plat::RecordingDesktop>();
  desk->layout.push_back({'a', {}});
  desk->layout.push_back({'b', {}});
  a.desktop = std::move(desk);
  EXPECT_TRUE(au::type_text(a, "ab", true));
  EXPECT_EQ(host.pauses, (std::vector<int>{100, 100}));
  EXPECT_GT(host.polls, 0) << "our own console takes in each synthesised key";

  plat::MemoryPorts port;
  host.pauses.clear();
  autom::scan_matrix(port, autom::read_baseline(port, &host), &host);
  EXPECT_EQ(host.paused_ms(), 2 + 8 * 2);
}

}  // namespace
