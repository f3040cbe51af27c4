// The network's waits, through the host the caller handed in.
#include "net/waits.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace net {

void pause(plat::Host* h, int ms) {
  if (h) h->pause(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void pump(plat::Host* h) {
  if (h) h->key_waiting();
}

bool closed(plat::Host* h) { return h && h->closed(); }

void console_line(plat::Host* h, std::string_view text) {
  if (h) h->show_line(text);
}

bool wait_fd(plat::Host* h, int fd, short events, int ms) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    if (closed(h)) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock::now()).count();
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::clamp<int64_t>(left, 0, 100)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
    pump(h);
    if (left <= 0) return false;
  }
}

}  // namespace net
