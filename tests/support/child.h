#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using std::chrono::milliseconds;

// A child process whose standard output is captured; killed on destruction if still running.
class CChild {
 public:
  CChild() = default;
  CChild(const CChild&) = delete;
  CChild& operator=(const CChild&) = delete;
  ~CChild();

  // Runs argv[0] (a path) with exactly the environment `env`.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  // Runs `body` in a fork of this process; if it returns, the child exits with kBodyReturned.
  bool Fork(const std::function<void()>& body);

  // False when the child is still running after `timeout`.
  bool Wait(milliseconds timeout);
  bool Running();
  void Signal(int signal) const;
  // Waits until the child has a handler for `signal` (SDL2 installs its own for SIGTERM and
  // SIGINT in SDL_Init); false if it ended or `timeout` passed first.
  bool AwaitHandler(int signal, milliseconds timeout);

  pid_t pid = -1;
  int status = 0;  // the wait status, once Wait has returned true
  std::string output;

  static constexpr int kBodyReturned = 99;

 private:
  void Drain();
  int outFd = -1;
  bool reaped = false;
};

// An argv or envp for execve: pointers into `strings`, which must outlive it, ended by a null.
// Made before a fork, so that the child allocates nothing before it execs.
std::vector<char*> ExecList(const std::vector<std::string>& strings);

// "exit N" or "signal N": how a wait status reads in a failure message.
std::string DescribeStatus(int status);

// This process's environment without anything that picks a display or an SDL2 driver, plus
// `extra` ("NAME=value" each).
std::vector<std::string> CleanEnvironment(std::initializer_list<std::string> extra);
