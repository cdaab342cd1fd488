#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child.h"
#include "support/on_display.h"
#include "support/sway_display.h"

namespace {

// With WAYLAND_DISPLAY the only variable that names a display or driver, SDL2 picks Wayland by
// itself: the window is a native xdg_shell view of sway's, not an X11 one through Xwayland, and
// not absent as it would be with an offscreen or dummy driver.
class SwayWindow : public OnDisplay {};

TEST_F(SwayWindow, WithOnlyWaylandDisplaySetTheProgramOpensANativeWaylandWindow) {
  Open(SwayKind());
  if (IsSkipped() || HasFatalFailure()) return;

  int waylandDisplays = 0;
  for (const std::string& entry : EnvironmentOf(program.pid)) {
    EXPECT_NE(entry.rfind("DISPLAY=", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("SDL_", 0), 0u) << entry;
    if (entry.rfind("WAYLAND_DISPLAY=", 0) == 0) ++waylandDisplays;
  }
  EXPECT_EQ(waylandDisplays, 1);
  EXPECT_EQ(static_cast<CSwayDisplay&>(*display).Shell(), "xdg_shell");
}

}  // namespace
