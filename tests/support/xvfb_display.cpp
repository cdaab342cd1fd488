#include <memory>

#include "support/x_display.h"

namespace {

// The native program on an Xvfb with no window manager: the test itself sends WM_DELETE_WINDOW,
// as a window manager does for the close button.
class CXvfbDisplay : public CXDisplay {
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
};

}  // namespace

std::unique_ptr<CDisplay> MakeXvfbDisplay() { return std::make_unique<CXvfbDisplay>(); }
