#include "support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// The child's end of the pipe becomes its stdout; stdin is closed off.
void BecomeChild(int pipeRead, int pipeWrite) {
  close(pipeRead);
  dup2(pipeWrite, STDOUT_FILENO);
  close(pipeWrite);
  const int devNull = open("/dev/null", O_RDONLY);
  dup2(devNull, STDIN_FILENO);
  close(devNull);
}

}  // namespace

CChild::~CChild() {
  if (pid > 0 && !reaped) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (outFd >= 0) close(outFd);
}

bool CChild::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args = ExecList(argv);
  std::vector<char*> envp = ExecList(env);
  return Fork([&] {
    execve(args[0], args.data(), envp.data());
    _exit(127);
  });
}

bool CChild::Fork(const std::function<void()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(nullptr);
  pid = fork();
  if (pid == 0) {
    BecomeChild(fds[0], fds[1]);
    body();
    std::fflush(stdout);
    _exit(kBodyReturned);
  }
  close(fds[1]);
  outFd = fds[0];
  fcntl(outFd, F_SETFL, O_NONBLOCK);
  return pid > 0;
}

void CChild::Drain() {
  char chunk[4096];
  ssize_t n;
  while ((n = read(outFd, chunk, sizeof chunk)) > 0) output.append(chunk, static_cast<size_t>(n));
}

bool CChild::Running() {
  if (reaped) return false;
  Drain();
  if (waitpid(pid, &status, WNOHANG) != pid) return true;
  reaped = true;
  // The child is gone, so the pipe now ends: read what is left up to its end.
  fcntl(outFd, F_SETFL, 0);
  Drain();
  return false;
}

bool CChild::Wait(milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd readable{outFd, POLLIN, 0};
    poll(&readable, 1, 5);
  }
  return true;
}

void CChild::Signal(int signal) const { kill(pid, signal); }

bool CChild::AwaitHandler(int signal, milliseconds timeout) {
  const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running() && std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(statusFile);
    std::string line;
    while (std::getline(file, line)) {
      if (line.rfind("SigCgt:", 0) != 0) continue;
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      if (((caught >> (signal - 1)) & 1u) != 0) return true;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

std::vector<char*> ExecList(const std::vector<std::string>& strings) {
  std::vector<char*> list;
  list.reserve(strings.size() + 1);
  for (const std::string& text : strings) list.push_back(const_cast<char*>(text.c_str()));
  list.push_back(nullptr);
  return list;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

std::vector<std::string> CleanEnvironment(std::initializer_list<std::string> extra) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        text.rfind("SDL_", 0) == 0) {
      continue;
    }
    env.push_back(text);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}
