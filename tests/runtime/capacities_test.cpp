// Fixed capacities of the interpreter at their edges: the last place taken, the next refused.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using rltest::InFolder;
using rltest::Session;

TEST(Capacities, TenFileSlots) {
  InFolder f;
  f.t.file("a.txt", "linha\n");
  struct Case {
    const char* statement;
    bool ok;
  } cases[] = {{"ABRE #0 \"a.txt\"", true}, {"ABRE #9 \"a.txt\"", true},  {"ABRE #10 \"a.txt\"", false},
               {"ABRE #99 \"a.txt\"", false}, {"LE #10 A", false},        {"FECHA #10", false},
               {"ESCREVE #10 \"x\"", false}};
  Session s;
  for (const auto& c : cases) EXPECT_EQ(rl::execute_statement(s.in(), c.statement, false), c.ok) << c.statement;
  EXPECT_TRUE(s.in().files[9].open);
}

// ESPERA reads the title in front into a buffer of 250: text past its 249th character is not seen.
TEST(Capacities, EsperaSeesTheFirst249CharactersOfATitle) {
  struct Case {
    size_t at;  // where the wanted text starts in the title
    int status;
  } cases[] = {{0, 0}, {246, 0}, {247, 1}, {300, 1}};
  for (const auto& c : cases) {
    Session s;
    auto shell = std::make_unique<plat::RecordingShell>();
    shell->title = std::string(c.at, 'x') + "FIM" + std::string(10, 'y');
    shell->polls_running = 1000;
    shell->open("programa", "");
    s.in().shell = std::move(shell);
    ASSERT_TRUE(rl::execute_statement(s.in(), "ESPERA 1 \"fim\"", false));
    EXPECT_EQ(s.in().status, c.status) << "at " << c.at;
  }
}

TEST(Capacities, ScriptLinesStopAt500000) {
  Session s;
  EXPECT_TRUE(rl::carregascript(s.rt, "termina mudo", rl::kMaxLines));
  EXPECT_FALSE(rl::carregascript(s.rt, "escreve \"x\"", rl::kMaxLines + 1));
  EXPECT_EQ(s.in().line_count, rl::kMaxLines);
}

}  // namespace

namespace {

bool run(Session& s, const std::string& statement) { return rl::execute_statement(s.in(), statement, false); }

// A million items fit: their count is kept exactly, and what they held is given back.
TEST(Capacities, AListOfAMillionItems) {
  Session s;
  ASSERT_TRUE(run(s, "lista [m] cria"));
  for (int i = 0; i < 1000000; ++i) ASSERT_TRUE(run(s, "lista [m] adiciona \"item\"")) << i;
  ASSERT_TRUE(run(s, "lista [m] tamanho t"));
  EXPECT_EQ(s.var("T"), "1000000");
  EXPECT_EQ(s.in().lists.held_bytes, 1000000 * (4 + rl::kListItemCost));
  ASSERT_TRUE(run(s, "lista [m] deleta \"ITEM\""));
  EXPECT_EQ(s.in().lists.held_bytes, 999999 * (4 + rl::kListItemCost));
  ASSERT_TRUE(run(s, "lista [m] apaga"));
  EXPECT_EQ(s.in().lists.held_bytes, 0u);
}

// A value doubled in a loop stops at the value limit; what is held together stops the
// copies of it, whichever command makes them, and the variable asked to take one keeps
// what it had.
TEST(Capacities, WhatValuesAndListsHoldTogetherIsBounded) {
  Session s;
  s.in().vars['A' - 'A'] = "0123456789abcdef";
  int doublings = 0;
  while (run(s, "concatena a a")) ++doublings;
  EXPECT_EQ(doublings, 22);
  EXPECT_EQ(s.in().vars[0].size(), rl::kMaxValueLength);
  // 64 MiB each: the 16th copy would pass 1 GiB with the original.
  const char* copies[] = {"seja b a", "copia c a 1 67108864", "seja d a",  "seja e a",  "seja f a",
                          "seja g a", "seja h a",             "seja i a",  "seja j a",  "seja k a",
                          "seja l a", "seja m a",             "seja n a",  "seja o a"};
  for (const char* c : copies) ASSERT_TRUE(run(s, c)) << c;
  EXPECT_TRUE(run(s, "seja p \"curto\""));  // short values are always taken
  s.in().vars['Z' - 'A'] = "x";
  struct Case {
    const char* statement;
  } refused[] = {{"seja z a"}, {"concatena z a"}, {"copia z a 1 67108864"}, {"substitui z \"x\" a"},
                 {"lista [l] adiciona a"}};
  ASSERT_TRUE(run(s, "lista [l] cria"));
  for (const auto& c : refused) {
    EXPECT_FALSE(run(s, c.statement)) << c.statement;
    EXPECT_EQ(s.in().vars['Z' - 'A'], "x") << c.statement;
  }
  ASSERT_TRUE(run(s, "seja o \"\""));  // 64 MiB given back: a copy fits again
  EXPECT_TRUE(run(s, "lista [l] adiciona a"));
  EXPECT_FALSE(run(s, "lista [l] item 0 z"));
  ASSERT_TRUE(run(s, "seja n \"\""));
  EXPECT_TRUE(run(s, "lista [l] item 0 z"));
  EXPECT_EQ(s.in().vars['Z' - 'A'].size(), rl::kMaxValueLength);
}

}  // namespace
