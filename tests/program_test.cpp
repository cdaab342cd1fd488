#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr milliseconds kTracePauses(360 * 20);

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
      {"no accelerated renderer",
       {"SDL_VIDEODRIVER=dummy"},
       "Error in CSDL::CreateRenderer : Couldn't find matching render driver\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env = CleanEnvironment({});
    env.insert(env.end(), c.env.begin(), c.env.end());
    CChild program;
    ASSERT_TRUE(program.Start({OVALITH_EXE}, env));
    ASSERT_TRUE(program.Wait(milliseconds(10000))) << "no exit";
    EXPECT_EQ(DescribeStatus(program.status), "exit 1");
    EXPECT_EQ(program.output, c.line);
  }
}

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
  ASSERT_TRUE(program.Start(
      argv, CleanEnvironment({"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"})));
  ASSERT_TRUE(program.AwaitHandler(SIGTERM, milliseconds(20000)))
      << "never ready: " << DescribeStatus(program.status) << ", stdout: " << program.output;
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.Wait(milliseconds(20000))) << "no exit after SIGTERM";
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
// Memcheck from start to a close after the trace: no invalid access, no uninitialised value
// used, no leak. Memcheck catches every signal itself, so the close request waits until the
// program is surely in its wait loop.
TEST(Program, RunsCleanUnderMemcheck) {
  const std::string log = ::testing::TempDir() + "ovalith-memcheck.log";
  CChild program;
  ASSERT_TRUE(program.Start(
      {VALGRIND_EXE, "--leak-check=full", "--error-exitcode=99", "--log-file=" + log, OVALITH_EXE},
      CleanEnvironment({"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"})));
  ASSERT_FALSE(program.Wait(milliseconds(15000))) << "ended by itself";
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.Wait(milliseconds(60000))) << "no exit after SIGTERM";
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
