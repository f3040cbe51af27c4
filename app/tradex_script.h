// The converter script embedded in tradex.
#pragma once

namespace app {

inline constexpr int kTradexLines = 224;
extern const char* const kTradexScript[kTradexLines];

}  // namespace app
