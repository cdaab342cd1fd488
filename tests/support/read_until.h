#pragma once

#include <chrono>
#include <functional>
#include <string>

// Reads what `fd` (non-blocking or not) holds onto the end of `received`, as it comes, until
// `complete` holds for what was received or `fd` ends: then true. False once `ceiling` has passed
// since the last byte came. The one way a descriptor is read: a child's output, Xvfb's display
// number, the browser driver's answers.
bool ReadUntil(int fd, std::string& received,
               const std::function<bool(const std::string&)>& complete,
               std::chrono::milliseconds ceiling);
