#include <memory>

#include "support/x_display.h"

namespace {

#ifdef OVALITH_QEMU
constexpr const char* kQemu = OVALITH_QEMU;
#else
constexpr const char* kQemu = "";
#endif

// The arm64 build of the program on an Xvfb of the test's own, started through qemu-user by
// name, since binfmt_misc may not be there to run it by itself. qemu runs the program in the
// process it was started as, so the window carries that process's id, and it passes SIGTERM and
// SIGINT on to the program's own handlers once SDL2 has installed them.
class CArm64Display : public CXDisplay {
 public:
  std::string Unavailable() override { return ""; }
  bool Native() override { return true; }
  bool Start() override { return server.Start(); }
  void Stop() override { server.Stop(); }

  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override {
    std::vector<std::string> argv = {kQemu, OVALITH_EXE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = CleanEnvironment({"DISPLAY=" + server.DisplayName()});
    env.insert(env.end(), environment.begin(), environment.end());
    const bool started = program.Start(argv, env);
    pid = program.pid;
    return started;
  }
};

}  // namespace

std::unique_ptr<CDisplay> MakeArm64Display() { return std::make_unique<CArm64Display>(); }
