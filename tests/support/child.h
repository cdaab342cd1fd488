#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using std::chrono::milliseconds;

// A child process whose standard output is captured; killed on destruction if still running,
// and killed by the kernel with `deathSignal` if this process dies first (a test killed by its
// timeout takes its children with it).
class CChild {
 public:
  CChild() = default;
  CChild(const CChild&) = delete;
  CChild& operator=(const CChild&) = delete;
  // Kills and reaps this child if it still runs, then takes `other`'s place: `program =
  // CChild()` readies a member for another Start.
  CChild& operator=(CChild&& other) noexcept;
  ~CChild();

  // Runs argv[0] (a path) with exactly the environment `env`.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  // Runs `body` in a fork of this process; if it returns, the child exits with kBodyReturned.
  bool Fork(const std::function<void()>& body);

  // Sends `signal`, waits up to `grace` for the child to end, then kills it outright and reaps
  // it: the one way a server is stopped. True if it ended within `grace`. A wait on the program
  // goes through CProgramWatch, which follows its progress instead.
  bool Stop(int signal, milliseconds grace);
  bool Running();
  void Signal(int signal) const;
  // Stops the child where it stands (SIGSTOP) and waits until it is seen stopped; true if it is.
  bool Pause();
  void Resume() const { Signal(SIGCONT); }
  // The processor time the child and the processes it started have used so far, in clock
  // ticks; -1 once it is gone. What shows a slow start-up going on, under emulation or memcheck,
  // or a browser's beside its driver, before it shows anything else.
  long long ProcessorTicks() const;

  // Set before Start or Fork: the signal the child gets if this process dies, and the user it
  // runs as (-1: this process's own). Xvfb cleans up after itself on SIGTERM; anything else is
  // best killed outright, stopped or not.
  int deathSignal = SIGKILL;
  uid_t runAs = static_cast<uid_t>(-1);
  // Set before Start: standard error goes to /dev/null (a tool whose messages are noise), and
  // `descriptor3`, one of this process's, becomes the child's descriptor 3, kept across its exec
  // (the browser driver's end of its socket).
  bool stderrSilenced = false;
  int descriptor3 = -1;

  // How the child stands: "exit N" or "signal N" once it has ended, "still running" before.
  // What a wait that gave up reports, never a status the child has not had.
  std::string Outcome();

  pid_t pid = -1;
  std::string output;

  static constexpr int kBodyReturned = 99;

 private:
  // Reaps the child if it has ended, then reads what is left in the pipe, up to its end or for
  // `drainCeiling`, since a grandchild may hold the pipe open long after; true while it runs.
  bool Reap(milliseconds drainCeiling);
  // Kills the child if it has not been reaped, then reaps it and closes the pipe.
  void End();
  int outFd = -1;
  bool reaped = false;
  int waitStatus = 0;  // meaningful only once reaped
};

// The processor time that process `pid` and the processes it started have used so far, in clock
// ticks; -1 once it is gone: CChild::ProcessorTicks, for a process known only by its id.
long long ProcessorTicksOf(pid_t pid);
// Whether process `pid` has ended, reaped or not yet.
bool HasEnded(pid_t pid);

// An argv or envp for execve: pointers into `strings`, which must outlive it, ended by a null.
// Made before a fork, so that the child allocates nothing before it execs.
std::vector<char*> ExecList(const std::vector<std::string>& strings);

// The path of executable `name` on the PATH; empty where there is none.
std::string FindExecutable(const std::string& name);

// `env` ("NAME=value" each) with each of `overrides` in place of the entry of its name, or added
// after them: one added beside an entry of the same name would be lost, since getenv finds the
// first.
std::vector<std::string> WithOverrides(std::vector<std::string> env,
                                       const std::vector<std::string>& overrides);

// `env` without the entries whose names start with any of `starts` ("XDG_", "TMPDIR="): what
// must be unset, not given another value.
std::vector<std::string> Without(std::vector<std::string> env,
                                 const std::vector<std::string>& starts);

// This process's environment without anything that picks a display or an SDL2 driver, with
// `overrides` in place (WithOverrides).
std::vector<std::string> CleanEnvironment(const std::vector<std::string>& overrides);

// What process `pid` was started with, "NAME=value" each; read it once the process runs its
// program, since before its exec the file shows its parent's environment.
std::vector<std::string> EnvironmentOf(pid_t pid);
