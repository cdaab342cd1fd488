#include <gtest/gtest.h>
#include <signal.h>

#include "support/child.h"

namespace {

TEST(Program, StartFailuresPrintTheFailingCallAndExitWithOne) {
  const struct {
    const char* name;
    std::string driver;
    const char* line;
  } cases[] = {
      {"unknown video driver", "SDL_VIDEODRIVER=bogus",
       "Error in CSDL::Init : bogus not available\n"},
      {"no accelerated renderer", "SDL_VIDEODRIVER=dummy",
       "Error in CSDL::CreateRenderer : Couldn't find matching render driver\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CChild program;
    ASSERT_TRUE(program.Start({OVALITH_EXE}, CleanEnvironment({c.driver})));
    ASSERT_TRUE(program.Wait(milliseconds(10000))) << "no exit";
    EXPECT_EQ(DescribeStatus(program.status), "exit 1");
    EXPECT_EQ(program.output, c.line);
  }
}

// The trace is not cut short: the request is read once the trace's 360 frames are done.
TEST(Program, HeadlessRunEndsCleanlyOnTerminateAfterTheTrace) {
  const auto started = std::chrono::steady_clock::now();
  CChild program;
  ASSERT_TRUE(program.Start({OVALITH_EXE}, CleanEnvironment({"SDL_VIDEODRIVER=dummy",
                                                              "SDL_RENDER_DRIVER=software"})));
  EXPECT_FALSE(program.Wait(milliseconds(500))) << "ended by itself: "
                                                << DescribeStatus(program.status);
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.Wait(milliseconds(20000))) << "no exit after SIGTERM";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
  EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(360 * 20));
}

}  // namespace
