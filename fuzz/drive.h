// A drive c: of a fuzz target's own, for the readers that find their files by script name.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace fuzz {

// Made once with a windows/ folder and removed at exit. It lives in memory where the
// machine has that: the targets write a file in it for every input.
class ScratchDrive {
 public:
  explicit ScratchDrive(const char* name) {
    std::string tmpl = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl = tmpl + "/roteiral-fuzz-" + name + "-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    std::error_code e;
    if (!std::filesystem::create_directory(dir_ + "/windows", e)) std::abort();
    drives_.roots[2] = dir_;
  }
  ~ScratchDrive() {
    std::error_code e;
    std::filesystem::remove_all(dir_, e);
  }
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;

  const std::string& dir() const { return dir_; }
  const plat::DriveTable& drives() const { return drives_; }

  // Replaces the file at a path below the drive's root.
  void write(const std::string& relative, std::string_view bytes) const {
    if (std::FILE* f = std::fopen((dir_ + "/" + relative).c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }

 private:
  std::string dir_;
  plat::DriveTable drives_;
};

}  // namespace fuzz
