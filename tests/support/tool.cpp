/*
 * Starts a child process, polls it until it ends or stands still, and reduces its outcome to a
 * bool.
 */
#include "support/tool.h"

#include "support/wait.h"

bool RunToEnd(CChild& tool, const std::vector<std::string>& argv,
              const std::vector<std::string>& env, const std::function<long long()>& progress,
              milliseconds step) {
  if (!tool.Start(argv, env)) return false;
  // One sum stands for both measures, so a rise in either counts as progress.
  const auto moves = [&] { return tool.ProcessorTicks() + (progress ? progress() : 0); };
  const auto ended = [&] { return !tool.Running(); };
  PollUntilOrNoProgressFor(kStillCeiling, ended, moves, step);
  // The poll's own result is dropped: whether the tool ended or was given up, only its outcome
  // decides.
  return tool.Outcome() == "exit 0";
}

bool RunQuietly(CChild& tool, const std::vector<std::string>& argv,
                const std::vector<std::string>& env, const std::function<long long()>& progress,
                milliseconds step) {
  tool.stderrSilenced = true;
  return RunToEnd(tool, argv, env, progress, step);
}
