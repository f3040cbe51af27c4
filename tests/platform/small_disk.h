// A small file system that fills up: a tmpfs mounted for one test process in a mount
// namespace of its own, so that nothing stays mounted when the process ends.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace disktest {

class SmallDisk {
 public:
  SmallDisk() = default;
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // False, with the reason, where this process may not mount (not root, in a container
  // that forbids it); the caller skips its test then.
  bool mount(size_t bytes, std::string& why) {
    static int unshared = -1;
    if (unshared < 0) {
      unshared = ::unshare(CLONE_NEWNS) == 0 &&
                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      if (!unshared) why_unshare_ = std::strerror(errno);
    }
    if (!unshared) {
      why = "no mount namespace of our own can be made here (" + why_unshare_ + ")";
      return false;
    }
    char tmpl[] = "/tmp/roteiral-disk-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      why = std::strerror(errno);
      return false;
    }
    path_ = tmpl;
    const std::string size = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
      why = std::string("a tmpfs cannot be mounted here (") + std::strerror(errno) + ")";
      return false;
    }
    mounted_ = true;
    return true;
  }

  const std::string& path() const { return path_; }
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }

  // Takes every free block, so that the next write of a new block fails with ENOSPC.
  void fill() {
    const int fd = ::open(at(".fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static char zeros[4096];
    while (fd >= 0 && ::write(fd, zeros, sizeof zeros) > 0) {
    }
    while (fd >= 0 && ::write(fd, zeros, 1) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  // Gives the blocks back.
  void empty() { ::unlink(at(".fill").c_str()); }

 private:
  std::string path_;
  bool mounted_ = false;
  inline static std::string why_unshare_;
};

}  // namespace disktest
