// What roteiral and tradex make of their arguments, and the lines they print for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/introduce.h"

namespace {

app::CommandLine read(std::vector<std::string> args) {
  args.insert(args.begin(), "roteiral");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return app::read_command_line(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, OptionsComeBeforeTheScript) {
  struct Case {
    std::vector<std::string> args;
    app::Wish wish;
    int first_operand;
    std::string bad;
  };
  const Case cases[] = {
      {{}, app::Wish::run, 1, ""},
      {{"x.cmd", "a"}, app::Wish::run, 1, ""},
      {{"--help"}, app::Wish::help, 2, ""},
      {{"-h"}, app::Wish::help, 2, ""},
      // Help wins over whatever comes with it.
      {{"--version", "--help", "x.cmd"}, app::Wish::help, 3, ""},
      {{"-z", "-h"}, app::Wish::help, 3, "-z"},
      {{"--version", "x.cmd"}, app::Wish::version, 2, ""},
      {{"-z", "--version"}, app::Wish::version, 3, "-z"},
      {{"-z", "-y", "x.cmd"}, app::Wish::bad_option, 3, "-z"},
      {{"--helpx"}, app::Wish::bad_option, 2, "--helpx"},
      // After the script's name everything is the script's.
      {{"x.cmd", "--help", "-z"}, app::Wish::run, 1, ""},
      // "--" ends the options, so a script may be named like one.
      {{"--", "--help"}, app::Wish::run, 2, ""},
      {{"--"}, app::Wish::run, 2, ""},
      // A lone "-" and an empty argument are names, not options.
      {{"-"}, app::Wish::run, 1, ""},
      {{"", "--help"}, app::Wish::run, 1, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    const app::CommandLine got = read(c.args);
    EXPECT_EQ(got.wish, c.wish) << shown;
    EXPECT_EQ(got.first_operand, c.first_operand) << shown;
    EXPECT_EQ(got.bad_option, c.bad) << shown;
  }
}

TEST(CommandLine, LinesOfEachWish) {
  const app::Introduction me{"tradex", {"Uso: tradex", "Op\xE7\xF5""es:"}};
  EXPECT_TRUE(app::introduction_lines(read({}), me).empty());
  EXPECT_EQ(app::introduction_lines(read({"--help"}), me), (std::vector<std::string>{"Uso: tradex", "Op\xE7\xF5""es:"}));
  const auto version = app::introduction_lines(read({"--version"}), me);
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(version[0], app::version_line("tradex"));
  // The option as typed, in UTF-8, comes back as the console's Windows-1252.
  EXPECT_EQ(app::introduction_lines(read({"--op\xC3\xA7\xC3\xA3o"}), me),
            (std::vector<std::string>{"tradex: op\xE7\xE3o desconhecida: --op\xE7\xE3o", "Uso: tradex",
                                      "Op\xE7\xF5""es:"}));
}

}  // namespace
