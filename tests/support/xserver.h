#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/child.h"

// The pixels of `window` on `display` as 0xFFRRGGBB, row by row; empty if it could not be read.
std::vector<uint32_t> GrabWindow(Display* display, Window window, int width, int height);

// Empty where Xvfb can be started; otherwise why not.
std::string XvfbUnavailable();

// An Xvfb of the test's own, 24 bits deep, on a display number that the server picks itself
// among the free ones, with one client connection for looking at and poking windows. No window
// manager runs, so the test delivers close requests itself, as a window manager would.
class CXServer {
 public:
  CXServer() = default;
  CXServer(const CXServer&) = delete;
  CXServer& operator=(const CXServer&) = delete;
  ~CXServer();

  bool Start();
  void Stop();
  // Kills the server outright, as a crash would; true once it has ended.
  bool Kill();
  const std::string& DisplayName() const { return name; }

  // The viewable top-level window of process `pid`, or 0 once `timeout` has passed. SDL may
  // replace the first window it shows with another (SDL3 does, tens of milliseconds later, when
  // the renderer is made), so the calls below follow a window found here to the one its process
  // shows now once it is unmapped or gone.
  Window FindWindowOf(pid_t pid, milliseconds timeout);
  std::string Title(Window window);
  XWindowAttributes Attributes(Window window);
  // The window's pixels as 0xFFRRGGBB, row by row; empty if the window could not be read.
  std::vector<uint32_t> Grab(Window window, int width, int height);
  // WM_PROTOCOLS / WM_DELETE_WINDOW, the message a window manager sends for the close button.
  void RequestClose(Window window);
  void MovePointer(Window window, int x, int y);
  // _NET_WM_PING, with which a window manager asks whether a window's program is alive. The
  // first makes this connection the window manager, which the answer is sent to; from then on
  // it maps and configures windows as they ask, as a window manager must.
  // False where the ping could not be sent.
  bool Ping(Window window);
  // Whether the last ping has been answered.
  bool PingAnswered();

 private:
  // `window`, or, if FindWindowOf found it and it is no longer viewable, the window its process
  // shows in its place; `window` itself when the process ends or stands still without one.
  Window Current(Window window);
  // The viewable top-level window of process `pid` now; 0 where there is none.
  Window ShownWindowOf(pid_t pid);
  // Removes the lock and socket that a server killed before its own clean-up leaves: the lock
  // while it still holds this server's pid, the socket while no server answers on it, since
  // another test's Xvfb may already have taken the number.
  void RemoveLeftovers();

  CChild server;
  std::string name;
  Display* display = nullptr;
  std::map<Window, pid_t> owners;  // each window FindWindowOf returned, and its process
  bool managing = false;
  long pinged = 0;  // the stamp of the last ping, which its answer carries back
  bool answered = false;
};
