#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Empty when the two pictures (row by row, `width` wide) are the same; otherwise how many pixels
// differ and the first of them, which reads better in a failure than two dumps of 307,200 words.
std::string DescribeDifference(const std::vector<uint32_t>& actual,
                               const std::vector<uint32_t>& expected, int width);

// Takes pictures with `grab` until one is the finished trace, `running` turns false or
// `timeout` passes; empty when it was the finished trace, otherwise how the last one differed.
// The ceiling is the caller's: under the sanitizers and on two cores a frame can take many
// times its 20 ms.
std::string AwaitFinishedTrace(const std::function<std::vector<uint32_t>()>& grab,
                               const std::function<bool()>& running,
                               std::chrono::milliseconds timeout);
