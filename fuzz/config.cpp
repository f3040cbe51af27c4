// read_config over a fuzzed ZUNAPE.INI (its '@' expansion included) and the INI parser.
// Input: section, LF, key, LF, then the file's bytes.
#include "fuzz/common.h"
#include "fuzz/drive.h"
#include "platform/profile.h"
#include "speech/znsapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchDrive drive("config");
  static const std::string ini = drive.dir() + "/windows/ZUNAPE.INI";
  const auto parts = fuzz::split(fuzz::as_text(data, size), '\n', 3);
  drive.write("windows/ZUNAPE.INI", parts[2]);
  speech::ConfigContext ctx;
  ctx.drives = &drive.drives();
  ctx.start_dir = "c:\\inicio";
  speech::read_config(ctx, parts[0], parts[1]);
  // The parser itself, at its cut lengths.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{254}, size_t{2047}}) {
    if (plat::profile_get(ini, parts[0], parts[1], cut).size() > cut) __builtin_trap();
  }
  speech::read_voice_settings(ctx, 3);
  return 0;
}
