#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/program_log.h"
#include "support/temp_dir.h"
#include "support/x_display.h"

namespace {

// The program on an Xvfb with no window manager: the test itself sends WM_DELETE_WINDOW,
// as a window manager does for the close button. The program runs with the SDL2 interposer
// preloaded, counting its presents; `command` starts it, the program's path last.
class CXvfbDisplay : public CXDisplay {
 public:
  explicit CXvfbDisplay(std::vector<std::string> programCommand)
      : command(std::move(programCommand)) {}
  bool Start() override {
    dir = std::make_unique<CTempDir>();
    return !dir->Path().empty() && server.Start();
  }
  void Stop() override { server.Stop(); }

  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override {
    std::vector<std::string> argv = command;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const bool started = program.Start(
        argv, ProgramEnvironment({"DISPLAY=" + server.DisplayName()}, OVALITH_INTERPOSER,
                                 dir->File("presents"), environment));
    pid = program.pid;
    return started;
  }

  long Presents() override { return PresentsSoFar(dir->File("presents")); }

 private:
  std::vector<std::string> command;
  std::unique_ptr<CTempDir> dir;
};

}  // namespace

std::unique_ptr<CDisplay> MakeXvfbDisplayRunning(std::vector<std::string> command) {
  return std::make_unique<CXvfbDisplay>(std::move(command));
}

CDisplayKind XvfbKind() {
  return {"Xvfb",
          [] { return MakeXvfbDisplayRunning({OVALITH_EXE}); },
          XvfbUnavailable,
          /*receivesPosixSignals=*/true,
          /*countsPresents=*/true,
          /*killsServer=*/true,
          /*exitCanHangInXlib=*/false,
          /*serverCanKillItsExit=*/false,
          /*pings=*/true,
          /*newLine=*/"\n",
          /*makeBrowser=*/nullptr,
          /*endingsAfterServerLoss=*/{"exit 1"}};
}
