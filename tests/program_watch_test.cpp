#include "support/program_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <new>
#include <string>

#include "support/child.h"

namespace {

// `seen` with the seconds it counts, which depend on the machine's speed, as "N".
std::string WithSecondsAsN(std::string seen) {
  const size_t unit = seen.find(" s since");
  if (unit == std::string::npos) return seen;
  size_t start = unit;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(seen[start - 1])) != 0) --start;
  return start == unit ? seen : seen.replace(start, unit - start, "N");
}

// A wait that gives up says what it saw: a program that stands still is still running, with how
// long it has stood still, never read as an exit it has not made; one that ended, its real
// status. Each child is a fork of this process that does nothing but what its case says.
TEST(ProgramWatch, AWaitThatGivesUpSaysWhatItSaw) {
  const struct {
    const char* name;
    std::function<void()> body;
    std::function<long()> presents;  // null: frames not counted
    const char* seen;                // with its seconds as N
  } cases[] = {
      {"stalled before its first frame",
       [] {
         for (;;) pause();
       },
       [] { return 0L; },
       "still running, no frame presented, N s since it last used processor time"},
      {"stalled after five frames",
       [] {
         for (;;) pause();
       },
       [] { return 5L; }, "still running, N s since its last frame (5 presented)"},
      {"stalled, its frames not counted",
       [] {
         for (;;) pause();
       },
       nullptr, "still running, N s since it last used processor time"},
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
    EXPECT_EQ(WithSecondsAsN(watch.Seen()), c.seen);
  }
}

// A flag in memory shared with a forked child: the child sets it, this process reads it. The
// memory goes with the flag, however the case ends.
class CSharedFlag {
 public:
  CSharedFlag()
      : memory(mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE,
                    MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
    if (memory != MAP_FAILED) flag = new (memory) std::atomic<bool>(false);
  }
  ~CSharedFlag() {
    if (memory != MAP_FAILED) munmap(memory, sizeof(std::atomic<bool>));
  }
  CSharedFlag(const CSharedFlag&) = delete;
  CSharedFlag& operator=(const CSharedFlag&) = delete;

  bool Mapped() const { return flag != nullptr; }
  std::atomic<bool>& operator*() const { return *flag; }

 private:
  void* memory;
  std::atomic<bool>* flag = nullptr;
};

// The processor time `clock` has measured, in milliseconds.
long long UsedMilliseconds(clockid_t clock) {
  timespec used{};
  clock_gettime(clock, &used);
  return (used.tv_sec * 1000LL) + (used.tv_nsec / 1000000);
}

// Keeps a processor busy until `span` of wall-clock time has passed since the call: work that
// outlasts a wait's ceiling however loaded the machine, using processor time all along, as much
// as the machine gives. Counted in the child's own processor time instead, the same work took
// minutes on two cores shared with all of CI's runs.
void WorkFor(milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
  }
}

// Where frames are not counted, a wait whose every try pauses the program, looks, and lets it go
// on, as the catch in the trace does, follows the processor time it uses while let go on: a
// child that works longer than the ceiling before it shows anything is waited for, one that
// stands still is given up within the ceiling. The ceiling is long enough that on two cores
// loaded many times over the child is let run at all within it: under a second it was not,
// once.
TEST(ProgramWatch, AWaitThatPausesTheProgramFollowsWhatItUsesBetweenPauses) {
  constexpr milliseconds kStill(3000);
  const struct {
    const char* name;
    long long workMilliseconds;  // -1: never shows anything, standing still
    bool held;
  } cases[] = {
      {"works half again the ceiling, then shows it", 3 * kStill.count() / 2, true},
      {"stands still", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CSharedFlag shown;
    ASSERT_TRUE(shown.Mapped());
    CChild program;
    ASSERT_TRUE(program.Fork([&] {
      if (c.workMilliseconds >= 0) {
        WorkFor(milliseconds(c.workMilliseconds));
        *shown = true;
      }
      for (;;) pause();
    }));
    CProgramWatch watch(program, nullptr, kStill);
    const bool held = watch.Await(
        [&] {
          if (!program.Pause()) return false;
          if (*shown) return true;
          program.Resume();
          return false;
        },
        milliseconds(50));
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(WithSecondsAsN(watch.Seen()), "still running, N s since it last used processor time");
  }
}

// Where frames are not counted, a wait in the trace follows what the window shows of it: a
// window that shows more at each of the wait's looks is waited for past the ceiling, since its
// hundred looks take at least 500 ms; one that shows nothing new is given up within the
// ceiling, in at most 60 looks.
TEST(ProgramWatch, AWaitInTheTraceFollowsTheWindowWhereFramesAreNotCounted) {
  const struct {
    const char* name;
    bool showsMore;
    bool held;
  } cases[] = {
      {"shows more at each look", true, true},
      {"shows nothing new", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild program;
    ASSERT_TRUE(program.Fork([] {
      for (;;) pause();
    }));
    CProgramWatch watch(program, nullptr, milliseconds(300));
    long long looks = 0;
    const auto shownSoFar = [&] {
      ++looks;
      return c.showsMore ? looks : 0;
    };
    const auto hundredLooks = [&] { return looks >= 100; };
    EXPECT_EQ(watch.AwaitInTrace(360, hundredLooks, milliseconds(5), shownSoFar), c.held);
  }
}

// The processor time of a program counts that of the processes it started, as a browser's
// driver starts the browser, both while they run and once it has reaped them: a child that
// itself only waits shows the work of its own child. The work is counted in the grandchild's
// own processor time, so it is the same however fast the machine.
TEST(ProgramWatch, AProgramsProcessorTimeHoldsThatOfTheProcessesItStarted) {
  constexpr long long kWorkMilliseconds = 300;
  const struct {
    const char* name;
    bool reaped;
  } cases[] = {
      {"its child still running", false},
      {"its child ended and reaped", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CSharedFlag worked;
    ASSERT_TRUE(worked.Mapped());
    CChild program;
    ASSERT_TRUE(program.Fork([&] {
      CChild child;
      child.Fork([&] {
        while (UsedMilliseconds(CLOCK_PROCESS_CPUTIME_ID) < kWorkMilliseconds) {
        }
        if (c.reaped) _exit(0);
        *worked = true;
        for (;;) pause();
      });
      if (c.reaped) {
        CProgramWatch(child).AwaitEnd();
        *worked = true;
      }
      for (;;) pause();
    }));
    const auto hasWorked = [&] { return (*worked).load(); };
    ASSERT_TRUE(CProgramWatch(program).Await(hasWorked));
    // Four fifths of the work, for the ticks' rounding.
    EXPECT_GE(program.ProcessorTicks(), kWorkMilliseconds * 4 / 5 * sysconf(_SC_CLK_TCK) / 1000);
  }
}

// The one end-wait follows the processor time of a program that has presented no frame, whether
// its frames are counted or not: one that works past the ceiling before it ends is waited for,
// one that stands still is given up within the ceiling, and said to be still running.
TEST(ProgramWatch, AnEndWaitFollowsTheProcessorTimeOfAProgramWithoutFrames) {
  // On two cores shared with all of CI's runs, a busy child was seen to get about 3 % of one:
  // a ceiling of 2 s passed between two of its clock ticks.
  constexpr milliseconds kStill(5000);
  const struct {
    const char* name;
    std::function<long()> presents;  // null: frames not counted
    long long workMilliseconds;      // -1: stands still, never ending
    bool ended;
    const char* seen;  // with its seconds as N
  } cases[] = {
      {"works past the ceiling, then ends", nullptr, 3 * kStill.count() / 2, true, "exit 0"},
      {"works past the ceiling before its first frame, then ends", [] { return 0L; },
       3 * kStill.count() / 2, true, "exit 0"},
      {"stands still", nullptr, -1, false, "still running, N s since it last used processor time"},
      {"stands still before its first frame", [] { return 0L; }, -1, false,
       "still running, no frame presented, N s since it last used processor time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild program;
    ASSERT_TRUE(program.Fork([&] {
      if (c.workMilliseconds < 0) {
        for (;;) pause();
      }
      WorkFor(milliseconds(c.workMilliseconds));
      _exit(0);
    }));
    CProgramWatch watch(program, c.presents, kStill);
    EXPECT_EQ(watch.AwaitEnd(), c.ended);
    EXPECT_EQ(WithSecondsAsN(watch.Seen()), c.seen);
  }
}

// Where frames are not counted, a program that goes on running shows it by the processor time it
// uses: one that works on is seen to, one that stands still or ends is not.
TEST(ProgramWatch, AProgramThatRunsOnUsesMoreProcessorTime) {
  const struct {
    const char* name;
    std::function<void()> body;
    bool ranOn;
    const char* seen;  // with its seconds as N
  } cases[] = {
      // A loop with no side effect may be taken away: Clang removes it, and the child ends.
      {"works on",
       [] {
         for (volatile long spins = 0;; spins = spins + 1) {
         }
       },
       true, "still running, N s since it last used processor time"},
      {"stands still",
       [] {
         for (;;) pause();
       },
       false, "still running, N s since it last used processor time"},
      {"ends", [] { _exit(0); }, false, "exit 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild program;
    ASSERT_TRUE(program.Fork(c.body));
    CProgramWatch watch(program, nullptr, milliseconds(1000));
    EXPECT_EQ(watch.AwaitProcessorTicksMore(sysconf(_SC_CLK_TCK) / 10), c.ranOn);
    EXPECT_EQ(WithSecondsAsN(watch.Seen()), c.seen);
  }
}

// Before its end a child's status is no status at all.
TEST(ProgramWatch, ARunningChildHasNoExitStatus) {
  CChild program;
  ASSERT_TRUE(program.Fork([] {
    for (;;) pause();
  }));
  EXPECT_EQ(program.Outcome(), "still running");
  program.Signal(SIGTERM);
  CProgramWatch watch(program);
  ASSERT_TRUE(watch.AwaitEnd()) << watch.Seen();
  EXPECT_EQ(program.Outcome(), "signal 15");
}

}  // namespace
