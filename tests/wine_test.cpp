#include <gtest/gtest.h>

#include <memory>

#include "support/child.h"
#include "support/display.h"
#include "support/wine_display.h"

namespace {

// CTest's setup and cleanup for every other Wine test (the fixture wine_prefix).
TEST(WinePrefix, Boot) {
  const std::string unavailable = MakeWineDisplay()->Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << "Wine cannot run here: " << unavailable;
  EXPECT_TRUE(BootWinePrefix()) << "wineboot failed";
}

TEST(WinePrefix, RemoveCopies) {
  const std::string unavailable = MakeWineDisplay()->Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << "Wine cannot run here: " << unavailable;
  EXPECT_TRUE(RemoveWinePrefixCopies()) << "a copy of the Wine prefix is left";
}

// A failing SDL2 call in the Windows build prints the same line as on Linux, ended as Windows
// text is, and the wine process ends with the program's status.
TEST(Wine, AnUnknownVideoDriverPrintsTheInitFailureWithCrlfAndExitsWithOne) {
  const std::unique_ptr<CDisplay> display = MakeWineDisplay();
  const std::string unavailable = display->Unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << "Wine cannot run here: " << unavailable;
  ASSERT_TRUE(display->Start()) << "Wine did not start";
  CChild program;
  ASSERT_TRUE(display->Launch(program, {}, {"SDL_VIDEODRIVER=bogus"}));
  ASSERT_TRUE(program.Wait(milliseconds(60000))) << "no exit";
  EXPECT_EQ(DescribeStatus(program.status), "exit 1");
  EXPECT_EQ(program.output, "Error in CSDL::Init : bogus not available\r\n");
}

}  // namespace
