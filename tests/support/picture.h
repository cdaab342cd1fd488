#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Empty when the two pictures (row by row, `width` wide) are the same; otherwise how many pixels
// differ and the first of them, which reads better in a failure than two dumps of 307,200 words.
std::string DescribeDifference(const std::vector<uint32_t>& actual,
                               const std::vector<uint32_t>& expected, int width);
