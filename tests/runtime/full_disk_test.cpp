// The writing commands on a full disk and a failing device: each fails as it says it does,
// the file the user had is left byte for byte, and nothing half-written is left behind.
#include <dirent.h>

#include <gtest/gtest.h>

#include <set>

#include "../commands/temp_folder.h"
#include "../platform/small_disk.h"
#include "commands/encodings.h"
#include "fixture.h"

namespace {

using cmdtest::TempFolder;
using disktest::SmallDisk;
using rltest::InFolder;
using rltest::Session;

bool run(Session& s, const std::string& statement) { return rl::execute_statement(s.in(), statement, false); }

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
    ::closedir(d);
  }
  return out;
}

std::string read_host(const std::string& path) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

void write_host(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(FullDisk, WholeFileCommandsFailAndKeepTheOldTarget) {
  SmallDisk disk;
  std::string why;
  if (!disk.mount(256 * 1024, why)) GTEST_SKIP() << why;
  InFolder f;
  const std::string source = cmdtest::pattern_bytes(100000);
  f.t.file("fonte.bin", source);
  f.t.file("fonte.b64", cmds::base64_encode(source));
  const std::string old_bytes = "o arquivo que o usu\xE1rio j\xE1 tinha\r\n";
  write_host(disk.at("alvo"), old_bytes);
  disk.fill();
  const std::string target = disk.at("alvo");

  struct Case {
    std::string statement;
    bool ok;
    std::string screen;
  } cases[] = {
      {"replica \"fonte.bin\" \"" + target + "\"", false, "Erro na escrita de arquivo " + target},
      {"replica \"fonte.bin\" \"" + target + "\" &", true, ""},
      {"codarqbase64 \"fonte.bin\" \"" + target + "\"", false, ""},
      {"decodarqbase64 \"fonte.b64\" \"" + target + "\"", false, ""},
  };
  for (const Case& c : cases) {
    Session s;
    EXPECT_EQ(run(s, c.statement), c.ok) << c.statement;
    EXPECT_EQ(s.screen(), c.screen) << c.statement;
    EXPECT_TRUE(read_host(target) == old_bytes) << c.statement;
    EXPECT_EQ(names_in(disk.path()), (std::set<std::string>{".fill", "alvo"})) << c.statement;
  }

  // A move to the full disk copies and fails: the file stays where it was, whole.
  Session s;
  EXPECT_FALSE(run(s, "renomeia \"fonte.bin\" \"" + disk.at("movido") + "\""));
  EXPECT_TRUE(f.t.read("fonte.bin") == source);
  EXPECT_EQ(names_in(disk.path()), (std::set<std::string>{".fill", "alvo"}));

  // With room again, the same commands replace the target.
  disk.empty();
  EXPECT_TRUE(run(s, "replica \"fonte.bin\" \"" + target + "\""));
  EXPECT_TRUE(read_host(target) == source);
  EXPECT_TRUE(run(s, "decodarqbase64 \"fonte.b64\" \"" + target + "\""));
  EXPECT_TRUE(read_host(target) == source);
}

// A line that cannot be stored whole is cut back off: the lines before it stay, the status
// says why, and the slot still closes cleanly.
TEST(FullDisk, EscreveToAFileKeepsWholeLinesOnly) {
  SmallDisk disk;
  std::string why;
  if (!disk.mount(128 * 1024, why)) GTEST_SKIP() << why;
  InFolder f;
  const std::string log = disk.at("registro.txt");
  write_host(log, "linha antiga\r\n");
  disk.fill();
  Session s;
  s.in().vars['L' - 'A'] = std::string(9000, 'x');  // more than the free room of the last block
  EXPECT_TRUE(run(s, "abre #4 \"" + log + "\" &"));
  EXPECT_TRUE(run(s, "escreve #4 l"));
  EXPECT_TRUE(run(s, "checa c"));
  EXPECT_EQ(s.var("C"), "28");  // no room left on the device
  EXPECT_EQ(read_host(log), "linha antiga\r\n");
  EXPECT_TRUE(run(s, "fecha #4"));
  EXPECT_EQ(read_host(log), "linha antiga\r\n");
  EXPECT_EQ(s.screen(), "");

  disk.empty();
  EXPECT_TRUE(run(s, "abre #4 \"" + log + "\" &"));
  EXPECT_TRUE(run(s, "escreve #4 \"nova\""));
  EXPECT_TRUE(run(s, "checa c"));
  EXPECT_EQ(s.var("C"), "0");
  EXPECT_TRUE(run(s, "fecha #4"));
  EXPECT_EQ(read_host(log), "linha antiga\r\nnova\r\n");
}

// A device that refuses every write, named directly: nothing to replace, the write fails.
TEST(FailingDevice, WritesToDevFullFail) {
  InFolder f;
  f.t.file("fonte.bin", "algo");
  Session s;
  EXPECT_FALSE(run(s, "replica \"fonte.bin\" \"/dev/full\""));
  EXPECT_EQ(s.screen(), "Erro na escrita de arquivo /dev/full");
  EXPECT_FALSE(run(s, "codarqbase64 \"fonte.bin\" \"/dev/full\""));
  EXPECT_TRUE(run(s, "abre #1 \"/dev/full\" &"));
  EXPECT_TRUE(run(s, "escreve #1 \"linha\""));
  EXPECT_TRUE(run(s, "checa c"));
  EXPECT_EQ(s.var("C"), "28");
  EXPECT_TRUE(run(s, "fecha #1"));
}

}  // namespace
