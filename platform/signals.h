// signals: the quit signals (SIGINT, SIGTERM, SIGHUP) caught for the whole process. The
// handler only notes the signal and writes a byte to a pipe that the waits poll; the program
// acts on it where that is safe: in its waits and in the run loop.
#pragma once

namespace plat {

// Catches the quit signals while at least one catcher lives; the dispositions found before
// the first one are put back when the last one goes.
class QuitSignalCatcher {
 public:
  QuitSignalCatcher();
  ~QuitSignalCatcher();
  QuitSignalCatcher(const QuitSignalCatcher&) = delete;
  QuitSignalCatcher& operator=(const QuitSignalCatcher&) = delete;
};

// A quit signal came and has not been taken yet.
bool quit_signal_pending();
// The same, and it is taken: the next call says false until another one comes.
bool take_quit_signal();
// Readable while a quit signal is pending, for a wait's poll; -1 before the first catcher.
int quit_signal_fd();

}  // namespace plat
