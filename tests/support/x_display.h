#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/display.h"
#include "support/xserver.h"

// What the display kinds on an Xvfb of the test's own share: the program's window is the one
// its process marks with its id, grabbed over Xlib and closed with the WM_DELETE_WINDOW that a
// window manager sends for the close button. A kind starts `server` and sets `pid` on Launch.
class CXDisplay : public CDisplay {
 public:
  bool FindWindow(milliseconds timeout) override {
    window = server.FindWindowOf(pid, timeout);
    return window != 0;
  }
  std::string Title() override { return server.Title(window); }
  int Width() override { return server.Attributes(window).width; }
  int Height() override { return server.Attributes(window).height; }
  std::vector<uint32_t> Grab() override { return server.Grab(window, Width(), Height()); }
  void RequestClose() override { server.RequestClose(window); }
  bool KillServer() override { return server.Kill(); }
  bool SendPing() override { return server.Ping(window); }
  bool PingAnswered() override { return server.PingAnswered(); }

 protected:
  CXServer server;
  pid_t pid = -1;

 private:
  Window window = 0;
};
