#include <memory>

#include "support/program_log.h"
#include "support/temp_dir.h"
#include "support/x_display.h"

namespace {

// The native program on an Xvfb with no window manager: the test itself sends WM_DELETE_WINDOW,
// as a window manager does for the close button. The program runs with the SDL2 interposer
// preloaded, counting its presents.
class CXvfbDisplay : public CXDisplay {
 public:
  std::string Unavailable() override { return ""; }
  bool ReceivesPosixSignals() override { return true; }
  bool Start() override {
    dir = std::make_unique<CTempDir>();
    return !dir->Path().empty() && server.Start();
  }
  void Stop() override { server.Stop(); }

  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override {
    std::vector<std::string> argv = {OVALITH_EXE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = CleanEnvironment(
        {"DISPLAY=" + server.DisplayName(), std::string("LD_PRELOAD=") + OVALITH_INTERPOSER,
         "OVALITH_PRESENTS=" + dir->File("presents")});
    env.insert(env.end(), environment.begin(), environment.end());
    const bool started = program.Start(argv, env);
    pid = program.pid;
    return started;
  }

  long Presents() override { return PresentsSoFar(dir->File("presents")); }

 private:
  std::unique_ptr<CTempDir> dir;
};

}  // namespace

std::unique_ptr<CDisplay> MakeXvfbDisplay() { return std::make_unique<CXvfbDisplay>(); }
