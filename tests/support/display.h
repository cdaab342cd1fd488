#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/child.h"

// A display server of the test's own, never the user's, with what a window test needs of it:
// start it, start the program on it, find the program's window, grab what the window shows,
// close the window as that server's window manager or compositor would, and stop. Each kind
// lives in a file of its own and is listed once in DisplayKinds().
class CDisplay {
 public:
  CDisplay() = default;
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;
  virtual ~CDisplay() = default;

  // Empty when this kind can run here; otherwise the reason it cannot.
  virtual std::string Unavailable() = 0;
  // False where the program is no native process of this machine (a Windows build under Wine),
  // so SIGTERM and SIGINT do not reach it as they would a native program.
  virtual bool ReceivesPosixSignals() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  // Starts this display's build of the program with `arguments`, and `environment` ("NAME=value"
  // each) on top of what points it at this display.
  virtual bool Launch(CChild& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) = 0;
  // Waits until the launched program's window is shown; false once `timeout` has passed.
  virtual bool FindWindow(milliseconds timeout) = 0;
  virtual std::string Title() = 0;
  virtual int Width() = 0;
  virtual int Height() = 0;
  // The window's contents as 0xFFRRGGBB words, row by row; empty if they could not be read.
  virtual std::vector<uint32_t> Grab() = 0;
  // The close request of the window system's own, as its close button sends it.
  virtual void RequestClose() = 0;
  // How many frames the launched program has presented so far; -1 where this kind cannot count
  // them.
  virtual long Presents() = 0;
  // Stops the program where it stands, and lets it go on: a paused program presents nothing,
  // reads no event and does not end. By default SIGSTOP and SIGCONT.
  virtual bool Pause(CChild& program);
  virtual bool Resume(CChild& program);
  // Kills the display server under the program, as a crash would; false where this kind has no
  // server that can go away alone.
  virtual bool KillServer() { return false; }
  // How the program's standard output ends a line here.
  virtual std::string NewLine() { return "\n"; }
};

struct CDisplayKind {
  const char* name;
  std::unique_ptr<CDisplay> (*make)();
};

const std::vector<CDisplayKind>& DisplayKinds();

std::unique_ptr<CDisplay> MakeXvfbDisplay();
// The same, with the program started by `command`, the program's path last.
std::unique_ptr<CDisplay> MakeXvfbDisplayRunning(std::vector<std::string> command);
std::unique_ptr<CDisplay> MakeWineDisplay();
// Only in a build for aarch64, whose program runs here through qemu-user.
std::unique_ptr<CDisplay> MakeArm64Display();
std::unique_ptr<CDisplay> MakeChromiumDisplay();
std::unique_ptr<CDisplay> MakeFirefoxDisplay();
