#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/on_display.h"
#include "support/program_watch.h"
#include "support/sway_display.h"

namespace {

// What the process was started with, "NAME=value" each; read once it runs the program, since
// before its exec the file shows the test's own environment.
std::vector<std::string> StartingEnvironmentOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> entries;
  std::string entry;
  while (std::getline(file, entry, '\0')) entries.push_back(entry);
  return entries;
}

// With WAYLAND_DISPLAY the only variable that names a display or driver, SDL2 picks Wayland by
// itself: the window is a native xdg_shell view of sway's, not an X11 one through Xwayland, and
// not absent as it would be with an offscreen or dummy driver.
TEST(SwayWindow, WithOnlyWaylandDisplaySetTheProgramOpensANativeWaylandWindow) {
  CSwayDisplay display;
  CChild program;
  StartAndLaunch(SwayKind(), display, program, {}, {});
  if (IsSkipped() || HasFatalFailure()) return;
  CProgramWatch watch(program, [&display] { return display.Presents(); });
  ASSERT_TRUE(watch.Await([&display] { return display.FindWindow(milliseconds(1000)); }))
      << "no window in sway's tree; program " << watch.Seen() << ", stdout: " << program.output;

  int waylandDisplays = 0;
  for (const std::string& entry : StartingEnvironmentOf(program.pid)) {
    EXPECT_NE(entry.rfind("DISPLAY=", 0), 0u) << entry;
    EXPECT_NE(entry.rfind("SDL_", 0), 0u) << entry;
    if (entry.rfind("WAYLAND_DISPLAY=", 0) == 0) ++waylandDisplays;
  }
  EXPECT_EQ(waylandDisplays, 1);
  EXPECT_EQ(display.Shell(), "xdg_shell");
}

}  // namespace
