#include <memory>

#include "support/display.h"
#include "support/xserver.h"

namespace {

// The native program on an Xvfb with no window manager: the test itself sends WM_DELETE_WINDOW,
// as a window manager does for the close button.
class CXvfbDisplay : public CDisplay {
 public:
  std::string Unavailable() override { return ""; }
  bool Native() override { return true; }
  bool Start() override { return server.Start(); }
  void Stop() override { server.Stop(); }

  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override {
    std::vector<std::string> argv = {OVALITH_EXE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = CleanEnvironment({"DISPLAY=" + server.DisplayName()});
    env.insert(env.end(), environment.begin(), environment.end());
    const bool started = program.Start(argv, env);
    pid = program.pid;
    return started;
  }

  bool FindWindow(milliseconds timeout) override {
    window = server.FindWindowOf(pid, timeout);
    return window != 0;
  }
  std::string Title() override { return server.Title(Current()); }
  int Width() override { return server.Attributes(Current()).width; }
  int Height() override { return server.Attributes(Current()).height; }
  std::vector<uint32_t> Grab() override { return server.Grab(Current(), Width(), Height()); }
  void RequestClose() override { server.RequestClose(Current()); }

 private:
  // SDL2's OpenGL renderer replaces the window the program shows first with a new one, so a
  // window found in that moment is gone a little later; then the program's new one is found.
  Window Current() {
    if (server.Attributes(window).map_state != IsViewable) {
      const Window found = server.FindWindowOf(pid, milliseconds(1000));
      if (found != 0) window = found;
    }
    return window;
  }

  CXServer server;
  pid_t pid = -1;
  Window window = 0;
};

}  // namespace

std::unique_ptr<CDisplay> MakeXvfbDisplay() { return std::make_unique<CXvfbDisplay>(); }
