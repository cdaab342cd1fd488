// Closes the window whose id is given, on DISPLAY, as a window manager does for its close
// button; scripts/run.sh uses it on its virtual X server, which has no window manager.
// Usage: ovalith_wm_close WINDOW_ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "support/close_request.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ovalith_wm_close WINDOW_ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "ovalith_wm_close: cannot open the display\n");
    return 1;
  }
  SendCloseRequest(display, std::strtoul(argv[1], nullptr, 0));
  XCloseDisplay(display);
  return 0;
}
