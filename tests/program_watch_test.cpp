#include "support/program_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>

#include "support/child.h"

namespace {

// A wait that gives up says what it saw: a program that stands still is still running, with how
// long it has stood still, never read as an exit it has not made; one that ended, its real
// status. Each child is a fork of this process that does nothing but what its case says.
TEST(ProgramWatch, AWaitThatGivesUpSaysWhatItSaw) {
  const struct {
    const char* name;
    std::function<void()> body;
    std::function<long()> presents;  // null: frames not counted
    const char* seen;                // a regular expression
  } cases[] = {
      {"stalled before its first frame",
       [] {
         for (;;) pause();
       },
       [] { return 0L; },
       "still running, no frame presented, [0-9]+ s since it last used processor time"},
      {"stalled after five frames",
       [] {
         for (;;) pause();
       },
       [] { return 5L; }, "still running, [0-9]+ s since its last frame \\(5 presented\\)"},
      {"stalled, its frames not counted",
       [] {
         for (;;) pause();
       },
       nullptr, "still running, [0-9]+ s since it last used processor time"},
      {"ended with status 3", [] { _exit(3); }, [] { return 0L; }, "exit 3"},
      {"ended with status 0", [] { _exit(0); }, [] { return 0L; }, "exit 0"},
      {"killed", [] { raise(SIGKILL); }, [] { return 0L; }, "signal 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild program;
    ASSERT_TRUE(program.Fork(c.body));
    CProgramWatch watch(program, c.presents, milliseconds(300));
    EXPECT_FALSE(watch.AwaitPresentsAtLeast(10));
    const std::string seen = watch.Seen();
    EXPECT_TRUE(std::regex_match(seen, std::regex(c.seen))) << seen;
  }
}

// Before its end a child's status is no status at all.
TEST(ProgramWatch, ARunningChildHasNoExitStatus) {
  CChild program;
  ASSERT_TRUE(program.Fork([] {
    for (;;) pause();
  }));
  EXPECT_FALSE(program.Wait(milliseconds(50)));
  EXPECT_EQ(program.Outcome(), "still running");
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.Wait(milliseconds(30000)));
  EXPECT_EQ(program.Outcome(), "signal 15");
}

}  // namespace
