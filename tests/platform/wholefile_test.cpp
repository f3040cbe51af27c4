// Whole files: what may be read as one, and replacements that leave the old file whole.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../commands/temp_folder.h"
#include "platform/wholefile.h"
#include "small_disk.h"

namespace {

using cmdtest::TempFolder;
using plat::FileRead;

int entries(const std::string& folder) {
  int n = 0;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    ::closedir(d);
  }
  return n;
}

TEST(ReadRegularFile, OnlyRegularFilesWithinTheLimit) {
  TempFolder t;
  t.file("texto", "abc");
  t.file("vazio", "");
  t.dir("pasta");
  ASSERT_EQ(::mkfifo(t.at("fila").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("volta2", t.at("volta1").c_str()), 0);
  ASSERT_EQ(::symlink("volta1", t.at("volta2").c_str()), 0);
  ASSERT_EQ(::symlink("texto", t.at("elo").c_str()), 0);
  struct Case {
    std::string path;
    size_t limit;
    FileRead result;
    std::string bytes;
  } cases[] = {
      {t.at("texto"), 3, FileRead::ok, "abc"},     {t.at("vazio"), 0, FileRead::ok, ""},
      {t.at("elo"), 10, FileRead::ok, "abc"},      {t.at("texto"), 2, FileRead::too_large, ""},
      {t.at("nada"), 10, FileRead::missing, ""},   {t.at("volta1"), 10, FileRead::missing, ""},
      {t.at("pasta"), 10, FileRead::not_regular, ""}, {t.at("fila"), 10, FileRead::not_regular, ""},
      {"/dev/zero", 10, FileRead::not_regular, ""},
  };
  for (const Case& c : cases) {
    std::string out = "antes";
    EXPECT_EQ(plat::read_regular_file(c.path, c.limit, out), c.result) << c.path;
    EXPECT_EQ(out, c.bytes) << c.path;
  }
}

// The new file takes the old one's place only when committed; a link keeps pointing at the
// file, which keeps its permissions; a device is written in place.
TEST(FileReplacement, OldFileStaysUntilCommitted) {
  TempFolder t;
  t.file("alvo", "antigo");
  ASSERT_EQ(::chmod(t.at("alvo").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("alvo", t.at("elo").c_str()), 0);
  {
    plat::FileReplacement r;
    ASSERT_TRUE(r.open(t.at("elo")));
    ASSERT_TRUE(r.write("novo", 4));
    EXPECT_EQ(t.read("alvo"), "antigo");
  }  // dropped without commit
  EXPECT_EQ(t.read("alvo"), "antigo");
  plat::FileReplacement r;
  ASSERT_TRUE(r.open(t.at("elo")));
  ASSERT_TRUE(r.write("novo", 4));
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(t.read("alvo"), "novo");
  struct stat st;
  ASSERT_EQ(::lstat(t.at("elo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(t.at("alvo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  plat::FileReplacement device;
  ASSERT_TRUE(device.open("/dev/null"));
  EXPECT_TRUE(device.write("x", 1));
  EXPECT_TRUE(device.commit());
  plat::FileReplacement full;
  ASSERT_TRUE(full.open("/dev/full"));
  EXPECT_FALSE(full.write("x", 1));
  EXPECT_FALSE(full.commit());
  EXPECT_EQ(entries(t.path()), 2) << "only the file and its link: no new file stays behind";
}

TEST(FileReplacement, AFullDiskLeavesTheOldFileAndNoNewOne) {
  disktest::SmallDisk disk;
  std::string why;
  if (!disk.mount(64 * 1024, why)) GTEST_SKIP() << why;
  std::FILE* f = std::fopen(disk.at("alvo").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("antigo", f);
  std::fclose(f);
  disk.fill();
  const std::string big(100000, 'n');
  plat::FileReplacement r;
  ASSERT_TRUE(r.open(disk.at("alvo")));
  EXPECT_FALSE(r.write(big.data(), big.size()));
  EXPECT_FALSE(r.commit());
  std::string now;
  EXPECT_EQ(plat::read_regular_file(disk.at("alvo"), 100, now), FileRead::ok);
  EXPECT_EQ(now, "antigo");
  EXPECT_EQ(entries(disk.path()), 2) << "the file and the filler: no new file stays behind";
}

}  // namespace
