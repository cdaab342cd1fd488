#include "support/child.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "support/program_watch.h"
#include "support/wait.h"

namespace {

// The name of the program that the child runs now: its fork's until it has exec'd.
std::string ProgramName(const CChild& child) {
  std::ifstream file("/proc/" + std::to_string(child.pid) + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

using Disposition = struct sigaction;

// What this process passes on to its children: `signal` ignored, or blocked, until it ends.
class CInherited {
 public:
  CInherited(int signal, bool blocked) : which(signal) {
    sigemptyset(&set);
    sigaddset(&set, signal);
    if (blocked) {
      sigprocmask(SIG_BLOCK, &set, &mask);
    } else {
      sigprocmask(SIG_SETMASK, nullptr, &mask);
      Disposition ignore{};
      ignore.sa_handler = SIG_IGN;
      sigaction(signal, &ignore, &disposition);
    }
    wasIgnored = !blocked;
  }
  CInherited(const CInherited&) = delete;
  CInherited& operator=(const CInherited&) = delete;
  ~CInherited() {
    if (wasIgnored) sigaction(which, &disposition, nullptr);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
  }

 private:
  int which;
  bool wasIgnored = false;
  sigset_t set{};
  sigset_t mask{};
  Disposition disposition{};
};

// A test run as a background job of a script ignores SIGINT and SIGQUIT; a started program must
// still be ended by them, as by any signal this process happens to block.
TEST(Child, StartsWithEverySignalAtItsDefault) {
  const struct {
    const char* name;
    int signal;
    bool blocked;
  } cases[] = {
      {"SIGINT ignored here", SIGINT, false},
      {"SIGQUIT ignored here", SIGQUIT, false},
      {"SIGTERM blocked here", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild child;
    {
      const CInherited inherited(c.signal, c.blocked);
      ASSERT_TRUE(child.Start({"/bin/sleep", "600"}, {}));
    }
    // The signal is sent once the program is running sleep itself, not the fork before it.
    CProgramWatch watch(child);
    ASSERT_TRUE(watch.Await([&] { return ProgramName(child) == "sleep"; })) << watch.Seen();
    child.Signal(c.signal);
    watch.AwaitEnd();
    EXPECT_EQ(child.Outcome(), "signal " + std::to_string(c.signal));
  }
}

// A child never started is not running, and looking at it leaves every other child of the test
// alone: its status is not taken from an ended child beside it, which would then seem to run on.
TEST(Child, ANeverStartedChildTakesNoOtherChildsStatus) {
  CChild ended;
  ASSERT_TRUE(ended.Start({"/bin/true"}, {}));
  // Not reaped yet, it has ended only as a zombie. Awaited by its id alone: a watch on it would
  // reap it as it looked whether it still ran, and leave the case nothing to show.
  const auto zombie = [&] { return HasEnded(ended.pid); };
  ASSERT_TRUE(PollUntilOrNoProgressFor(kStillCeiling, zombie)) << "never ended";
  CChild never;
  EXPECT_FALSE(never.Running());
  EXPECT_EQ(never.Outcome(), "never started");
  ASSERT_TRUE(CProgramWatch(ended).AwaitEnd()) << ended.Outcome();
  EXPECT_EQ(ended.Outcome(), "exit 0");
}

}  // namespace
