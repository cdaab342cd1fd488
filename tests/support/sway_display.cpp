#include "support/sway_display.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/picture.h"
#include "support/program_log.h"
#include "support/program_watch.h"
#include "support/tool.h"
#include "support/wait.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Debian's nobody, whom sway accepts and who can reach nothing of the user's.
constexpr uid_t kNobody = 65534;

// No bar, background or dialogs start; `[shell=".*"]` matches every window, native or not.
constexpr const char* kConfig =
    "xwayland disable\n"
    "output * mode 1024x768 scale 1\n"
    "for_window [shell=\".*\"] floating enable\n"
    "swaynag_command -\n";

bool AsRoot() { return geteuid() == 0; }

// Gives a file of the test's to nobody when the test runs as root; true if nothing failed.
bool HandOver(const std::string& path) {
  return !AsRoot() || chown(path.c_str(), kNobody, kNobody) == 0;
}

// The member `key` of `object`; null where there is none.
const json& Member(const json& object, const char* key) {
  static const json none;
  if (!object.is_object()) return none;
  const auto found = object.find(key);
  return found == object.end() ? none : *found;
}

int Int(const json& value) { return value.is_number() ? value.get<int>() : 0; }

// The view of process `pid` under `node`, or nullptr.
const json* FindView(const json& node, pid_t pid) {
  if (Int(Member(node, "pid")) == pid && pid > 0) return &node;
  for (const char* children : {"nodes", "floating_nodes"}) {
    const json& list = Member(node, children);
    if (!list.is_array()) continue;
    for (const json& child : list) {
      if (const json* view = FindView(child, pid)) return view;
    }
  }
  return nullptr;
}

#ifdef OVALITH_SANITIZE
// SDL2 itself, 2.26 and 2.32, never frees the display-mode list that it builds from a Wayland
// output's wl_output events in SDL_Init, nor a few small blocks with it: under a kilobyte, once a
// run, all allocated inside libSDL2. sdl2-compat over SDL3, which reports 2.32.50 or later
// (2.32.74 on Debian unstable), frees them.
bool SdlKeepsWaylandOutputs() {
  SDL_version version;
  SDL_GetVersion(&version);
  return SDL_VERSIONNUM(version.major, version.minor, version.patch) < SDL_VERSIONNUM(2, 32, 50);
}
#endif

// SDL2 2.26 reads a lost Wayland connection as a quit request. With SDL2 2.32 and with
// sdl2-compat over SDL3, and the Mesa that comes with them (Debian 13 and unstable), the process
// either reads it so too or dies of SIGSEGV in the first frame after, inside the libraries, run
// by run: the program's own code has no part in it, and so no line of its own. In the sanitizer
// build AddressSanitizer reports that SIGSEGV on stderr and exits with status 1 instead.
std::vector<std::string> AfterLostCompositor() {
  SDL_version version;
  SDL_GetVersion(&version);
  if (SDL_VERSIONNUM(version.major, version.minor, version.patch) < SDL_VERSIONNUM(2, 28, 0)) {
    return {"exit 0"};
  }
#ifdef OVALITH_SANITIZE
  return {"exit 0", "exit 1"};
#else
  return {"exit 0", "signal 11"};
#endif
}

}  // namespace

CSwayDisplay::~CSwayDisplay() { Stop(); }

std::string SwayUnavailable() {
  const std::vector<std::string> tools = {"sway", "swaymsg", "grim"};
  for (const std::string& tool : tools) {
    if (FindExecutable(tool).empty()) return tool + " is not installed";
  }
  return "";
}

bool CSwayDisplay::Start() {
  folder = std::make_unique<CTempDir>();
  directory = folder->Path();
  if (directory.empty()) return false;
  const std::string config = directory + "/config";
  std::ofstream(config) << kConfig;
  // nobody may not be able to reach the build tree.
  std::error_code failed;
  fs::copy_file(OVALITH_EXE, directory + "/ovalith", failed);
  if (failed) return false;
  fs::copy_file(OVALITH_INTERPOSER, directory + "/interposer.so", failed);
  if (failed) return false;
  for (const std::string& path :
       {directory, config, directory + "/ovalith", directory + "/interposer.so"}) {
    if (!HandOver(path)) return false;
  }

  const char* path = std::getenv("PATH");
  const std::vector<std::string> env = {
      std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"),
      "HOME=" + directory,
      "XDG_RUNTIME_DIR=" + directory,
      "WLR_BACKENDS=headless",
      "WLR_RENDERER=pixman",
      "WLR_LIBINPUT_NO_DEVICES=1",
  };
  if (AsRoot()) sway.runAs = kNobody;
  if (!sway.Start({FindExecutable("sway"), "-c", config}, env)) return false;

  // Sway makes its Wayland socket, then its IPC socket, and answers on the latter only once its
  // output is up. It is waited for for as long as it uses processor time: its start has no set
  // length on two loaded cores.
  const auto up = [&] {
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, failed)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_socket()) continue;
      if (name.rfind("sway-ipc.", 0) == 0) ipcSocket = entry.path().string();
      if (name.rfind("wayland-", 0) == 0) waylandSocket = name;
    }
    json outputs;
    return !ipcSocket.empty() && !waylandSocket.empty() && Ask({"-t", "get_outputs"}, outputs) &&
           outputs.is_array() && !outputs.empty() && Member(outputs[0], "active") == true;
  };
  if (!CProgramWatch(sway).Await(up, milliseconds(20))) return false;
  const std::vector<uint32_t> corner = Capture(0, 0, 1, 1);
  if (corner.empty()) return false;
  background = corner[0];
  return true;
}

void CSwayDisplay::Stop() {
  if (sway.pid > 0 && sway.Running()) {
    sway.Stop(SIGTERM, milliseconds(5000));
  }
  folder.reset();
  directory.clear();
}

bool CSwayDisplay::Launch(CChild& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {directory + "/ovalith"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // What a Wayland session sets: its runtime directory and the compositor's socket name there.
  std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + directory,
                                        "WAYLAND_DISPLAY=" + waylandSocket};
#ifdef OVALITH_SANITIZE
  // The program may not be able to read the project's own suppressions where it runs as another
  // user, so it gets a copy here. LeakSanitizer passes over leaks made inside libSDL2 only where
  // SDL2 keeps its outputs, and only on this display: on Xvfb it checks SDL2 in full.
  const std::string suppressions = directory + "/leak-suppressions";
  {
    std::ofstream copy(suppressions);
    copy << std::ifstream(OVALITH_LSAN_SUPPRESSIONS).rdbuf();
    if (SdlKeepsWaylandOutputs()) copy << "leak:libSDL2-2.0.so.0\n";
  }
  if (!HandOver(suppressions)) return false;
  variables.push_back("LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0");
#endif
  if (AsRoot()) program.runAs = kNobody;
  const bool started =
      program.Start(argv, ProgramEnvironment(variables, directory + "/interposer.so",
                                             directory + "/presents", environment));
  pid = program.pid;
  return started;
}

bool CSwayDisplay::Ask(const std::vector<std::string>& message, json& answer) {
  std::vector<std::string> argv = {FindExecutable("swaymsg"), "-s", ipcSocket, "-r"};
  argv.insert(argv.end(), message.begin(), message.end());
  CChild swaymsg;
  if (!RunQuietly(swaymsg, argv, {})) return false;
  answer = json::parse(swaymsg.output, nullptr, false);
  return !answer.is_discarded();
}

json CSwayDisplay::Window() {
  json tree;
  if (!Ask({"-t", "get_tree"}, tree)) return {};
  const json* view = FindView(tree, pid);
  return view != nullptr ? *view : json();
}

// A new window is in the tree before it is on the output: sway holds it back until the program
// acknowledges the size and focus it was given, which the program does only when it reads events,
// after the trace; sway gives up waiting after a fraction of a second. Until then the output's
// background shows where the window will be.
bool CSwayDisplay::FindWindow(milliseconds timeout) {
  return PollUntilOrNoProgressFor(
      timeout,
      [this] {
        if (Member(Window(), "visible") != true) return false;
        const std::vector<uint32_t> shown = Grab();
        return std::any_of(shown.begin(), shown.end(),
                           [&](uint32_t pixel) { return pixel != background; });
      },
      nullptr, milliseconds(20));
}

namespace {
std::string Text(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }
}  // namespace

std::string CSwayDisplay::Title() { return Text(Member(Window(), "name")); }
int CSwayDisplay::Width() { return Int(Member(Member(Window(), "window_rect"), "width")); }
int CSwayDisplay::Height() { return Int(Member(Member(Window(), "window_rect"), "height")); }
std::string CSwayDisplay::Shell() { return Text(Member(Window(), "shell")); }

// The content's place on the output is the container's plus the content's inside it, so any
// border sway draws stays out of the grab.
std::vector<uint32_t> CSwayDisplay::Grab() {
  const json window = Window();
  const json& outer = Member(window, "rect");
  const json& inner = Member(window, "window_rect");
  return Capture(Int(Member(outer, "x")) + Int(Member(inner, "x")),
                 Int(Member(outer, "y")) + Int(Member(inner, "y")), Int(Member(inner, "width")),
                 Int(Member(inner, "height")));
}

std::vector<uint32_t> CSwayDisplay::Capture(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::string geometry = std::to_string(x) + "," + std::to_string(y) + " " +
                               std::to_string(width) + "x" + std::to_string(height);
  CChild grim;
  if (!RunQuietly(grim, {FindExecutable("grim"), "-t", "ppm", "-g", geometry, "-"},
                  {"XDG_RUNTIME_DIR=" + directory, "WAYLAND_DISPLAY=" + waylandSocket})) {
    return {};
  }
  std::istringstream in(grim.output);
  CPicture picture;
  if (!ReadPpm(in, picture) || picture.width != width || picture.height != height) return {};
  return picture.pixels;
}

void CSwayDisplay::RequestClose() {
  json answer;
  if (!Ask({"[pid=" + std::to_string(pid) + "] kill"}, answer)) {
    ADD_FAILURE() << "sway found no window of process " << pid << " to close";
  }
}

long CSwayDisplay::Presents() { return PresentsSoFar(directory + "/presents"); }

// A killed process shows nothing on its way out but its end, so the wait for that has no progress
// to follow: it is given the suite's ceiling for standing still.
bool CSwayDisplay::KillServer() { return sway.Stop(SIGKILL, kStillCeiling); }

CDisplayKind SwayKind() {
  return {"Sway",
          [] { return std::unique_ptr<CDisplay>(std::make_unique<CSwayDisplay>()); },
          SwayUnavailable,
          /*receivesPosixSignals=*/true,
          /*countsPresents=*/true,
          /*killsServer=*/true,
          /*exitCanHangInXlib=*/false,
          /*serverCanKillItsExit=*/false,
          /*pings=*/false,
          /*newLine=*/"\n",
          /*makeBrowser=*/nullptr,
          /*endingsAfterServerLoss=*/AfterLostCompositor()};
}
