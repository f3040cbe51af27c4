// How the network waits: through the host the runtime hands in (platform/host.h).
#pragma once
#include <string_view>

#include "platform/host.h"

namespace net {

// The network never talks to the console itself. Without a host a pause is a plain sleep
// and nothing is ever closed or shown.
void pause(plat::Host* host, int ms);
void pump(plat::Host* host);  // let the console take in what arrived meanwhile
bool closed(plat::Host* host);
void console_line(plat::Host* host, std::string_view text);  // a line shown, not spoken

// Waits up to ms for fd to be ready for events (POLLIN / POLLOUT), in slices that let the
// console pump; false on time-out, a closed window or a poll error.
bool wait_fd(plat::Host* host, int fd, short events, int ms);

}  // namespace net
