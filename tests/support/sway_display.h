#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/display.h"
#include "support/temp_dir.h"

// The native program on a headless sway of the test's own, in a private runtime directory, with
// no Xwayland and one 1024 x 768 output at scale 1. Every window floats, so it is shown at
// exactly its own size where a tiled one would be stretched; grim grabs it and swaymsg closes
// it. Sway refuses to run as root, so as root both sway and the program run as nobody. The
// program runs with the SDL2 interposer preloaded, counting its presents.
class CSwayDisplay : public CDisplay {
 public:
  CSwayDisplay() = default;
  ~CSwayDisplay() override;

  bool Start() override;
  void Stop() override;
  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override;
  bool FindWindow(milliseconds timeout) override;
  std::string Title() override;
  int Width() override;
  int Height() override;
  std::vector<uint32_t> Grab() override;
  // xdg_toplevel.close, which sway sends for its kill command.
  void RequestClose() override;
  long Presents() override;
  // SIGKILL, as a crash would end it.
  bool KillServer() override;

  // How the window reached sway: "xdg_shell" for a native Wayland window.
  std::string Shell();

 private:
  // Sway's answer to an IPC message of `type` (get_tree, get_outputs), or a command; false if it
  // could not be had or parsed.
  bool Ask(const std::vector<std::string>& message, nlohmann::json& answer);
  // The launched program's window in sway's tree; a null value while there is none.
  nlohmann::json Window();
  // The output's pixels in that rectangle, grabbed by grim; empty if they could not be read.
  std::vector<uint32_t> Capture(int x, int y, int width, int height);

  // The private runtime folder, which sway and the program share; empty while stopped.
  std::unique_ptr<CTempDir> folder;
  std::string directory;  // its path
  std::string ipcSocket;
  std::string waylandSocket;
  CChild sway;
  pid_t pid = -1;
  // What the output shows where no window is.
  uint32_t background = 0;
};

// Empty where sway, swaymsg and grim are installed; otherwise the first that is missing.
std::string SwayUnavailable();
