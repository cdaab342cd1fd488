#include "support/on_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/display.h"
#include "support/program_watch.h"
#include "support/trace.h"

namespace {

// A display that does nothing but count how often it is stopped.
class CStopCounter : public CDisplay {
 public:
  explicit CStopCounter(int& count) : stops(count) {}
  bool Start() override { return true; }
  void Stop() override { ++stops; }
  bool Launch(CChild&, const std::vector<std::string>&, const std::vector<std::string>&) override {
    return true;
  }
  bool FindWindow(milliseconds) override { return true; }
  std::string Title() override { return ""; }
  int Width() override { return 0; }
  int Height() override { return 0; }
  std::vector<uint32_t> Grab() override { return {}; }
  void RequestClose() override {}

 private:
  int& stops;
};

CDisplayKind FakeKind(bool serverCanKillItsExit, bool countsPresents = false) {
  return {"Fake", nullptr, nullptr, false, countsPresents, false, false, serverCanKillItsExit,
          false,  "\n",    nullptr, {}};
}

// How one try ends: clean where `chance` is empty, else by that chance; with a failure of its
// own where `fails`.
struct TryEnd {
  const char* chance;
  bool fails;
};

class OnDisplayTries : public OnDisplay {
 protected:
  // Runs the fixture's tries in a fork of this process, where the verdict they record is the
  // fork's own, with CI=true or without CI: each try starts a program that hangs, and ends as
  // `ends` says for its number, the last entry for every try past them, its chance named with
  // the try's number. Returns what the fork saw: the tries, the display's stops, the tries that
  // found no program left of the one before, and the verdict.
  std::string Run(const std::vector<TryEnd>& ends, bool ci) {
    CChild fork;
    EXPECT_TRUE(fork.Fork([&] {
      if (ci) {
        setenv("CI", "true", 1);
      } else {
        unsetenv("CI");
      }
      const int before =
          ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
      const CDisplayKind kind = FakeKind(true);
      int stops = 0;
      int tries = 0;
      int fresh = 0;
      shownOn = &kind;
      display = std::make_unique<CStopCounter>(stops);
      TryWhileByChance([&](std::string& chance) {
        ++tries;
        if (program.pid == -1) ++fresh;
        ASSERT_TRUE(program.Fork([] {
          for (;;) pause();
        }));
        const TryEnd& end = ends[std::min<size_t>(tries, ends.size()) - 1];
        if (end.fails) ADD_FAILURE() << "the try's own failure";
        if (*end.chance != '\0')
          chance = std::string(end.chance) + " in try " + std::to_string(tries);
      });
      std::cout << "\nseen: " << tries << " tries, " << stops << " stops, " << fresh << " fresh; "
                << VerdictSince(before) << "\n";
      std::cout.flush();
      _exit(0);
    }));
    CProgramWatch forkWatch(fork);
    EXPECT_TRUE(forkWatch.AwaitEnd()) << forkWatch.Seen() << ": " << fork.output;
    const size_t seen = fork.output.rfind("\nseen: ");
    return seen == std::string::npos ? "nothing seen: " + fork.output
                                     : fork.output.substr(seen + 7, fork.output.size() - seen - 8);
  }

  // The current test's verdict from its result's part `first` on: passed, or the first failure
  // or skip there and its message, without the line end that newer googletests add to it.
  static std::string VerdictSince(int first) {
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = first; i < result.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result.GetTestPartResult(i);
      std::string message = part.message();
      while (!message.empty() && message.back() == '\n') message.pop_back();
      if (part.skipped()) return "skipped: " + message;
      if (part.failed()) return "failed: " + message;
    }
    return "passed";
  }
};

// A try that ends by chance is run again on a program and display of its own, and the first that
// does not ends the case with its verdict, a failure of its own among them; a chance in every try
// ends the case with the last, a failure under CI and a skip elsewhere.
TEST_F(OnDisplayTries, RunAgainOnlyWhileATryEndsByChance) {
  const std::string tries = std::to_string(kTries);
  const std::string last = "Fake: each of " + tries +
                           " tries ended by chance, not the program; the last: struck in try " +
                           tries;
  const struct {
    const char* name;
    std::vector<TryEnd> ends;
    bool ci;
    std::string seen;
  } cases[] = {
      {"a clean try", {{"", false}}, true, "1 tries, 0 stops, 1 fresh; passed"},
      {"a chance, then a clean try",
       {{"struck", false}, {"", false}},
       true,
       "2 tries, 1 stops, 2 fresh; passed"},
      {"a chance, then a failure",
       {{"struck", false}, {"", true}},
       true,
       "2 tries, 1 stops, 2 fresh; failed: Failed\nthe try's own failure"},
      {"a failure that names a chance",
       {{"struck", true}},
       true,
       "1 tries, 0 stops, 1 fresh; failed: Failed\nthe try's own failure"},
      {"a chance in every try, under CI",
       {{"struck", false}},
       true,
       tries + " tries, " + tries + " stops, " + tries + " fresh; failed: Failed\n" + last},
      {"a chance in every try, elsewhere",
       {{"struck", false}},
       false,
       tries + " tries, " + tries + " stops, " + tries + " fresh; skipped: " + last},
  };
  // Named in the failure, not traced, since a trace would enter the messages the fork reads.
  for (const auto& c : cases) EXPECT_EQ(Run(c.ends, c.ci), c.seen) << c.name;
}

// Only a kind whose server can kill the program's exit, and only by SIGKILL, sees that chance.
TEST_F(OnDisplayTries, SeeTheServersKillOfAnExitOnlyInSignalNine) {
  const struct {
    const char* name;
    bool serverCanKillItsExit;
    std::function<void()> end;
    const char* chance;
  } cases[] = {
      {"killed", true, [] { raise(SIGKILL); }, "its server killed the process as it exited"},
      {"terminated", true, [] { raise(SIGTERM); }, ""},
      {"exited with 0", true, [] { _exit(0); }, ""},
      {"killed, on a kind whose server cannot", false, [] { raise(SIGKILL); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CDisplayKind kind = FakeKind(c.serverCanKillItsExit);
    shownOn = &kind;
    program = CChild();
    ASSERT_TRUE(program.Fork(c.end));
    ASSERT_TRUE(CProgramWatch(program).AwaitEnd());
    EXPECT_EQ(ServerKilledItsExit(), c.chance);
  }
}

// A display whose program is paused as soon as asked, with `counted` presents counted and its
// window showing the first `shown` segments of the trace.
class CPausedInTrace : public CDisplay {
 public:
  CPausedInTrace(long presents, int shown) : counted(presents), picture(TracePicture(shown)) {}
  bool Start() override { return true; }
  void Stop() override {}
  bool Launch(CChild&, const std::vector<std::string>&, const std::vector<std::string>&) override {
    return true;
  }
  bool FindWindow(milliseconds) override { return true; }
  std::string Title() override { return ""; }
  int Width() override { return kScreenWidth; }
  int Height() override { return kScreenHeight; }
  std::vector<uint32_t> Grab() override { return picture; }
  void RequestClose() override {}
  long Presents() override { return counted; }
  bool Pause(CChild&) override { return true; }
  bool Resume(CChild&) override { return true; }

 private:
  long counted;
  std::vector<uint32_t> picture;
};

class OnDisplayCatch : public OnDisplay {};

// Caught in its trace, the program's window shows the segments of the presents counted, or one
// more where the pause fell between a present and the count that follows it. Caught only once
// the trace is over, the try is lost by chance, with no failure, and none of it is taken.
TEST_F(OnDisplayCatch, PauseMidTraceTakesTheSegmentsShownOrLosesATryCaughtAfterTheTrace) {
  const struct {
    const char* name;
    long counted;
    int shown;
    int caught;
    const char* chance;
  } cases[] = {
      {"as counted", 11, 11, 11, ""},
      {"a present not yet counted", 11, 12, 12, ""},
      {"after the trace", kTraceSegments, kTraceSegments, 0,
       "the trace was over before it could be caught: 360 presents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CDisplayKind kind = FakeKind(false, true);
    shownOn = &kind;
    display = std::make_unique<CPausedInTrace>(c.counted, c.shown);
    program = CChild();
    ASSERT_TRUE(program.Fork([] {
      for (;;) pause();
    }));
    const auto presents = [this] { return display->Presents(); };
    watch = std::make_unique<CProgramWatch>(program, presents, milliseconds(30000));
    std::string chance;
    EXPECT_EQ(PauseMidTrace(chance), c.caught);
    EXPECT_EQ(chance, c.chance);
  }
}

}  // namespace
