// Texts through the espeak-ng adapter with the Brazilian Portuguese voice, the real library
// synthesising into the null audio layer: what the adapter hands on must be text the
// library handles without reading or writing memory it should not.
#include <algorithm>

#include "fuzz/common.h"
#include "speech/engines.h"
#include "speech/znsapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static speech::Speech s;
  static std::unique_ptr<speech::EngineAdapter> engine = [] {
    speech::select_audio(s, "null");
    return speech::open_espeak_engine(s, {1, 0, 0, 5});
  }();
  if (!engine) __builtin_trap();  // espeak-ng and its Brazilian voice are installed
  // Synthesis takes a while a word; a few sentences are as much as a text needs here.
  engine->speak(fuzz::as_text(data, std::min<size_t>(size, 256)));
  return 0;
}
