#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/child.h"

class CBrowserDisplay;

// A display server of the test's own, never the user's, with what a window test needs of it:
// start it, start the program on it, find the program's window, grab what the window shows,
// close the window as that server's window manager or compositor would, and stop. What a kind
// can do is data of its CDisplayKind; each kind lives in a file of its own and is listed once
// in DisplayKinds().
class CDisplay {
 public:
  CDisplay() = default;
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;
  virtual ~CDisplay() = default;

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
  // How many frames the launched program has presented so far, where the kind counts them.
  virtual long Presents() { return -1; }
  // Where the last RequestClose() reached the program only after the call was made (a click
  // the browser driver takes its time to deliver), the frames presented when it did; -1 where
  // the request is the program's once it is sent, to be read at its next poll.
  virtual long PresentsAtClose() { return -1; }
  // Stops the program where it stands, and lets it go on: a paused program presents nothing,
  // reads no event and does not end. By default SIGSTOP and SIGCONT.
  virtual bool Pause(CChild& program);
  virtual bool Resume(CChild& program);
  // Kills the display server under the program, as a crash would, where the kind can.
  virtual bool KillServer() { return false; }
  // Asks the program's window whether it is alive, as the window system's window manager does
  // to tell a hung program from a working one, where the kind can; PingAnswered() then tells
  // whether the answer has come.
  virtual bool SendPing() { return false; }
  virtual bool PingAnswered() { return false; }
};

// A kind of display, and what it can do, known without making one.
struct CDisplayKind {
  const char* name;
  std::unique_ptr<CDisplay> (*make)();
  // Empty when this kind can run here; otherwise the reason it cannot.
  std::string (*unavailable)();
  // False where the program is no native process of this machine (a Windows build under Wine,
  // the web build in a page), so SIGTERM and SIGINT do not reach it as they would a native one.
  bool receivesPosixSignals;
  // Whether Presents() counts the program's frames.
  bool countsPresents;
  // Whether KillServer() can take the server away alone.
  bool killsServer;
  // Whether the program's exit after its X server died can hang in Xlib, on none of the
  // program's code: under Wine two threads call Xlib's exit(1) at once and can deadlock in it.
  bool exitCanHangInXlib;
  // Whether the program's own process can be killed by its server as it exits: Wine's server
  // sends SIGKILL to a process whose Unix side has not gone half a second after its Windows side
  // ended, which on a loaded machine it may not have, though it asked to exit with status 0.
  bool serverCanKillItsExit;
  // Whether SendPing() can ask the program whether it is alive: an X server's window manager
  // can (_NET_WM_PING), but no test can make sway or a browser ask.
  bool pings;
  // How the program's standard output ends a line here.
  const char* newLine;
  // For the page's own tests: the display made as the browser it is; null for other kinds.
  std::unique_ptr<CBrowserDisplay> (*makeBrowser)();
  // How the program may end once KillServer() has taken its server away, as CChild::Outcome
  // reads it; none where the kind cannot.
  std::vector<std::string> endingsAfterServerLoss;
};

const std::vector<CDisplayKind>& DisplayKinds();

CDisplayKind XvfbKind();
CDisplayKind SwayKind();
CDisplayKind WineKind();
// Only in a build for aarch64, whose program runs here through qemu-user.
CDisplayKind Arm64Kind();
CDisplayKind ChromiumKind();
CDisplayKind FirefoxKind();

// The X server kinds' display, with the program started by `command`, the program's path last.
std::unique_ptr<CDisplay> MakeXvfbDisplayRunning(std::vector<std::string> command);
