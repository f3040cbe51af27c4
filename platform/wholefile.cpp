#include "platform/wholefile.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

namespace plat {

FileRead read_regular_file(const std::string& path, size_t max_bytes, std::string& out) {
  out.clear();
  // Non-blocking, so that a FIFO in place of the file cannot hang the caller.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? FileRead::missing : FileRead::unreadable;
  FileRead result = FileRead::ok;
  struct stat st;
  if (::fstat(fd, &st) != 0) result = FileRead::unreadable;
  else if (!S_ISREG(st.st_mode)) result = FileRead::not_regular;
  else if (static_cast<unsigned long long>(st.st_size) > max_bytes) result = FileRead::too_large;
  try {
    if (result == FileRead::ok) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (result == FileRead::ok) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = FileRead::unreadable;
      if (n <= 0) break;
      // The file may grow while it is read.
      if (out.size() + static_cast<size_t>(n) > max_bytes) result = FileRead::too_large;
      else out.append(buf, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    result = FileRead::too_large;
  }
  ::close(fd);
  if (result != FileRead::ok) out = std::string();
  return result;
}

namespace {

mode_t default_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!in_place_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool FileReplacement::open(const std::string& target) {
  discard();
  failed_ = false;
  in_place_ = false;
  target_ = target;
  // The file a link names is the one replaced (a link that leads nowhere is replaced itself).
  char resolved[PATH_MAX];
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && ::realpath(target.c_str(), resolved)) target_ = resolved;
  if (exists && !S_ISREG(st.st_mode)) {
    in_place_ = true;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd_ >= 0;
  }
  const size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  temp_ = folder + "." + name + ".XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temp_.clear();
    // A folder that refuses new files but holds a writable target: written in place, as
    // the only way left (a failure then can cut that file).
    if (errno != EACCES && errno != EPERM && errno != EROFS) return false;
    in_place_ = true;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
  }
  ::fchmod(fd_, exists ? (st.st_mode & 07777) : default_mode());
  return true;
}

bool FileReplacement::write(const char* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FileReplacement::commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  // On disk before it replaces the old file, so a crash leaves one or the other whole.
  if (ok && !in_place_) ok = ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  if (ok && !in_place_) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (ok) temp_.clear();
  discard();
  return ok;
}

}  // namespace plat
