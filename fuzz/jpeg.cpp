// The JPEG reader of IMAGEM: a picture decoded into the 24-bit BMP the overlay loads, which
// the overlay's own loader must then accept.
#include <unistd.h>

#include "automation/images.h"
#include "console/ZnCrt.h"
#include "fuzz/common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemFile bmp;
  if (!bmp.set("")) return 0;
  if (!autom::jpeg_to_bmp(fuzz::as_text(data, size), bmp.fd())) return 0;
  const off_t length = ::lseek(bmp.fd(), 0, SEEK_END);
  if (length <= 0) __builtin_trap();
  std::string bytes(static_cast<size_t>(length), '\0');
  if (::pread(bmp.fd(), bytes.data(), bytes.size(), 0) != length) __builtin_trap();
  const auto picture = zn::read_bmp(bytes);
  if (!picture) __builtin_trap();  // what we write, we read back
  return 0;
}
