#include "support/child.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "support/read_until.h"
#include "support/wait.h"

namespace {

// Long enough for any output a child leaves behind to be read after it ends.
constexpr milliseconds kDrainCeiling(10000);

// Every signal handled as by default and none blocked, whatever this process inherited: a test
// started as a background job of a script ignores SIGINT and SIGQUIT, and execve would pass that
// on to the program, which would then never see the SIGINT a test sends it.
void ResetSignals() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) std::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The child's end of the pipe becomes its stdout; stdin is closed off. It runs as `runAs` if
// given, and only then asks for its death signal, since a change of user clears that request;
// if this process is already gone by then, the request came too late and the child ends here.
void BecomeChild(int pipeWrite, int deathSignal, uid_t runAs, pid_t parent) {
  ResetSignals();
  dup2(pipeWrite, STDOUT_FILENO);
  close(pipeWrite);
  const int devNull = open("/dev/null", O_RDONLY);
  dup2(devNull, STDIN_FILENO);
  close(devNull);
  if (runAs != static_cast<uid_t>(-1) &&
      (setgroups(0, nullptr) != 0 || setgid(runAs) != 0 || setuid(runAs) != 0)) {
    _exit(126);
  }
  prctl(PR_SET_PDEATHSIG, deathSignal);
  if (getppid() != parent) _exit(125);
}

// The state letter of /proc/PID/stat: R, S, T (stopped), Z, ...
char ProcessState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t end = stat.rfind(") ");
  return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// Whether a process in `state` has ended: a zombie, or gone from /proc.
bool Ended(char state) { return state == 'Z' || state == '?'; }

// The processor time of one process and of its children that it has reaped, in clock ticks; -1
// once it is gone.
long long ProcessTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  // The name in parentheses may hold spaces; user and system time, then those of the reaped
  // children, are the 12th to 15th fields after it.
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string skipped;
  for (int i = 0; i < 11; ++i) fields >> skipped;
  std::array<long long, 4> times{};
  for (long long& time : times) fields >> time;
  return fields ? times[0] + times[1] + times[2] + times[3] : -1;
}

// The running children of each of the process's threads: a browser starts its own processes
// from threads of its own.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  // A process can end while its threads are read: the error ends the list, never the test.
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end;
       task.increment(error)) {
    std::ifstream file(task->path() / "children");
    pid_t child = 0;
    while (file >> child) children.push_back(child);
  }
  return children;
}

}  // namespace

CChild::~CChild() { End(); }

CChild& CChild::operator=(CChild&& other) noexcept {
  End();
  deathSignal = other.deathSignal;
  runAs = other.runAs;
  stderrSilenced = other.stderrSilenced;
  descriptor3 = other.descriptor3;
  pid = std::exchange(other.pid, -1);
  output = std::move(other.output);
  outFd = std::exchange(other.outFd, -1);
  reaped = other.reaped;
  waitStatus = other.waitStatus;
  return *this;
}

void CChild::End() {
  if (pid > 0 && !reaped) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (outFd >= 0) close(outFd);
  outFd = -1;
}

bool CChild::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args = ExecList(argv);
  std::vector<char*> envp = ExecList(env);
  return Fork([&] {
    if (stderrSilenced) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDERR_FILENO);
      close(devNull);
    }
    // dup2 onto itself would leave the descriptor closed on exec.
    if (descriptor3 == 3) fcntl(3, F_SETFD, 0);
    if (descriptor3 >= 0 && descriptor3 != 3) dup2(descriptor3, 3);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  });
}

bool CChild::Fork(const std::function<void()>& body) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::fflush(nullptr);
  const pid_t parent = getpid();
  pid = fork();
  if (pid == 0) {
    BecomeChild(fds[1], deathSignal, runAs, parent);
    body();
    std::fflush(stdout);
    _exit(kBodyReturned);
  }
  close(fds[1]);
  outFd = fds[0];
  fcntl(outFd, F_SETFL, O_NONBLOCK);
  return pid > 0;
}

bool CChild::Reap(milliseconds drainCeiling) {
  // A child never started has no process: waitpid(-1) would take another child's status.
  if (reaped || pid <= 0) return false;
  const auto whatIsThere = [](const std::string&) { return true; };
  ReadUntil(outFd, output, whatIsThere, milliseconds(0));
  if (waitpid(pid, &waitStatus, WNOHANG) != pid) return true;
  reaped = true;
  // The child is gone: read on until the pipe ends, or for the ceiling if a process the child
  // started still holds its end.
  const auto toItsEnd = [](const std::string&) { return false; };
  ReadUntil(outFd, output, toItsEnd, drainCeiling);
  return false;
}

bool CChild::Running() { return Reap(kDrainCeiling); }

bool CChild::Stop(int signal, milliseconds grace) {
  if (pid <= 0) return true;
  Signal(signal);
  const bool ended = PollUntilOrNoProgressFor(grace, [&] { return !Reap(kDrainCeiling); });
  End();
  return ended;
}

std::string CChild::Outcome() {
  if (pid <= 0) return "never started";
  if (Running()) return "still running";
  if (WIFEXITED(waitStatus)) return "exit " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return "signal " + std::to_string(WTERMSIG(waitStatus));
  return "status " + std::to_string(waitStatus);
}

// Never to -1 or 0, every process or this one's group, nor to a pid reaped and free for reuse.
void CChild::Signal(int signal) const {
  if (pid > 0 && !reaped) kill(pid, signal);
}

long long CChild::ProcessorTicks() const { return ProcessorTicksOf(pid); }

long long ProcessorTicksOf(pid_t pid) {
  long long ticks = ProcessTicks(pid);
  if (ticks < 0) return -1;
  std::vector<pid_t> pending = ChildrenOf(pid);
  while (!pending.empty()) {
    const pid_t next = pending.back();
    pending.pop_back();
    ticks += std::max(ProcessTicks(next), 0LL);
    const std::vector<pid_t> children = ChildrenOf(next);
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return ticks;
}

bool HasEnded(pid_t pid) { return Ended(ProcessState(pid)); }

// A stop asks no work of the process, which uses no processor time on its way: it only waits for
// its next turn on a processor, or for the end of an uninterruptible wait in the kernel. What
// shows it under way is its state changing (D to R to T), and one that stays in a state other
// than stopped for kStillCeiling is given up.
bool CChild::Pause() {
  Signal(SIGSTOP);
  char state = '?';
  const auto stoppedOrGone = [&] {
    state = ProcessState(pid);
    return state == 'T' || Ended(state);
  };
  const auto changes = [&] { return static_cast<long long>(state); };
  PollUntilOrNoProgressFor(kStillCeiling, stoppedOrGone, changes, milliseconds(1));
  return state == 'T';
}

std::vector<char*> ExecList(const std::vector<std::string>& strings) {
  std::vector<char*> list;
  list.reserve(strings.size() + 1);
  for (const std::string& text : strings) list.push_back(const_cast<char*>(text.c_str()));
  list.push_back(nullptr);
  return list;
}

std::string FindExecutable(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(directory) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

std::vector<std::string> WithOverrides(std::vector<std::string> env,
                                       const std::vector<std::string>& overrides) {
  for (const std::string& entry : overrides) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    const auto same = std::find_if(env.begin(), env.end(),
                                   [&](const std::string& had) { return had.rfind(name, 0) == 0; });
    if (same != env.end()) {
      *same = entry;
    } else {
      env.push_back(entry);
    }
  }
  return env;
}

std::vector<std::string> Without(std::vector<std::string> env,
                                 const std::vector<std::string>& starts) {
  const auto unset = [&](const std::string& entry) {
    const auto named = [&](const std::string& start) { return entry.rfind(start, 0) == 0; };
    return std::any_of(starts.begin(), starts.end(), named);
  };
  env.erase(std::remove_if(env.begin(), env.end(), unset), env.end());
  return env;
}

std::vector<std::string> EnvironmentOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> entries;
  std::string entry;
  while (std::getline(file, entry, '\0')) entries.push_back(entry);
  return entries;
}

std::vector<std::string> CleanEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> inherited;
  for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
  return WithOverrides(Without(std::move(inherited), {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_"}),
                       overrides);
}
