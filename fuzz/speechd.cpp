// The desktop speech service's adapter with the real client library, libspeechd, talking
// to a small stand-in for the service on a socket of our own. Every text a script may
// speak must reach the service as the data of SPEAK commands and nothing else: a text
// that ended a data block early would have the rest of it taken for commands.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz/common.h"
#include "speech/engines.h"
#include "speech/znsapi.h"

namespace {

// What the stand-in saw that the protocol does not allow.
std::atomic<bool> broken{false};
std::mutex seen_lock;
std::string broken_line;

void fault(const std::string& line) {
  std::lock_guard<std::mutex> g(seen_lock);
  if (!broken) broken_line = line;
  broken = true;
}

bool send_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string word(const std::string& line, int n) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find(' ', pos);
    if (pos == std::string::npos) return {};
    ++pos;
  }
  return line.substr(pos, line.find(' ', pos) - pos);
}

// The answer to one command line, or empty for a line the service would refuse. Commands
// and their words are read regardless of letter case, as the service reads them.
std::string answer(const std::string& line, bool& data_follows) {
  data_follows = false;
  std::string verb = word(line, 0);
  for (char& ch : verb) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (verb == "SPEAK") {
    data_follows = true;
    return "230 OK RECEIVING DATA\r\n";
  }
  if (verb == "CANCEL") return "210 OK CANCELED\r\n";
  if (verb == "QUIT") return "231 HAPPY HACKING\r\n";
  if (verb == "LIST") return "249-roteiral\tpt-BR\tnone\r\n249 OK VOICE LIST SENT\r\n";
  if (verb == "SET") {
    static const struct {
      const char* what;
      const char* reply;
    } kSettings[] = {{"CLIENT_NAME", "208 OK CLIENT NAME SET"}, {"PRIORITY", "202 OK PRIORITY SET"},
                     {"NOTIFICATION", "218 OK NOTIFICATION SET"}, {"LANGUAGE", "201 OK LANGUAGE SET"},
                     {"RATE", "203 OK RATE SET"},                 {"PITCH", "204 OK PITCH SET"},
                     {"SYNTHESIS_VOICE", "209 OK VOICE SET"},     {"SSML_MODE", "219 OK SSML MODE SET"}};
    std::string what = word(line, 2);
    for (char& ch : what) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const auto& k : kSettings)
      if (what == k.what) return std::string(k.reply) + "\r\n";
  }
  return {};
}

// One client at a time, read a line at a time up to each CR LF, as the service reads (a
// lone LF belongs to its line); in the data of SPEAK a line that is only "." ends it.
void serve(int listener) {
  for (;;) {
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0) return;
    std::string in;
    bool in_data = false;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<size_t>(n));
      size_t lf;
      bool gone = false;
      while (!gone && (lf = in.find("\r\n")) != std::string::npos) {
        const std::string line = in.substr(0, lf);
        in.erase(0, lf + 2);
        std::string reply;
        if (in_data) {
          if (line != ".") continue;
          in_data = false;
          reply = "225-1\r\n225 OK MESSAGE QUEUED\r\n";
        } else {
          reply = answer(line, in_data);
          if (reply.empty()) {
            fault(line);
            reply = "300 ERR UNKNOWN COMMAND\r\n";
          }
        }
        gone = !send_all(c, reply);
      }
      if (gone) break;
    }
    ::close(c);
  }
}

struct Service {
  std::string path;
  bool ok = false;
  Service() {
    char dir[] = "/tmp/roteiral-fuzz-ssip-XXXXXX";
    if (!::mkdtemp(dir)) return;
    path = std::string(dir) + "/speechd.sock";
    const int l = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (l < 0 || path.size() >= sizeof a.sun_path) return;
    path.copy(a.sun_path, path.size());
    if (::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 4) != 0) return;
    std::thread(serve, l).detach();
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + path).c_str(), 1);
    ok = true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Service service;
  static speech::Speech s;
  static std::unique_ptr<speech::EngineAdapter> engine =
      service.ok ? speech::open_speechd_engine(s, {0, 0, 0, 4}) : nullptr;
  if (!engine) __builtin_trap();  // the stand-in always answers
  engine->speak(fuzz::as_text(data, size));
  engine->stop();
  if (broken) {
    std::fprintf(stderr, "the service was sent a line outside any data block: %s\n", broken_line.c_str());
    __builtin_trap();
  }
  return 0;
}
