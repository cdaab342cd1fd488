/*
 * Runs the browser driver under node in the caller's CChild and turns the display's calls into
 * requests on a socket pair, whose other end the driver holds as descriptor 3. Start makes the
 * folder that Launch names to the driver and Grab writes to, so it must come first; Launch
 * attaches the socket, and the later questions about the page go through Ask. Where a request
 * fails, the caller gets an empty or negative value or false, in some cases with a test failure
 * recorded too.
 */
#include "support/browser_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/picture.h"
#include "support/tool.h"
#include "support/wait.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWebDir = OVALITH_WEB_DIR;
constexpr const char* kDriver = OVALITH_BROWSER_DRIVER;
constexpr const char* kModules = OVALITH_BROWSER_MODULES;
constexpr const char* kNode = NODE_EXE;

bool CanRun(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

CBrowserDisplay::~CBrowserDisplay() { Stop(); }

std::string BrowserUnavailable(const char* browser, const char* executable) {
  if (*kWebDir == '\0') {
    return "no web build given (configure with -DOVALITH_WEB_DIR=.../build/web)";
  }
  for (const char* file : {"index.html", "ovalith.js", "ovalith.wasm"}) {
    if (!fs::is_regular_file(fs::path(kWebDir) / file)) {
      return std::string(kWebDir) + "/" + file + " is missing";
    }
  }
  if (*kNode == '\0') return "node is not installed";
  if (!fs::is_directory(fs::path(kModules) / "puppeteer-core")) {
    return std::string("puppeteer-core is not installed in ") + kModules;
  }
  // An empty path, as for a browser that is not installed, fails here as well, since access finds
  // no such file.
  if (!CanRun(executable)) return std::string(browser) + " is not installed";
  if (!CanRun("/usr/bin/setpriv")) return "setpriv is not installed";
  if (FindExecutable("convert").empty()) return "ImageMagick is not installed";
  return "";
}

bool CBrowserDisplay::Start() {
  directory = std::make_unique<CTempDir>();
  return !directory->Path().empty();
}

// The driver closes its browser before it lets go of the socket; one that ended or stood still
// holding on is killed, and with it the browser.
void CBrowserDisplay::Stop() {
  // The driver is null before Launch and after a first Stop, so the destructor's call kills
  // nothing through an old pointer. A grace of zero still waits for the killed process, in
  // CChild::End.
  if (!control.Close() && driver != nullptr) driver->Stop(SIGKILL, milliseconds(0));
  driver = nullptr;
  directory.reset();
}

bool CBrowserDisplay::Launch(CChild& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
  // The program's variables travel inside the JSON argument, apart from node's own environment
  // below. Only the first equals sign splits an entry, so A=b=c gives A the value b=c; an entry
  // without one is dropped.
  nlohmann::json variables = nlohmann::json::object();
  for (const std::string& entry : environment) {
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  nlohmann::json config;
  config["browser"] = Browser();
  config["executable"] = Executable();
  config["web"] = kWebDir;
  config["directory"] = directory->Path();
  config["arguments"] = arguments;
  config["environment"] = variables;
  config["scale"] = scale;
  config["linger"] = linger;
  config["still"] = kStillCeiling.count();
  // Node, like the browser, keeps its temporary files (a compile cache) in the run's folder.
  const std::vector<std::string> env = WithOverrides(
      CleanEnvironment({std::string("NODE_PATH=") + kModules, "TMPDIR=" + directory->Path()}),
      BrowserEnvironment());

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  program.descriptor3 = ends[1];
  const bool started = program.Start({kNode, kDriver, config.dump()}, env);
  // With this copy left open, the driver's end would not show as end of file on the socket.
  close(ends[1]);
  control.Attach(ends[0], program);
  driver = &program;
  // True says only that the fork worked: where node cannot be executed, the child ends with status
  // 127.
  return started;
}

bool CBrowserDisplay::Ask(const std::string& request, std::string& answer) {
  return control.Ask(request, answer);
}

bool CBrowserDisplay::FindWindow(milliseconds timeout) {
  std::string status;
  // A failed request ends the wait too, with its error in status, which then does not read as
  // running.
  PollUntilOrNoProgressFor(
      timeout, [&] { return !Ask("status", status) || status != "loading"; }, nullptr,
      milliseconds(20));
  return status == "running";
}

std::string CBrowserDisplay::Title() {
  std::string title;
  return Ask("title", title) ? title : "";
}

int CBrowserDisplay::Width() { return CssSize().first; }
int CBrowserDisplay::Height() { return CssSize().second; }

// The canvas's box on the page, in CSS pixels; -1 where it is not a whole number.
std::pair<int, int> CBrowserDisplay::CssSize() {
  std::string size;
  double width = -1;
  double height = -1;
  // An answer of "640 480" gives 640 and 480, "640.5 480" gives -1 and 480, and a failed request
  // leaves both at -1.
  if (Ask("size", size)) std::istringstream(size) >> width >> height;
  const auto whole = [](double value) {
    return value == static_cast<int>(value) ? static_cast<int>(value) : -1;
  };
  return {whole(width), whole(height)};
}

// The browser's screenshot is a PNG; ImageMagick turns it into the binary PPM that every kind's
// grab is read from, so that one decoder reads them all.
std::vector<uint32_t> CBrowserDisplay::Grab() {
  std::string shot;
  if (!Ask("grab", shot)) return {};
  const std::string file = directory->File("grab.png");
  // The temporary stream is closed at the end of this condition, so the file is written out before
  // it is decoded.
  if (!(std::ofstream(file, std::ios::binary) << shot)) return {};
  const std::vector<CPicture> frames = DecodeImage("png:" + file);
  if (frames.size() != 1) return {};
  return frames.front().pixels;
}

void CBrowserDisplay::RequestClose() {
  std::string presents;
  if (Ask("close", presents)) {
    presentsAtClose = std::stol(presents);
  } else {
    ADD_FAILURE() << "the page's Close control: " << presents;
  }
}

long CBrowserDisplay::Presents() {
  std::string count;
  if (Ask("presents", count)) return std::stol(count);
  // Asked only after the request failed: an ended program has left its last count with the
  // channel, and a failure on a live one is an error.
  if (control.Ended()) return control.FinalPresents();
  ADD_FAILURE() << "no count of presents: " << count;
  return -1;
}

// The CChild is the driver, not the page: stopping that process would leave nobody to answer, so
// the page is paused by request.
bool CBrowserDisplay::Pause(CChild& /*program*/) {
  std::string error;
  if (Ask("pause", error)) return true;
  ADD_FAILURE() << "pausing the page: " << error;
  return false;
}

bool CBrowserDisplay::Resume(CChild& /*program*/) {
  std::string error;
  if (Ask("resume", error)) return true;
  ADD_FAILURE() << "resuming the page: " << error;
  return false;
}
