#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/program_log.h"
#include "support/program_watch.h"
#include "support/sdl_interposer.h"
#include "support/temp_dir.h"
#include "support/trace.h"

namespace {

// Starts the program as every test starts it (ProgramEnvironment), its presents counted in
// `dir`, with `variables` in place of a display.
bool StartIn(CChild& program, const CTempDir& dir, const std::vector<std::string>& argv,
             const std::vector<std::string>& variables,
             const std::vector<std::string>& extra = {}) {
  return program.Start(
      argv, ProgramEnvironment(variables, OVALITH_INTERPOSER, dir.File("presents"), extra));
}

// Start-up failures that SDL2 itself reports in the same words on every version it comes in.
TEST(Program, StartFailuresPrintTheFailingCallAndExitWithOne) {
  const struct {
    const char* name;
    std::vector<std::string> env;
    const char* line;
  } cases[] = {
      {"unknown video driver",
       {"SDL_VIDEODRIVER=bogus"},
       "Error in CSDL::Init : bogus not available\n"},
      {"X11 on a display that does not exist",
       {"SDL_VIDEODRIVER=x11", "DISPLAY=:65000"},
       "Error in CSDL::Init : x11 not available\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    CChild program;
    ASSERT_TRUE(StartIn(program, dir, {OVALITH_EXE}, c.env));
    CProgramWatch watch(program);
    ASSERT_TRUE(watch.AwaitEnd()) << "no exit: " << watch.Seen();
    EXPECT_EQ(program.Outcome(), "exit 1");
    EXPECT_EQ(program.output, c.line);
  }
}

// True when this SDL gives out a renderer for an accelerated-only request on the dummy video
// driver, which has no accelerated renderer: SDL3 underneath treats the request as a wish.
bool AcceleratedRequestIsAWish() {
  CChild probe;
  probe.Fork([] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("SDL_RENDER_DRIVER");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(2);
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 48, 0);
    _exit(window != nullptr && SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) != nullptr
              ? 0
              : 1);
  });
  return CProgramWatch(probe).AwaitEnd() && probe.Outcome() == "exit 0";
}

// Only sdl2-compat, whose versions start at 2.32.50, may take the request as a wish: from SDL2
// itself that would be a change to be looked at, not a skip.
TEST(Program, NoAcceleratedRendererIsAStartFailure) {
  if (AcceleratedRequestIsAWish()) {
    SDL_version version;
    SDL_GetVersion(&version);
    const std::string named = "SDL " + std::to_string(version.major) + "." +
                              std::to_string(version.minor) + "." + std::to_string(version.patch);
    ASSERT_GE(SDL_VERSIONNUM(version.major, version.minor, version.patch),
              SDL_VERSIONNUM(2, 32, 50))
        << named << ", no sdl2-compat, gave a renderer for an accelerated-only request";
    GTEST_SKIP() << named
                 << " creates a software renderer for an accelerated-only request, so no "
                    "renderer failure can be provoked this way here";
  }
  CTempDir dir;
  CChild program;
  ASSERT_TRUE(StartIn(program, dir, {OVALITH_EXE}, {"SDL_VIDEODRIVER=dummy"}));
  CProgramWatch watch(program);
  ASSERT_TRUE(watch.AwaitEnd()) << "no exit: " << watch.Seen();
  EXPECT_EQ(program.Outcome(), "exit 1");
  EXPECT_EQ(program.output,
            "Error in CSDL::CreateRenderer : Couldn't find matching render driver\n");
}

// The program headless, on SDL2's dummy video driver and software renderer, with the interposer
// logging its calls into `dir` too.
bool StartLogged(CChild& program, const CTempDir& dir, const std::vector<std::string>& argv,
                 const std::vector<std::string>& extra = {}) {
  return StartIn(program, dir, argv,
                 {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                  std::string(kCallsVariable) + "=" + dir.File("calls")},
                 extra);
}

struct Injection {
  const char* name;
  const char* failing;   // "<SDL function>@<call>"
  const char* call;      // the facade's name for it; null: the call never comes, and the program
                         // runs to a clean close
  const char* lastCall;  // the log's last line: the failing call, nothing released after it
};

void PrintTo(const Injection& injection, std::ostream* out) { *out << injection.name; }

class InjectedFailure : public ::testing::TestWithParam<Injection> {};

// The real program with one SDL2 call failing on purpose, by a library preloaded ahead of SDL2:
// the line names the call and quotes SDL2's error text, nothing else is printed, and nothing is
// released on the way out.
TEST_P(InjectedFailure, EndsTheProgramWithTheLineAndStatusOne) {
  const Injection& injection = GetParam();
  CTempDir dir;
  CChild program;
  ASSERT_TRUE(StartLogged(program, dir, {OVALITH_EXE},
                          {std::string(kFailVariable) + "=" + injection.failing}));
  CProgramWatch watch = WatchPresentsIn(program, dir.File("presents"));
  if (injection.call == nullptr) {
    ASSERT_TRUE(watch.AwaitPresentsAtLeast(1))
        << "never presented: " << watch.Seen() << ", stdout: " << program.output;
    program.Signal(SIGTERM);
  }
  ASSERT_TRUE(watch.AwaitEnd()) << "no exit: " << watch.Seen();
  EXPECT_EQ(program.Outcome(), injection.call == nullptr ? "exit 0" : "exit 1");
  EXPECT_EQ(program.output, injection.call == nullptr ? "" : InjectedFailureLine(injection.call));
  const std::vector<std::string> calls = ReadLines(dir.File("calls"));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), injection.lastCall);
}

constexpr const char* kUpload = "SDL_UpdateTexture(texture1, null, buffer1, 2560)";
constexpr const char* kCopy = "SDL_RenderCopy(renderer1, texture1, null, null)";

// The trace presents 360 frames, so present 180 falls in it and present 400 in the wait loop.
INSTANTIATE_TEST_SUITE_P(
    Each, InjectedFailure,
    ::testing::Values(
        Injection{"InitAtStart", "SDL_Init@1", "Init", "SDL_Init(0x21) -> failed on purpose"},
        Injection{"CreateWindowAtStart", "SDL_CreateWindow@1", "CreateWindow",
                  "SDL_CreateWindow(\"Ovalith\", 0x1fff0000, 0x1fff0000, 640, 480, 0x4) -> failed "
                  "on purpose"},
        Injection{"CreateRendererAtStart", "SDL_CreateRenderer@1", "CreateRenderer",
                  "SDL_CreateRenderer(window1, -1, 0x2) -> failed on purpose"},
        Injection{"CreateTextureAtStart", "SDL_CreateTexture@1", "CreateTexture",
                  "SDL_CreateTexture(renderer1, 0x16362004, 0, 640, 480) -> failed on purpose"},
        Injection{"UpdateTextureAtTheFirstFrame", "SDL_UpdateTexture@1", "UpdateTexture",
                  "SDL_UpdateTexture(texture1, null, buffer1, 2560) -> failed on purpose"},
        Injection{"UpdateTextureMidTrace", "SDL_UpdateTexture@180", "UpdateTexture",
                  "SDL_UpdateTexture(texture1, null, buffer1, 2560) -> failed on purpose"},
        Injection{"UpdateTextureInTheWaitLoop", "SDL_UpdateTexture@400", "UpdateTexture",
                  "SDL_UpdateTexture(texture1, null, buffer1, 2560) -> failed on purpose"},
        Injection{"RenderCopyAtTheFirstFrame", "SDL_RenderCopy@1", "RenderCopy",
                  "SDL_RenderCopy(renderer1, texture1, null, null) -> failed on purpose"},
        Injection{"RenderCopyMidTrace", "SDL_RenderCopy@180", "RenderCopy",
                  "SDL_RenderCopy(renderer1, texture1, null, null) -> failed on purpose"},
        Injection{"RenderCopyInTheWaitLoop", "SDL_RenderCopy@400", "RenderCopy",
                  "SDL_RenderCopy(renderer1, texture1, null, null) -> failed on purpose"},
        // Only a screen without a buffer clears through the renderer, and the program clears
        // its buffer: these two checked calls are never made.
        Injection{"SetRenderDrawColorIsNeverCalled", "SDL_SetRenderDrawColor@1", nullptr,
                  "SDL_Quit()"},
        Injection{"RenderClearIsNeverCalled", "SDL_RenderClear@1", nullptr, "SDL_Quit()"}),
    [](const ::testing::TestParamInfo<Injection>& param) { return param.param.name; });

// What the program asks of SDL2, call by call, with what its frame buffer holds at each upload
// worked out from the committed trace: the set-up; each of the trace's 360 frames; then frames
// of the wait loop, each ending in one event read, until the first quit request; then the
// release, in order.
const std::vector<std::string> kSetUp = {
    "SDL_Init(0x21)",
    "SDL_CreateWindow(\"Ovalith\", 0x1fff0000, 0x1fff0000, 640, 480, 0x4) -> window1",
    "SDL_CreateRenderer(window1, -1, 0x2) -> renderer1",
    "SDL_CreateTexture(renderer1, 0x16362004, 0, 640, 480) -> texture1",
    "new[](1228800) -> buffer1",
};
const std::vector<std::string> kRelease = {
    "delete[](buffer1)",
    "SDL_DestroyTexture(texture1)",
    "SDL_DestroyRenderer(renderer1)",
    "SDL_DestroyWindow(window1)",
    "SDL_Quit()",
};
constexpr const char* kQuitRead = "SDL_PollEvent(event) -> 1 type 0x100";

// A frame of the trace ends in SDL2's event processing, which reads no event; one of the wait
// loop goes on to read one instead, and SDL_PollEvent does that processing itself.
std::vector<std::string> Frame(int segments, bool inTrace) {
  std::vector<std::string> calls = {
      std::string(kUpload) + " " + UploadDigest(TracePicture(segments)), kCopy,
      "SDL_RenderPresent(renderer1)", "SDL_Delay(20)"};
  if (inTrace) calls.emplace_back("SDL_PumpEvents()");
  return calls;
}

// Empty when `log` is the sequence above; otherwise the first call that differs.
std::string DescribeCallLogDifference(const std::vector<std::string>& log) {
  size_t at = 0;
  std::string difference;
  const auto expect = [&](const std::string& line, const std::string& where) {
    if (!difference.empty()) return;
    if (at >= log.size()) {
      difference = "the log ends before call " + std::to_string(at + 1) + " (" + where +
                   "), which should be: " + line;
    } else if (log[at] != line) {
      difference = "call " + std::to_string(at + 1) + " (" + where + ") is: " + log[at] +
                   "\n                          it should be: " + line;
    }
    ++at;
  };
  for (const std::string& line : kSetUp) expect(line, "set-up");
  for (int k = 1; k <= kTraceSegments; ++k) {
    for (const std::string& line : Frame(k, true)) expect(line, "frame " + std::to_string(k));
  }
  for (int frame = kTraceSegments + 1; difference.empty(); ++frame) {
    const std::string where = "frame " + std::to_string(frame) + ", in the wait loop";
    for (const std::string& line : Frame(kTraceSegments, false)) expect(line, where);
    if (!difference.empty()) break;
    if (at >= log.size()) return "the log ends in " + where + " before its event is read";
    const std::string& poll = log[at++];
    if (poll == kQuitRead) break;
    if (poll != "SDL_PollEvent(event) -> 0" &&
        poll.rfind("SDL_PollEvent(event) -> 1 type ", 0) != 0) {
      std::string wrong = "call " + std::to_string(at);
      wrong.append(" (").append(where).append(") is: ").append(poll);
      wrong.append("\n                          it should read one event");
      return wrong;
    }
  }
  for (const std::string& line : kRelease) expect(line, "release");
  if (difference.empty() && at != log.size()) {
    difference = "calls after the release, the first: " + log[at];
  }
  return difference;
}

enum class QuitMoment : uint8_t { kDuringTrace, kInTheWait };

void PrintTo(QuitMoment when, std::ostream* out) {
  *out << (when == QuitMoment::kDuringTrace ? "DuringTheTrace" : "InTheWait");
}

class CallLog : public ::testing::TestWithParam<QuitMoment> {};

// A quit request made while the program is paused in its trace changes nothing of the trace: it
// is read by the wait loop, one frame after the trace at the earliest.
TEST_P(CallLog, IsTheSetUpEachFrameAndTheReleaseInTheirOrder) {
  CTempDir dir;
  CChild program;
  ASSERT_TRUE(StartLogged(program, dir, {OVALITH_EXE}));
  CProgramWatch watch = WatchPresentsIn(program, dir.File("presents"));
  if (GetParam() == QuitMoment::kDuringTrace) {
    ASSERT_TRUE(watch.AwaitPresentsAtLeast(1)) << "never presented: " << watch.Seen();
    ASSERT_TRUE(program.Pause());
    ASSERT_LT(watch.Presents(), kTraceSegments) << "past the trace already";
    program.Signal(SIGTERM);
    program.Resume();
    ASSERT_TRUE(watch.AwaitPresentsAtLeast(kTraceSegments + 1))
        << "the trace was cut short: " << watch.Seen();
  } else {
    ASSERT_TRUE(watch.AwaitPresentsAtLeast(kTraceSegments + 1))
        << "never in the wait loop: " << watch.Seen();
    program.Signal(SIGTERM);
  }
  ASSERT_TRUE(watch.AwaitEnd()) << "no exit after SIGTERM: " << watch.Seen();
  EXPECT_EQ(program.Outcome(), "exit 0");
  EXPECT_EQ(program.output, "");
  EXPECT_EQ(DescribeCallLogDifference(ReadLines(dir.File("calls"))), "");
}

INSTANTIATE_TEST_SUITE_P(Each, CallLog,
                         ::testing::Values(QuitMoment::kDuringTrace, QuitMoment::kInTheWait),
                         [](const ::testing::TestParamInfo<QuitMoment>& param) {
                           return param.param == QuitMoment::kDuringTrace ? "QuitDuringTheTrace"
                                                                          : "QuitInTheWait";
                         });

struct CommandLine {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const CommandLine& line, std::ostream* out) { *out << line.name; }

class AnyCommandLine : public ::testing::TestWithParam<CommandLine> {};

// Headless, whatever the arguments: the whole trace, then a clean exit on SIGTERM with nothing
// on stdout.
TEST_P(AnyCommandLine, RunsTheTraceAndEndsCleanlyOnTerminate) {
  std::vector<std::string> argv = {OVALITH_EXE};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  CTempDir dir;
  CChild program;
  ASSERT_TRUE(StartLogged(program, dir, argv));
  CProgramWatch watch = WatchPresentsIn(program, dir.File("presents"));
  ASSERT_TRUE(watch.AwaitPresentsAtLeast(1))
      << "never presented: " << watch.Seen() << ", stdout: " << program.output;
  program.Signal(SIGTERM);
  ASSERT_TRUE(watch.AwaitPresentsAtLeast(kTraceSegments + 1))
      << "the trace was cut short: " << watch.Seen();
  ASSERT_TRUE(watch.AwaitEnd()) << "no exit after SIGTERM: " << watch.Seen();
  EXPECT_EQ(program.Outcome(), "exit 0");
  EXPECT_EQ(program.output, "");
}

std::vector<std::string> ManyArguments() {
  std::vector<std::string> arguments;
  arguments.reserve(2000);
  for (int i = 0; i < 2000; ++i) arguments.push_back("--arg" + std::to_string(i));
  return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Each, AnyCommandLine,
    ::testing::Values(CommandLine{"None", {}}, CommandLine{"Many", ManyArguments()},
                      CommandLine{"VeryLong", {std::string(100000, 'x'), std::string(1, '-')}},
                      CommandLine{"NotUtf8", {"\xff\xfe", "caf\xe9", "\xc3\x28", "-\x80-"}},
                      CommandLine{"LooksLikeOptions", {"--help", "-h", "%s%n", "--", ""}}),
    [](const ::testing::TestParamInfo<CommandLine>& param) { return param.param.name; });

#ifdef VALGRIND_EXE
// Memcheck from start to a close in the wait loop: no invalid access, no uninitialised value
// used, no leak. Memcheck catches every signal itself, so the presents the program counts show
// when it is past the trace and SDL2's own handler is in place.
TEST(Program, RunsCleanUnderMemcheck) {
  CTempDir dir;
  CChild program;
  ASSERT_TRUE(StartLogged(program, dir,
                          {VALGRIND_EXE, "--leak-check=full", "--error-exitcode=99", "--vgdb=no",
                           "--log-file=" + dir.File("memcheck.log"), OVALITH_EXE}));
  CProgramWatch watch = WatchPresentsIn(program, dir.File("presents"));
  ASSERT_TRUE(watch.AwaitPresentsAtLeast(kTraceSegments + 1))
      << "not in the wait loop: " << watch.Seen();
  program.Signal(SIGTERM);
  ASSERT_TRUE(watch.AwaitEnd()) << "no exit after SIGTERM: " << watch.Seen();
  std::ifstream file(dir.File("memcheck.log"));
  std::stringstream report;
  report << file.rdbuf();
  EXPECT_EQ(program.Outcome(), "exit 0") << report.str();
  EXPECT_NE(report.str().find("ERROR SUMMARY: 0 errors from 0 contexts"), std::string::npos)
      << report.str();
  EXPECT_EQ(program.output, "");
}
#endif

}  // namespace
