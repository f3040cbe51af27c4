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
  s.run({"lista [m] cria", "repete r 1000000", "lista [m] adiciona \"item\"", "fim repete",
         "lista [m] tamanho t", "termina mudo"});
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
  ASSERT_TRUE(run(s, "copia w a 1 2097152"));  // 2 MiB, to pass what is left below
  // With the 2 MiB: fifteen values of 64 MiB and one of 61 MiB, 1 MiB short of 1 GiB.
  for (const char* c : {"seja b a", "seja c a", "seja d a", "seja e a", "seja f a", "seja g a", "seja h a",
                        "seja i a", "seja j a", "seja k a", "seja l a", "seja m a", "seja n a", "seja o a",
                        "copia p a 1 63963136"})
    ASSERT_TRUE(run(s, c)) << c;
  EXPECT_TRUE(run(s, "seja q \"curto\""));  // short values are always taken
  s.in().vars['Z' - 'A'] = "x";
  ASSERT_TRUE(run(s, "lista [l] cria"));
  for (const char* c : {"seja z w", "concatena z w", "copia z w 1 2097152", "substitui z \"x\" w",
                        "lista [l] adiciona w"}) {
    EXPECT_FALSE(run(s, c)) << c;
    EXPECT_EQ(s.in().vars['Z' - 'A'], "x") << c;
  }
  EXPECT_EQ(s.in().lists.held_bytes, 0u);
  ASSERT_TRUE(run(s, "seja p \"\""));  // 61 MiB given back: the item fits, then a copy of it
  EXPECT_TRUE(run(s, "lista [l] adiciona w"));
  EXPECT_TRUE(run(s, "lista [l] item 0 z"));
  EXPECT_EQ(s.in().vars['Z' - 'A'].size(), 2097152u);
}

}  // namespace
