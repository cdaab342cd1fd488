#pragma once

// The Wine display kind's display, which the tests of the Windows downloads make and use too.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/temp_dir.h"
#include "support/x_display.h"

// The Windows build under Wine, on an Xvfb of its own with no window manager: Wine turns the
// WM_DELETE_WINDOW the test sends into the window's close command, as for the close button.
// Each display runs on its own copy of the prepared prefix, a fresh Windows that no test has
// touched, beside it. Wine runs a program in the process it was started as, and marks its
// windows with that process id. The Wine kind (WineKind()) makes it as it is; the tests of the
// Windows downloads set what it runs, and use its prefix.
class CWineDisplay : public CXDisplay {
 public:
  ~CWineDisplay() override { Stop(); }

  bool Start() override;
  void Stop() override;
  // Runs `command` with `arguments` after it, in this display's prefix.
  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override;
  // Where the program is `startedImage`, a process that the command starts, its window is that
  // process's, once it runs.
  bool FindWindow(milliseconds timeout) override;

  // What Start puts into the prefix once it is copied, before anything runs there (a download
  // unpacked, or installed); Start fails where it does, having said why.
  std::function<bool(CWineDisplay&)> prepare;
  // What Launch asks Wine to run, a Windows or Unix path and its arguments: by default the
  // tested build.
  std::vector<std::string> command;
  // Where set, the program is not the command itself but the process that it starts of this
  // image, a Windows file name ("ovalith.exe"): a program started through a shortcut runs in a
  // process of its own, not the command's child, and its window is marked with that process id.
  std::string startedImage;

  const std::string& DisplayName() const { return server.DisplayName(); }
  // This display's prefix, and the Unix path of a Windows one in it ("C:\\Program Files").
  std::filesystem::path Prefix() const { return Folder() / "prefix"; }
  std::filesystem::path UnixPath(const std::string& windowsPath) const;
  // The environment that points Wine at this display and its prefix, and `extra` on top.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;
  // Runs Wine with `arguments` ("cmd", "/c", ...) in this prefix to its end in `tool`, whose
  // output is then what it printed. True once it has ended, whatever its status.
  bool Run(CChild& tool, const std::vector<std::string>& arguments,
           const std::vector<std::string>& extra = {});
  // Waits until every process of this prefix has ended and its wineserver with them, which
  // writes the registry out to the prefix's .reg files; true if it did.
  bool AwaitServerEnd();

 private:
  // The folder of this display's prefix and of the home Wine is given; empty while stopped.
  std::filesystem::path Folder() const { return folder ? folder->Path() : ""; }
  std::unique_ptr<CTempDir> folder;
};

// The tested Windows build, and the probe of what Windows' own calls see beside it
// (tests/tools/windows_probe.cpp); empty where no Windows build was given.
std::string WindowsExe();
std::string WindowsProbe();
