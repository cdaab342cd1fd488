#include <gtest/gtest.h>
#include <signal.h>

#include <thread>
#include <vector>

#include "support/child.h"
#include "support/picture.h"
#include "support/xserver.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The real program on an X server of its own, found by its process id once its window is viewable.
class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    ASSERT_TRUE(program.Start({OVALITH_EXE},
                              CleanEnvironment({"DISPLAY=" + server.DisplayName()})));
    window = server.FindWindowOf(program.pid, milliseconds(15000));
    ASSERT_NE(window, 0u) << "no window; program " << (program.Running() ? "running" : "ended")
                          << ", stdout: " << program.output;
  }

  // Grabs until the window shows `expected`, or `timeout` passes; returns the last grab.
  std::vector<uint32_t> AwaitPicture(const std::vector<uint32_t>& expected, milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<uint32_t> shown;
    do {
      shown = server.Grab(window, kWidth, kHeight);
      if (shown == expected) break;
      std::this_thread::sleep_for(milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return shown;
  }

  CXServer server;
  CChild program;
  Window window = 0;
};

TEST_F(RealWindow, IsTitledOvalithAndShowsOpaqueBlack) {
  EXPECT_EQ(server.Title(window), "Ovalith");
  const XWindowAttributes attributes = server.Attributes(window);
  EXPECT_EQ(attributes.width, kWidth);
  EXPECT_EQ(attributes.height, kHeight);
  EXPECT_EQ(attributes.depth, 24);

  const std::vector<uint32_t> black(kWidth * kHeight, 0xFF000000u);
  EXPECT_EQ(DescribeDifference(AwaitPicture(black, milliseconds(15000)), black, kWidth), "");
}

enum class Close { kWindowManager, kTerminate, kInterrupt };

class CloseRequest : public RealWindow, public ::testing::WithParamInterface<Close> {
 protected:
  void Request() {
    switch (GetParam()) {
      case Close::kWindowManager: server.RequestClose(window); break;
      case Close::kTerminate: program.Signal(SIGTERM); break;
      case Close::kInterrupt: program.Signal(SIGINT); break;
    }
  }
};

TEST_P(CloseRequest, EndsTheProgramWithStatusZeroAndNoOutput) {
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_TRUE(program.Running()) << "ended by itself: " << DescribeStatus(program.status);
  Request();
  ASSERT_TRUE(program.Wait(milliseconds(15000))) << "still running after the close request";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
}

INSTANTIATE_TEST_SUITE_P(Each, CloseRequest,
                         ::testing::Values(Close::kWindowManager, Close::kTerminate,
                                           Close::kInterrupt),
                         [](const ::testing::TestParamInfo<Close>& param) {
                           switch (param.param) {
                             case Close::kWindowManager: return "WindowManagerClose";
                             case Close::kTerminate: return "Sigterm";
                             case Close::kInterrupt: return "Sigint";
                           }
                           return "";
                         });

}  // namespace
