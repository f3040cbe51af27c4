#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Process-wide by nature: a signal handler can reach nothing else.
volatile sig_atomic_t g_pending = 0;
int g_pipe[2] = {-1, -1};
int g_catchers = 0;
struct sigaction g_old[3];

extern "C" void on_quit_signal(int) {
  const int saved = errno;
  g_pending = 1;
  if (g_pipe[1] >= 0) {
    const char byte = 'q';
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);  // a full pipe already wakes
  }
  errno = saved;
}

void drain() {
  char buf[64];
  while (g_pipe[0] >= 0 && ::read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

QuitSignalCatcher::QuitSignalCatcher() {
  if (g_catchers++ > 0) return;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kQuitSignals[i], &sa, &g_old[i]);
}

QuitSignalCatcher::~QuitSignalCatcher() {
  if (--g_catchers > 0) return;
  for (int i = 0; i < 3; ++i) sigaction(kQuitSignals[i], &g_old[i], nullptr);
}

bool quit_signal_pending() { return g_pending != 0; }

bool take_quit_signal() {
  if (!g_pending) return false;
  // Cleared before the pipe is drained: one that comes in between stays noted.
  g_pending = 0;
  drain();
  return true;
}

int quit_signal_fd() { return g_pipe[0]; }

}  // namespace plat
