#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "support/on_display.h"
#include "support/tool.h"
#include "support/wait.h"
#include "support/wine.h"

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

// Each test's copy of the prepared prefix is named after it with this and six letters.
constexpr const char* kCopySuffix = "-test-";

// A new prefix takes wineboot ten seconds and more, in which its tree is read as often as this.
constexpr milliseconds kBootStep(500);

// The test's environment with Wine pointed at its own prefix and a home in `dir` that does not
// exist, so the prefix's user folders are folders of its own, not links into a real home. No
// TMPDIR: Debian's Wine 10 aborts at start-up whenever it is set. A UTF-8 locale, without which
// Wine garbles the command line's letters beyond ASCII on their way to the program. No debug
// output, no prompt to install Mono or Gecko, no menu entries written for the desktop.
std::vector<std::string> WineEnvironment(const std::string& display, const fs::path& prefix,
                                         const fs::path& dir) {
  const std::vector<std::string> inherited =
      Without(CleanEnvironment({}), {"WINE", "TMPDIR=", "XDG_"});
  return WithOverrides(inherited,
                       {"DISPLAY=" + display, "WINEPREFIX=" + prefix.string(),
                        "HOME=" + (dir / "home").string(), "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                        "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"});
}

// The files and folders under `folder`. Wineboot's helpers run in processes of their own, no
// children of its, whose processor time no wait sees; what they add to the prefix shows them.
long long EntriesUnder(const fs::path& folder) {
  long long entries = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    ++entries;
  }
  return entries;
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

void RemoveServerFolder(const fs::path& prefix) {
  const fs::path serverFolder = ServerFolder(prefix);
  std::error_code error;
  if (!serverFolder.empty()) fs::remove_all(serverFolder, error);
}

// Ends every process of `prefix`, the program's among them, and its wineserver, whose folder in
// /tmp then goes. `dir` holds the prefix.
void EndPrefix(const std::string& display, const fs::path& prefix, const fs::path& dir) {
  const std::vector<std::string> env = WineEnvironment(display, prefix, dir);
  CChild killing;
  RunQuietly(killing, {kWineServer, "-k"}, env);
  CChild waiting;
  RunQuietly(waiting, {kWineServer, "-w"}, env);
  RemoveServerFolder(prefix);
}

// What a test killed by its timeout, or a boot cut short, left: its prefix's processes are
// ended, and `dir` removed.
void EndAndRemove(const std::string& display, const fs::path& prefix, const fs::path& dir) {
  EndPrefix(display, prefix, dir);
  std::error_code error;
  fs::remove_all(dir, error);
}

// Where the prepared prefix is booted, renamed to its own name only once it is whole.
fs::path BootingPrefix() { return std::string(kPreparedPrefix) + ".booting"; }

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

// The Windows file name of a Wine process's image, lower case: Wine gives each process the
// Windows path of its program as its command line's first word ("C:\\...\\ovalith.exe").
std::string ImageName(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
  std::string first;
  std::getline(file, first, '\0');
  std::string name = first.substr(first.find_last_of("\\/") + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Whether process `pid` runs in Wine prefix `prefix`.
bool RunsInPrefix(pid_t pid, const fs::path& prefix) {
  const std::vector<std::string> environment = EnvironmentOf(pid);
  return std::find(environment.begin(), environment.end(), "WINEPREFIX=" + prefix.string()) !=
         environment.end();
}

// The process of `image` (a Windows file name) that runs in `prefix`; -1 where there is none.
pid_t FindProcessOf(const std::string& image, const fs::path& prefix) {
  std::string wanted = image;
  for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  pid_t found = -1;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    if (ImageName(static_cast<pid_t>(pid)) == wanted &&
        RunsInPrefix(static_cast<pid_t>(pid), prefix)) {
      found = static_cast<pid_t>(pid);
      break;
    }
  }
  closedir(proc);
  return found;
}

std::string WineUnavailable() {
  if (*kWindowsExe == '\0') {
    return "no Windows build given (configure with -DOVALITH_WINDOWS_EXE=.../ovalith.exe)";
  }
  if (*kWine == '\0') return "wine or wineserver is not installed";
  if (access(kWindowsExe, R_OK) != 0) return std::string(kWindowsExe) + " is missing";
  return XvfbUnavailable();
}

// Boots the prefix that every Wine test copies, unless it is there already.
bool BootWinePrefix() {
  std::error_code error;
  if (fs::is_directory(kPreparedPrefix, error)) return true;
  CXServer server;
  if (!server.Start()) return false;
  const fs::path booting = BootingPrefix();
  EndAndRemove(server.DisplayName(), booting, booting);
  const std::vector<std::string> env = WineEnvironment(server.DisplayName(), booting, booting);
  CChild boot;
  const auto made = [&] { return EntriesUnder(booting); };
  CChild waiting;
  const bool booted = RunQuietly(boot, {kWine, "wineboot", "-u"}, env, made, kBootStep) &&
                      RunQuietly(waiting, {kWineServer, "-w"}, env);
  RemoveServerFolder(booting);
  if (booted) fs::rename(booting, kPreparedPrefix, error);
  return booted && !error;
}

// Ends the processes and wineserver of each copy of the prepared prefix, and of a boot cut
// short, and removes them with their wineserver folders in /tmp; false if any is left.
bool RemoveWinePrefixCopies() {
  const fs::path prepared = kPreparedPrefix;
  const std::string copyPrefix = prepared.filename().string() + kCopySuffix;
  std::vector<fs::path> copies;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(prepared.parent_path(), error)) {
    if (entry.path().filename().string().rfind(copyPrefix, 0) == 0) copies.push_back(entry.path());
  }
  for (const fs::path& copy : copies) EndAndRemove("", copy / "prefix", copy);
  EndAndRemove("", BootingPrefix(), BootingPrefix());
  bool removed = !error;
  for (const fs::path& copy : copies) removed = removed && !fs::exists(copy, error);
  return removed && !fs::exists(BootingPrefix(), error);
}

// CTest's setup and cleanup of the Wine tests (the fixture wine_prefix): the prefix is booted once
// for the Wine version the suite was configured with and kept in the build tree; after the last
// Wine test, whatever a test killed by its timeout left of its copy goes.
TEST(WinePrefix, Boot) {
  RequireKind(WineKind());
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_TRUE(BootWinePrefix()) << "wineboot failed";
}

TEST(WinePrefix, RemoveCopies) {
  RequireKind(WineKind());
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_TRUE(RemoveWinePrefixCopies()) << "a copy of the Wine prefix is left";
}

}  // namespace

bool CWineDisplay::Start() {
  std::error_code error;
  if (!fs::is_directory(kPreparedPrefix, error)) {
    std::cerr << "no prepared Wine prefix at " << kPreparedPrefix
              << "; ctest boots it first, in WinePrefix.Boot\n";
    return false;
  }
  if (!server.Start()) return false;
  // Beside the prepared prefix, since hard links do not cross file systems.
  folder = std::make_unique<CTempDir>(std::string(kPreparedPrefix) + kCopySuffix);
  if (Folder().empty() || !CopyPrefix(kPreparedPrefix, Prefix())) return false;
  return !prepare || prepare(*this);
}

void CWineDisplay::Stop() {
  if (!Folder().empty()) EndPrefix(server.DisplayName(), Prefix(), Folder());
  folder.reset();
  server.Stop();
}

bool CWineDisplay::Launch(CChild& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment) {
  // Made whole in one go: GCC 14 sees an out-of-bounds read, where there is none, in a vector of
  // one string that grows (-Warray-bounds).
  const std::vector<std::string> run =
      command.empty() ? std::vector<std::string>{kWindowsExe} : command;
  std::vector<std::string> argv;
  argv.reserve(1 + run.size() + arguments.size());
  argv.emplace_back(kWine);
  argv.insert(argv.end(), run.begin(), run.end());
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const bool started = program.Start(argv, Environment(environment));
  pid = startedImage.empty() ? program.pid : -1;
  return started;
}

// The started process and its window are looked for within the one `timeout`: a process not
// there yet is no reason to hand back before it.
bool CWineDisplay::FindWindow(milliseconds timeout) {
  if (startedImage.empty()) return CXDisplay::FindWindow(timeout);
  const auto shown = [&] {
    if (pid <= 0) pid = FindProcessOf(startedImage, Prefix());
    return pid > 0 && CXDisplay::FindWindow(milliseconds(0));
  };
  return PollUntilOrNoProgressFor(timeout, shown, nullptr, milliseconds(20));
}

fs::path CWineDisplay::UnixPath(const std::string& windowsPath) const {
  std::string path = windowsPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && std::tolower(static_cast<unsigned char>(path[0])) == 'c' &&
      path[1] == ':') {
    path = "drive_c" + path.substr(2);
  }
  return Prefix() / path;
}

std::vector<std::string> CWineDisplay::Environment(const std::vector<std::string>& extra) const {
  return WithOverrides(WineEnvironment(server.DisplayName(), Prefix(), Folder()), extra);
}

bool CWineDisplay::Run(CChild& tool, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {kWine};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  RunQuietly(tool, argv, Environment(extra));
  return tool.pid > 0 && !tool.Running();
}

bool CWineDisplay::AwaitServerEnd() {
  CChild waiting;
  return RunQuietly(waiting, {kWineServer, "-w"}, Environment());
}

std::string WindowsExe() { return kWindowsExe; }

std::string WindowsProbe() {
  if (*kWindowsExe == '\0') return "";
  return (fs::path(kWindowsExe).parent_path() / "ovalith_windows_probe.exe").string();
}

// Wine runs the program's SDL2, linked in, where no interposer can stand in front of it to count
// its frames.
CDisplayKind WineKind() {
  return {"Wine",
          [] { return std::unique_ptr<CDisplay>(std::make_unique<CWineDisplay>()); },
          WineUnavailable,
          /*receivesPosixSignals=*/false,
          /*countsPresents=*/false,
          /*killsServer=*/true,
          /*exitCanHangInXlib=*/true,
          /*serverCanKillItsExit=*/true,
          /*pings=*/true,
          /*newLine=*/"\r\n",
          /*makeBrowser=*/nullptr,
          /*endingsAfterServerLoss=*/{"exit 1"}};
}
