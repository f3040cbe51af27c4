#include "platform/host.h"

namespace plat {

bool must_stop(Host* host) {
  if (!host) return false;
  // The key test takes in what arrived, which may also be the silence key or the end.
  const bool key = host->key_waiting();
  return key || host->silence_requested() || host->closed();
}

}  // namespace plat
