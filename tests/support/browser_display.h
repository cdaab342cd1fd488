#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/child.h"
#include "support/display.h"
#include "support/driver_channel.h"
#include "support/temp_dir.h"

// The web build in a browser of the test's own, started and driven by tests/browser/driver.js
// (puppeteer-core on Debian's browser), which serves build/web itself on a free port of
// 127.0.0.1. The driver process stands for the program: its stdout is the program's output as
// the page shows it, and it exits with the status the page shows. The program's window is the
// page's canvas, grabbed as an element screenshot at one device pixel per CSS pixel; the window
// system's close is the page's Close control, the program's from the moment the click reaches
// the page. A script the test puts before the page's own counts the frames the program draws,
// notes that moment and holds its timers to pause it. Each kind is a browser.
class CBrowserDisplay : public CDisplay {
 public:
  ~CBrowserDisplay() override;

  bool Start() override;
  void Stop() override;
  bool Launch(CChild& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) override;
  // Once the page has started the program.
  bool FindWindow(milliseconds timeout) override;
  std::string Title() override;
  int Width() override;
  int Height() override;
  std::vector<uint32_t> Grab() override;
  void RequestClose() override;
  long Presents() override;
  long PresentsAtClose() override { return presentsAtClose; }
  bool Pause(CChild& program) override;
  bool Resume(CChild& program) override;

  // For the page's own tests, set before Launch: the device pixels per CSS pixel; and whether
  // the driver stays, to be asked about the page, after the program ended, until Stop.
  void SetScale(int devicePixelsPerCssPixel) { scale = devicePixelsPerCssPixel; }
  void SetLinger(bool stays) { linger = stays; }
  // The driver's answer to `request` (see driver.js), in `answer`; false with the error there.
  bool Ask(const std::string& request, std::string& answer);

 protected:
  // "chromium" or "firefox", as driver.js names them, and the browser's executable (empty where
  // it is not installed).
  virtual const char* Browser() const = 0;
  virtual const char* Executable() const = 0;
  // What the browser needs in its environment beyond the test's own (an X display).
  virtual std::vector<std::string> BrowserEnvironment() { return {}; }

 private:
  std::pair<int, int> CssSize();

  std::unique_ptr<CTempDir> directory;  // the profile's and the browser's temporary files
  CDriverChannel control;
  CChild* driver = nullptr;  // the program's CChild, from Launch to Stop
  int scale = 1;
  bool linger = false;
  long presentsAtClose = -1;
};

// Empty where the web build, node, the driver's modules, `browser`'s `executable` and setpriv are
// all there; otherwise the first that is missing.
std::string BrowserUnavailable(const char* browser, const char* executable);
