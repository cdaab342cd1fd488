#pragma once

#include <string>

// A stand-in for a few SDL2 functions that sits ahead of SDL2 itself: linked into a test, or
// preloaded (LD_PRELOAD) into the real program. Each call goes on to SDL2 unless:
// - OVALITH_FAIL = "<SDL function>@<n>" names it: the n-th call of that function (counted from
//   1) sets SDL's error text to FailureText(function) and returns failure, so that a
//   failure can be had with a known text on any SDL version;
// - OVALITH_PRESENTS = "<file>": every SDL_RenderPresent rewrites the file with the number of
//   presents so far, so that a test can follow the program's frames where it cannot see them.
constexpr const char* kFailVariable = "OVALITH_FAIL";
constexpr const char* kPresentsVariable = "OVALITH_PRESENTS";

inline std::string FailureText(const std::string& function) {
  return function + " failed on purpose";
}

// The line the program prints when SDL2 function SDL_<call> fails by injection.
inline std::string InjectedFailureLine(const std::string& call) {
  return "Error in CSDL::" + call + " : " + FailureText("SDL_" + call) + "\n";
}
