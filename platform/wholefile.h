// Whole files: read only when regular and within a size, replaced only once wholly written.
#pragma once
#include <cstddef>
#include <string>

namespace plat {

enum class FileRead {
  ok,
  missing,      // no such name, or a link that leads nowhere
  not_regular,  // a folder, a FIFO, a device, a socket
  too_large,    // larger than the caller's limit, or growing past it while read
  unreadable,   // no permission, or a read error
};

// A rule file, dictionary or table is a few hundred kilobytes; past this it is not one.
inline constexpr size_t kMaxDataFileBytes = 16u << 20;

// The bytes of the regular file at path, at most max_bytes of them. Never blocks on a
// FIFO and never throws; out is empty unless the result is ok.
FileRead read_regular_file(const std::string& path, size_t max_bytes, std::string& out);

// A new file written beside target and put in its place only by commit, so a full disk or
// a failing device leaves the old file as it was. A target that exists but is not a
// regular file (a device such as /dev/null) is written in place: it cannot be replaced.
// A link to a file is followed, so that file is replaced and the link kept.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // an uncommitted new file is removed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when nothing can be written for target (the folder refuses a new file and the
  // target itself cannot be opened).
  bool open(const std::string& target);
  int fd() const { return fd_; }
  // Writes all of it; false on the first error (the error stays: commit then refuses).
  bool write(const char* data, size_t size);
  // Moves the written file into the target's place; false, and the target untouched
  // (unless it is written in place), when anything could not be stored.
  bool commit();

 private:
  void discard();
  int fd_ = -1;
  bool in_place_ = false;
  bool failed_ = false;
  std::string temp_, target_;
};

}  // namespace plat
