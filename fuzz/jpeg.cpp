// The JPEG reader of IMAGEM: a picture decoded into the 24-bit BMP the overlay loads, which
// the overlay's own loader must then accept.
#include "automation/images.h"
#include "console/ZnCrt.h"
#include "fuzz/common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemFile bmp;
  if (!bmp.set("")) return 0;
  if (!autom::jpeg_to_bmp(fuzz::as_text(data, size), bmp.fd())) return 0;
  if (!zn::read_bmp_file(bmp.path())) __builtin_trap();  // what we write, we read back
  return 0;
}
