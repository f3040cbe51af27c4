// ELZAR's registry file (REGISTRO.INI) and the script-name mapping that finds it.
// Input: the Windows directory as a script names it, a LF, the value's path, a LF, then
// the file's bytes. The first byte of the path picks the root key.
#include "fuzz/common.h"
#include "fuzz/drive.h"
#include "tts/minireg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchDrive drive("registry");
  // An upper-case folder beside windows/, for the letter-case lookups of the name.
  static const bool upper = std::filesystem::create_directory(drive.dir() + "/WIN");
  if (!upper) __builtin_trap();
  const auto parts = fuzz::split(fuzz::as_text(data, size), '\n', 3);
  drive.write("windows/REGISTRO.INI", parts[2]);
  elzar::Registry reg;
  reg.drives = &drive.drives();
  reg.windows_dir = parts[0];
  std::string_view path = parts[1];
  auto root_key = elzar::RegistryRoot::local_machine;
  if (!path.empty()) {
    root_key = static_cast<elzar::RegistryRoot>(static_cast<unsigned char>(path[0]) % 5);
    path.remove_prefix(1);
  }
  std::string out;
  if (elzar::read_registry_string(reg, root_key, path, out)) {
    if (out.size() > elzar::kRegistryValueMax) __builtin_trap();
  } else if (!out.empty()) {
    __builtin_trap();  // a failed lookup leaves nothing behind
  }
  return 0;
}
