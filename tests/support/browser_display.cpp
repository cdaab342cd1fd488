#include "support/browser_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kWebDir = OVALITH_WEB_DIR;
constexpr const char* kDriver = OVALITH_BROWSER_DRIVER;
constexpr const char* kModules = OVALITH_BROWSER_MODULES;
constexpr const char* kNode = NODE_EXE;
// A screenshot or a click under load takes a second or so; starting a browser several.
constexpr milliseconds kAnswerCeiling(120000);
// The driver closes its browser before it lets go of the socket.
constexpr milliseconds kShutdownCeiling(60000);

bool CanRun(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

CBrowserDisplay::~CBrowserDisplay() { Stop(); }

std::string CBrowserDisplay::Unavailable() {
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
  if (!CanRun(Executable())) return std::string(Browser()) + " is not installed";
  if (!CanRun("/usr/bin/setpriv")) return "setpriv is not installed";
  return "";
}

bool CBrowserDisplay::Start() {
  directory = std::make_unique<CTempDir>();
  return !directory->Path().empty();
}

void CBrowserDisplay::Stop() {
  if (control >= 0) {
    shutdown(control, SHUT_WR);
    if (!Receive([](const std::string&) { return false; }, kShutdownCeiling) && driverPid > 0) {
      kill(driverPid, SIGKILL);
    }
    close(control);
    control = -1;
  }
  directory.reset();
}

bool CBrowserDisplay::Launch(CChild& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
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
  // Node, like the browser, keeps its temporary files (a compile cache) in the run's folder.
  std::vector<std::string> env;
  for (std::string& entry : CleanEnvironment({})) {
    if (entry.rfind("TMPDIR=", 0) != 0) env.push_back(std::move(entry));
  }
  env.push_back(std::string("NODE_PATH=") + kModules);
  env.push_back("TMPDIR=" + directory->Path());
  for (std::string& entry : BrowserEnvironment()) env.push_back(std::move(entry));

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const std::vector<std::string> argv = {kNode, kDriver, config.dump()};
  std::vector<char*> args = ExecList(argv);
  std::vector<char*> envp = ExecList(env);
  const int driverEnd = ends[1];
  const bool started = program.Fork([&] {
    // fd 3 is the driver's end of the socket, kept across exec.
    if (driverEnd == 3) {
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(driverEnd, 3);
    }
    execve(args[0], args.data(), envp.data());
    _exit(127);
  });
  close(ends[1]);
  control = ends[0];
  driverPid = program.pid;
  return started;
}

bool CBrowserDisplay::Receive(const std::function<bool(const std::string&)>& complete,
                              milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!complete(received)) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd readable{control, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(std::min<long long>(left, 100))) <= 0) continue;
    char chunk[65536];
    const ssize_t n = read(control, chunk, sizeof chunk);
    if (n <= 0) return true;  // the driver has gone
    received.append(chunk, static_cast<size_t>(n));
  }
  return true;
}

bool CBrowserDisplay::Ask(const std::string& request, std::string& answer) {
  answer.clear();
  if (ended) {
    answer = "the program has ended";
    return false;
  }
  if (control < 0) {
    answer = "no driver";
    return false;
  }
  const std::string line = request + "\n";
  if (send(control, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    answer = "the driver does not listen";
  }
  // "ok N\n" or "error N\n" and N bytes, or "ended N\n" once the program has ended.
  size_t headerEnd = std::string::npos;
  size_t length = 0;
  const auto complete = [&](const std::string& buffer) {
    headerEnd = buffer.find('\n');
    if (headerEnd == std::string::npos) return false;
    std::istringstream header(buffer.substr(0, headerEnd));
    std::string word;
    header >> word >> length;
    return word == "ended" || buffer.size() >= headerEnd + 1 + length;
  };
  if (!Receive(complete, kAnswerCeiling) || !complete(received)) {
    answer = "no answer to " + request;
    return false;
  }
  const std::string word = received.substr(0, received.find(' '));
  if (word == "ended") {
    ended = true;
    finalPresents = static_cast<long>(length);
    answer = "the program has ended";
    return false;
  }
  answer = received.substr(headerEnd + 1, length);
  received.erase(0, headerEnd + 1 + length);
  return word == "ok";
}

bool CBrowserDisplay::FindWindow(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string status;
  while (Clock::now() < deadline && Ask("status", status)) {
    if (status == "running") return true;
    if (status != "loading") return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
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
  if (Ask("size", size)) std::istringstream(size) >> width >> height;
  const auto whole = [](double value) {
    return value == static_cast<int>(value) ? static_cast<int>(value) : -1;
  };
  return {whole(width), whole(height)};
}

std::vector<uint32_t> CBrowserDisplay::Grab() {
  std::string shot;
  if (!Ask("grab", shot)) return {};
  const size_t headerEnd = shot.find('\n');
  size_t width = 0;
  size_t height = 0;
  std::istringstream(shot.substr(0, headerEnd)) >> width >> height;
  const size_t count = width * height;
  if (headerEnd == std::string::npos || shot.size() - headerEnd - 1 != count * 3) return {};
  std::vector<uint32_t> pixels(count);
  const auto* rgb = reinterpret_cast<const unsigned char*>(shot.data() + headerEnd + 1);
  for (size_t i = 0; i < count; ++i) {
    pixels[i] = 0xFF000000u | (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[(i * 3) + 1]} << 8) |
                rgb[(i * 3) + 2];
  }
  return pixels;
}

void CBrowserDisplay::RequestClose() {
  std::string error;
  if (!Ask("close", error)) ADD_FAILURE() << "the page's Close control: " << error;
}

long CBrowserDisplay::Presents() {
  std::string count;
  if (Ask("presents", count)) return std::stol(count);
  if (ended) return finalPresents;
  ADD_FAILURE() << "no count of presents: " << count;
  return -1;
}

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
