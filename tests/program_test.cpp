#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/sdl_interposer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr milliseconds kTracePauses(360 * 20);

std::vector<std::string> HeadlessEnvironment(std::initializer_list<std::string> extra = {}) {
  std::vector<std::string> env =
      CleanEnvironment({"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"});
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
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
    std::vector<std::string> env = CleanEnvironment({});
    env.insert(env.end(), c.env.begin(), c.env.end());
    CChild program;
    ASSERT_TRUE(program.Start({OVALITH_EXE}, env));
    ASSERT_TRUE(program.Wait(milliseconds(30000))) << "no exit";
    EXPECT_EQ(DescribeStatus(program.status), "exit 1");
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
  return probe.Wait(milliseconds(30000)) && DescribeStatus(probe.status) == "exit 0";
}

TEST(Program, NoAcceleratedRendererIsAStartFailure) {
  if (AcceleratedRequestIsAWish()) {
    SDL_version version;
    SDL_GetVersion(&version);
    GTEST_SKIP() << "SDL " << int{version.major} << "." << int{version.minor} << "."
                 << int{version.patch}
                 << " creates a software renderer for an accelerated-only request, so no "
                    "renderer failure can be provoked this way here";
  }
  CChild program;
  ASSERT_TRUE(program.Start({OVALITH_EXE}, CleanEnvironment({"SDL_VIDEODRIVER=dummy"})));
  ASSERT_TRUE(program.Wait(milliseconds(30000))) << "no exit";
  EXPECT_EQ(DescribeStatus(program.status), "exit 1");
  EXPECT_EQ(program.output,
            "Error in CSDL::CreateRenderer : Couldn't find matching render driver\n");
}

struct Injection {
  const char* name;
  const char* failing;  // "<SDL function>@<call>"
  const char* call;     // the facade's name for it; null: the call never comes, and the program
                        // runs to a clean close
};

void PrintTo(const Injection& injection, std::ostream* out) { *out << injection.name; }

class InjectedFailure : public ::testing::TestWithParam<Injection> {};

// The real program with one SDL2 call failing on purpose, by a library preloaded ahead of SDL2:
// the line names the call and quotes SDL2's error text, and nothing else is printed.
TEST_P(InjectedFailure, EndsTheProgramWithTheLineAndStatusOne) {
  const Injection& injection = GetParam();
  CChild program;
  ASSERT_TRUE(program.Start(
      {OVALITH_EXE}, HeadlessEnvironment({std::string("LD_PRELOAD=") + OVALITH_INTERPOSER,
                                          std::string(kFailVariable) + "=" + injection.failing})));
  if (injection.call == nullptr) {
    ASSERT_TRUE(program.AwaitHandler(SIGTERM, milliseconds(60000)))
        << "never ready: " << DescribeStatus(program.status) << ", stdout: " << program.output;
    program.Signal(SIGTERM);
  }
  ASSERT_TRUE(program.Wait(milliseconds(90000))) << "no exit";
  EXPECT_EQ(DescribeStatus(program.status), injection.call == nullptr ? "exit 0" : "exit 1");
  EXPECT_EQ(program.output, injection.call == nullptr ? "" : InjectedFailureLine(injection.call));
}

// The trace presents 360 frames, so present 180 falls in it and present 400 in the wait loop.
INSTANTIATE_TEST_SUITE_P(
    Each, InjectedFailure,
    ::testing::Values(
        Injection{"InitAtStart", "SDL_Init@1", "Init"},
        Injection{"CreateWindowAtStart", "SDL_CreateWindow@1", "CreateWindow"},
        Injection{"CreateRendererAtStart", "SDL_CreateRenderer@1", "CreateRenderer"},
        Injection{"CreateTextureAtStart", "SDL_CreateTexture@1", "CreateTexture"},
        Injection{"UpdateTextureAtTheFirstFrame", "SDL_UpdateTexture@1", "UpdateTexture"},
        Injection{"UpdateTextureMidTrace", "SDL_UpdateTexture@180", "UpdateTexture"},
        Injection{"UpdateTextureInTheWaitLoop", "SDL_UpdateTexture@400", "UpdateTexture"},
        Injection{"RenderCopyAtTheFirstFrame", "SDL_RenderCopy@1", "RenderCopy"},
        Injection{"RenderCopyMidTrace", "SDL_RenderCopy@180", "RenderCopy"},
        Injection{"RenderCopyInTheWaitLoop", "SDL_RenderCopy@400", "RenderCopy"},
        // Only a screen without a buffer clears through the renderer, and the program clears
        // its buffer: these two checked calls are never made.
        Injection{"SetRenderDrawColorIsNeverCalled", "SDL_SetRenderDrawColor@1", nullptr},
        Injection{"RenderClearIsNeverCalled", "SDL_RenderClear@1", nullptr}),
    [](const ::testing::TestParamInfo<Injection>& param) { return param.param.name; });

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
  const auto started = Clock::now();
  CChild program;
  ASSERT_TRUE(program.Start(argv, HeadlessEnvironment()));
  ASSERT_TRUE(program.AwaitHandler(SIGTERM, milliseconds(60000)))
      << "never ready: " << DescribeStatus(program.status) << ", stdout: " << program.output;
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.Wait(milliseconds(120000))) << "no exit after SIGTERM";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
  EXPECT_GE(Clock::now() - started, kTracePauses) << "the trace was cut short";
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
// The number of frames a program started with OVALITH_PRESENTS=`path` has presented so far.
long PresentsSoFar(const std::string& path) {
  std::ifstream file(path);
  long presents = 0;
  file >> presents;
  return presents;
}

// Memcheck from start to a close in the wait loop: no invalid access, no uninitialised value
// used, no leak. Memcheck catches every signal itself, so the presents the program counts show
// when it is past the trace and SDL2's own handler is in place.
TEST(Program, RunsCleanUnderMemcheck) {
  const std::string log = ::testing::TempDir() + "ovalith-memcheck.log";
  const std::string presents = ::testing::TempDir() + "ovalith-memcheck.presents";
  std::remove(presents.c_str());
  CChild program;
  ASSERT_TRUE(program.Start(
      {VALGRIND_EXE, "--leak-check=full", "--error-exitcode=99", "--log-file=" + log, OVALITH_EXE},
      HeadlessEnvironment({std::string("LD_PRELOAD=") + OVALITH_INTERPOSER,
                           std::string(kPresentsVariable) + "=" + presents})));
  const auto deadline = std::chrono::steady_clock::now() + milliseconds(300000);
  while (PresentsSoFar(presents) <= 360 && program.Running() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_GT(PresentsSoFar(presents), 360)
      << "not in the wait loop: " << (program.Running() ? "running" : "ended");
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.Wait(milliseconds(120000))) << "no exit after SIGTERM";
  std::ifstream file(log);
  std::stringstream report;
  report << file.rdbuf();
  EXPECT_EQ(DescribeStatus(program.status), "exit 0") << report.str();
  EXPECT_NE(report.str().find("ERROR SUMMARY: 0 errors from 0 contexts"), std::string::npos)
      << report.str();
  EXPECT_EQ(program.output, "");
}
#endif

}  // namespace
