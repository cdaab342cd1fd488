#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "support/x_display.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWindowsExe = OVALITH_WINDOWS_EXE;
#ifdef WINE_EXE
constexpr const char* kWine = WINE_EXE;
constexpr const char* kWineServer = WINESERVER_EXE;
constexpr const char* kPreparedPrefix = OVALITH_WINE_PREFIX;
#else
constexpr const char* kWine = "";
constexpr const char* kWineServer = "";
constexpr const char* kPreparedPrefix = "";
#endif

// A new prefix takes wineboot ten seconds and more.
constexpr milliseconds kBootTimeout(180000);
constexpr milliseconds kServerTimeout(30000);

// The test's environment with Wine pointed at its own prefix and a home in `dir` that does not
// exist, so the prefix's user folders are folders of its own, not links into a real home. No
// TMPDIR: Debian's Wine 10 aborts at start-up whenever it is set. A UTF-8 locale, without which
// Wine garbles the command line's letters beyond ASCII on their way to the program. No debug
// output, no prompt to install Mono or Gecko, no menu entries written for the desktop.
std::vector<std::string> WineEnvironment(const std::string& display, const fs::path& prefix,
                                         const fs::path& dir) {
  std::vector<std::string> env;
  for (std::string& entry : CleanEnvironment({})) {
    const bool replaced = entry.rfind("WINE", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
                          entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
                          entry.rfind("LC_ALL=", 0) == 0;
    if (!replaced) env.push_back(std::move(entry));
  }
  env.insert(env.end(), {"DISPLAY=" + display, "WINEPREFIX=" + prefix.string(),
                         "HOME=" + (dir / "home").string(), "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                         "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"});
  return env;
}

// Runs a Wine tool to its end with its messages silenced; true if it exited with status 0.
bool RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             milliseconds timeout) {
  std::vector<char*> args = ExecList(argv);
  std::vector<char*> envp = ExecList(env);
  CChild tool;
  const bool started = tool.Fork([&] {
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    execve(args[0], args.data(), envp.data());
  });
  return started && tool.Wait(timeout) && WIFEXITED(tool.status) && WEXITSTATUS(tool.status) == 0;
}

bool IsImage(const fs::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".dll" || extension == ".exe";
}

// Debian's Wine keeps a prefix's wineserver socket in a folder of /tmp of its own, named in the
// prefix's file "wineserver".
fs::path ServerFolder(const fs::path& prefix) {
  std::ifstream file(prefix / "wineserver");
  std::string name;
  std::getline(file, name);
  if (name.empty() || name.find('/') != std::string::npos) return {};
  return fs::path("/tmp") / name;
}

// Copies a prepared prefix in a few milliseconds where a whole copy takes seconds and 700 MB:
// the libraries and programs, which Wine only maps, become hard links; every other file, the
// registry the wineserver rewrites among them, is copied. The copy gets a wineserver folder of
// its own, to be removed with it.
bool CopyPrefix(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directory(to, error);
  for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path target = to / it->path().lexically_relative(from);
    if (it->path() == from / "wineserver") continue;
    if (it->is_symlink(error)) {
      fs::copy_symlink(it->path(), target, error);
    } else if (it->is_directory(error)) {
      fs::create_directory(target, error);
    } else if (IsImage(it->path())) {
      fs::create_hard_link(it->path(), target, error);
    } else {
      fs::copy_file(it->path(), target, error);
    }
  }
  return !error;
}

// The Windows build under Wine, on an Xvfb of its own with no window manager: Wine turns the
// WM_DELETE_WINDOW the test sends into the window's close command, as for the close button.
// Each test runs on its own copy of one prefix booted once and kept in the build tree. Wine runs
// the program in the process it was started as, and marks its windows with that process id.
class CWineDisplay : public CXDisplay {
 public:
  ~CWineDisplay() override { Stop(); }

  std::string Unavailable() override {
    if (*kWindowsExe == '\0') {
      return "no Windows build given (configure with -DOVALITH_WINDOWS_EXE=.../ovalith.exe)";
    }
    if (*kWine == '\0') return "wine or wineserver is not installed";
    if (access(kWindowsExe, R_OK) != 0) return std::string(kWindowsExe) + " is missing";
    return "";
  }
  bool ReceivesPosixSignals() override { return false; }
  // Wine runs the program's SDL2, linked in, where no interposer can stand in front of it.
  long Presents() override { return -1; }
  std::string NewLine() override { return "\r\n"; }

  bool Start() override {
    if (!server.Start()) return false;
    // Beside the prepared prefix, since hard links do not cross file systems.
    std::string pattern = std::string(kPreparedPrefix) + "-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    dir = pattern;
    return PreparedPrefixReady() && CopyPrefix(kPreparedPrefix, dir / "prefix");
  }

  // The wineserver ends every process of this prefix, the program's among them, then itself.
  void Stop() override {
    if (!dir.empty()) {
      const std::vector<std::string> env =
          WineEnvironment(server.DisplayName(), dir / "prefix", dir);
      RunTool({kWineServer, "-k"}, env, kServerTimeout);
      RunTool({kWineServer, "-w"}, env, kServerTimeout);
      std::error_code error;
      const fs::path serverFolder = ServerFolder(dir / "prefix");
      if (!serverFolder.empty()) fs::remove_all(serverFolder, error);
      fs::remove_all(dir, error);
      dir.clear();
    }
    server.Stop();
  }

  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override {
    std::vector<std::string> argv = {kWine, kWindowsExe};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = WineEnvironment(server.DisplayName(), dir / "prefix", dir);
    env.insert(env.end(), environment.begin(), environment.end());
    const bool started = program.Start(argv, env);
    pid = program.pid;
    return started;
  }

 private:
  // Tests run in parallel: the first to get here boots the prefix on its display, the others
  // wait for it under a lock. A half-made prefix is never left under the prepared name.
  bool PreparedPrefixReady() {
    const fs::path prepared = kPreparedPrefix;
    const int lock =
        open((prepared.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) return false;
    std::error_code error;
    bool ready = fs::is_directory(prepared, error);
    if (!ready) {
      const fs::path booting = prepared.string() + ".booting";
      fs::remove_all(booting, error);
      const std::vector<std::string> env = WineEnvironment(server.DisplayName(), booting, dir);
      ready = RunTool({kWine, "wineboot", "-u"}, env, kBootTimeout) &&
              RunTool({kWineServer, "-w"}, env, kServerTimeout);
      const fs::path serverFolder = ServerFolder(booting);
      if (!serverFolder.empty()) fs::remove_all(serverFolder, error);
      if (ready) fs::rename(booting, prepared, error);
      ready = ready && !error;
    }
    close(lock);
    return ready;
  }

  fs::path dir;
};

}  // namespace

std::unique_ptr<CDisplay> MakeWineDisplay() { return std::make_unique<CWineDisplay>(); }
