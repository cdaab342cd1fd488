#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/display.h"
#include "support/on_display.h"
#include "support/trace.h"

namespace {

enum class Moment : uint8_t { kDuringTrace, kDuringWait };

struct ServerLoss {
  CDisplayKind kind;
  Moment when;
  std::vector<std::string> statuses;  // how the program may end, as CChild::Outcome reads it
};

void PrintTo(const ServerLoss& loss, std::ostream* out) { *out << loss.kind.name; }

class LostServer : public OnDisplay, public ::testing::WithParamInterface<ServerLoss> {};

// The display server killed under the program, as a crash would: the program must not hang,
// and prints nothing of its own, since no call into SDL2 reports a failure. On X11, and under
// Wine on its X server, Xlib ends the process with status 1 and its own message on stderr. Where
// SDL2 reports a lost Wayland compositor as a quit request, the program ends with status 0, as
// after a close, and a loss during the trace ends it only once the trace is drawn.
TEST_P(LostServer, EndsTheProgramWithoutAHang) {
  const ServerLoss& loss = GetParam();
  Open(loss.kind);
  if (IsSkipped() || HasFatalFailure()) return;
  if (loss.when == Moment::kDuringTrace) {
    ASSERT_GT(PauseMidTrace(), 0);
    ASSERT_TRUE(display->KillServer());
    display->Resume(program);
  } else {
    ASSERT_EQ(AwaitFinishedTrace(), "");
    ASSERT_TRUE(display->KillServer());
  }
  ASSERT_TRUE(AwaitEnd()) << "after its server died: " << Seen();
  const std::string status = program.Outcome();
  EXPECT_NE(std::find(loss.statuses.begin(), loss.statuses.end(), status), loss.statuses.end())
      << "ended with " << status;
  EXPECT_EQ(program.output, "");
  if (status == "exit 0") {
    EXPECT_GT(display->Presents(), kTraceSegments) << "the trace was cut short";
  }
}

// SDL2 2.26 reads a lost Wayland connection as a quit request. With SDL2 2.32 and with
// sdl2-compat over SDL3, and the Mesa that comes with them (Debian 13 and unstable), the process
// either reads it so too or dies of SIGSEGV in the first frame after, inside the libraries, run
// by run: the program's own code has no part in it, and so no line of its own. In the sanitizer
// build AddressSanitizer reports that SIGSEGV on stderr and exits with status 1 instead.
std::vector<std::string> AfterLostCompositor() {
  SDL_version version;
  SDL_GetVersion(&version);
  if (SDL_VERSIONNUM(version.major, version.minor, version.patch) < SDL_VERSIONNUM(2, 28, 0)) {
    return {"exit 0"};
  }
#ifdef OVALITH_SANITIZE
  return {"exit 0", "exit 1"};
#else
  return {"exit 0", "signal 11"};
#endif
}

// How the program ends on each kind whose server can go away alone, for each kind the suite has;
// a kind that can lose its server but is missing here has no ending to accept, and fails.
std::vector<ServerLoss> ServerLosses() {
  const struct {
    const char* kind;
    std::vector<std::string> statuses;
  } endings[] = {{"Xvfb", {"exit 1"}},
                 {"Sway", AfterLostCompositor()},
                 {"Wine", {"exit 1"}},
                 {"Arm64", {"exit 1"}}};
  std::vector<ServerLoss> losses;
  for (const CDisplayKind& kind : DisplayKinds()) {
    if (!kind.killsServer) continue;
    std::vector<std::string> statuses;
    for (const auto& ending : endings) {
      if (std::string(kind.name) == ending.kind) statuses = ending.statuses;
    }
    for (Moment when : {Moment::kDuringTrace, Moment::kDuringWait}) {
      losses.push_back({kind, when, statuses});
    }
  }
  return losses;
}

INSTANTIATE_TEST_SUITE_P(Each, LostServer, ::testing::ValuesIn(ServerLosses()),
                         [](const ::testing::TestParamInfo<ServerLoss>& param) {
                           return std::string(param.param.kind.name) +
                                  (param.param.when == Moment::kDuringTrace ? "DuringTrace"
                                                                            : "DuringWait");
                         });

}  // namespace
