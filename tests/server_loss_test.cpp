#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/display.h"
#include "support/each_kind.h"
#include "support/on_display.h"
#include "support/program_watch.h"
#include "support/trace.h"
#include "support/xlib_exit.h"
#include "support/xserver.h"

namespace {

enum class Moment : uint8_t { kDuringTrace, kDuringWait };

struct ServerLoss {
  CDisplayKind kind;
  Moment when;
};

void PrintTo(const ServerLoss& loss, std::ostream* out) { *out << loss.kind.name; }

class LostServer : public OnDisplay, public ::testing::WithParamInterface<ServerLoss> {
 protected:
  // One try of the case, from the start. Where the program is still running after the wait
  // gave up, with a thread inside Xlib's exit on a kind whose exit can hang there, sets `chance`
  // to that hang and records nothing: the hang is not the program's.
  void Try(std::string& chance);
};

void LostServer::Try(std::string& chance) {
  const ServerLoss& loss = GetParam();
  Open(loss.kind);
  if (IsSkipped() || HasFatalFailure()) return;
  if (loss.when == Moment::kDuringTrace) {
    const int caught = PauseMidTrace(chance);
    if (!chance.empty()) return;
    ASSERT_GT(caught, 0);
    ASSERT_TRUE(display->KillServer());
    display->Resume(program);
  } else {
    ASSERT_EQ(AwaitFinishedTrace(), "");
    ASSERT_TRUE(display->KillServer());
  }
  if (!AwaitEnd()) {
    const std::string inXlibExit = loss.kind.exitCanHangInXlib ? ThreadInXlibExit(program.pid) : "";
    if (inXlibExit.empty()) {
      FAIL() << "after its server died: " << Seen()
             << (loss.kind.exitCanHangInXlib ? "; no thread is inside Xlib's exit" : "");
    }
    chance = "hung in Xlib's exit in " + inXlibExit;
    return;
  }
  const std::string status = program.Outcome();
  const std::vector<std::string>& endings = loss.kind.endingsAfterServerLoss;
  EXPECT_NE(std::find(endings.begin(), endings.end(), status), endings.end())
      << "ended with " << status;
  EXPECT_EQ(program.output, "");
  if (status == "exit 0") {
    EXPECT_GT(display->Presents(), kTraceSegments) << "the trace was cut short";
  }
}

// The display server killed under the program, as a crash would: the program must not hang,
// and prints nothing of its own, since no call into SDL2 reports a failure. On X11, and under
// Wine on its X server, Xlib ends the process with status 1 and its own message on stderr. Under
// Wine that exit is called in each of Wine's threads whose connection broke, and two at once can
// deadlock, on no stack of the program's code: such a try is noted, ended with its display and
// tried again, and only a hang there in every try ends the case, a failure under CI. Where
// SDL2 reports a lost Wayland compositor as a quit request, the program ends with status 0, as
// after a close, and a loss during the trace ends it only once the trace is drawn.
TEST_P(LostServer, EndsTheProgramWithoutAHang) {
  TryWhileByChance([this](std::string& chance) { Try(chance); });
}

// Where the kind's server can go away alone; one that names no ending after the loss has none to
// accept, and fails.
std::vector<ServerLoss> ServerLosses(const CDisplayKind& kind) {
  if (!kind.killsServer) return {};
  return {{kind, Moment::kDuringTrace}, {kind, Moment::kDuringWait}};
}

std::string MomentName(const ::testing::TestParamInfo<ServerLoss>& param) {
  return param.param.when == Moment::kDuringTrace ? "DuringTrace" : "DuringWait";
}

OVALITH_INSTANTIATE_FOR_EACH_KIND(LostServer, ServerLosses, MomentName);

// A process that hangs in its exit handlers is seen inside Xlib's exit only when Xlib's I/O
// error handler called that exit: each child opens the test's Xvfb, registers an exit handler
// that says so and never returns, and calls exit itself or waits for an event until the server
// is killed.
struct HungExit {
  const char* name;
  bool throughXlib;
};

void PrintTo(const HungExit& hang, std::ostream* out) { *out << hang.name; }

class HangInExit : public ::testing::TestWithParam<HungExit> {};

TEST_P(HangInExit, IsSeenInsideXlibOnlyWhenXlibCalledExit) {
  RequireKind(XvfbKind());
  if (IsSkipped() || HasFatalFailure()) return;
  CXServer server;
  ASSERT_TRUE(server.Start());
  const std::string name = server.DisplayName();
  const bool throughXlib = GetParam().throughXlib;
  CChild child;
  ASSERT_TRUE(child.Fork([&] {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) return;
    // A child that cannot tell the test where it is ends at once: the wait for its word then
    // fails on its end, with what it did print.
    std::atexit([] {
      if (write(STDOUT_FILENO, "exiting\n", 8) != 8) _exit(2);
      for (;;) pause();
    });
    if (!throughXlib) std::exit(1);
    dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
    if (write(STDOUT_FILENO, "open\n", 5) != 5) _exit(2);
    XEvent event;
    XNextEvent(display, &event);
  }));
  CProgramWatch watch(child);
  const auto awaitOutput = [&](const std::string& line) {
    const auto printed = [&] { return child.output.find(line) != std::string::npos; };
    watch.Await(printed);
    return printed();
  };
  if (throughXlib) {
    ASSERT_TRUE(awaitOutput("open\n")) << child.output;
    server.Kill();
  }
  ASSERT_TRUE(awaitOutput("exiting\n")) << child.output;
  // The stack is read where the thread sleeps in a call, as a hung one does; the handler has
  // said "exiting" a moment before it sleeps in pause().
  const auto asleep = [&] {
    std::ifstream call("/proc/" + std::to_string(child.pid) + "/syscall");
    std::string number;
    return call >> number && number != "running";
  };
  ASSERT_TRUE(watch.Await(asleep)) << "never asleep in its exit: " << watch.Seen();
  EXPECT_EQ(!ThreadInXlibExit(child.pid).empty(), throughXlib);
}

INSTANTIATE_TEST_SUITE_P(Xvfb, HangInExit,
                         ::testing::Values(HungExit{"AfterXlibsIOError", true},
                                           HungExit{"AfterItsOwnExit", false}),
                         [](const ::testing::TestParamInfo<HungExit>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
