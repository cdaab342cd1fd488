#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/child.h"

// Runs a tool (argv[0], a path) to its end in `tool`, with exactly the environment `env`; its
// stdout is then `tool.output`. True if it exited with status 0. It is waited for for as long as
// it, and what it started, use processor time, or `progress`, where given, changes: a Wine
// prefix's boot took three minutes on two loaded cores, and a tool that stands still is given up
// within kStillCeiling. Both are read each `step`: a `progress` that walks a folder's tree costs
// more than the few milliseconds of the default.
bool RunToEnd(CChild& tool, const std::vector<std::string>& argv,
              const std::vector<std::string>& env,
              const std::function<long long()>& progress = nullptr,
              milliseconds step = milliseconds(5));

// RunToEnd for a tool whose messages on stderr are noise: they go to /dev/null, and its stdout is
// still `tool.output`.
bool RunQuietly(CChild& tool, const std::vector<std::string>& argv,
                const std::vector<std::string>& env,
                const std::function<long long()>& progress = nullptr,
                milliseconds step = milliseconds(5));
