#pragma once

#include <string>

// A stand-in for SDL2's functions that sits ahead of SDL2 itself: linked into a test, or
// preloaded (LD_PRELOAD) into the real program. Each call goes on to SDL2, and:
// - OVALITH_FAIL = "<SDL function>@<n>[=<status>]": the n-th call of that function (counted
//   from 1) sets SDL's error text to FailureText(function) and returns failure instead (a null
//   handle, or the status, -1 unless given), so that a failure can be had with a known text on
//   any SDL version;
// - OVALITH_STALE_QUIT set: an SDL_PollEvent that finds the queue empty leaves an SDL_QUIT in
//   the event record, as stale memory might hold one, which a reader must not take for an event;
// - OVALITH_PRESENTS = "<file>": every SDL_RenderPresent rewrites the file with the number of
//   presents so far, so that a test can follow the program's frames where it cannot see them;
// - OVALITH_CALLS = "<file>": every call that the executable itself makes to one of the SDL2
//   functions the program uses, and its new[] and delete[], is appended to the file as one line
//   (see CallLine in the source), so that a test can read which calls were made, in which order,
//   with which arguments, and what the frame buffer held at each upload. Calls that SDL2 makes
//   within itself are left out.
// - OVALITH_COUNTER and OVALITH_FREQUENCY = "<decimal>": what SDL_GetPerformanceCounter and
//   SDL_GetPerformanceFrequency return instead of the real counter's readings, so that the
//   stopwatch's arithmetic can be checked on exact values.
constexpr const char* kFailVariable = "OVALITH_FAIL";
constexpr const char* kCounterVariable = "OVALITH_COUNTER";
constexpr const char* kStaleQuitVariable = "OVALITH_STALE_QUIT";
constexpr const char* kFrequencyVariable = "OVALITH_FREQUENCY";
constexpr const char* kPresentsVariable = "OVALITH_PRESENTS";
constexpr const char* kCallsVariable = "OVALITH_CALLS";

inline std::string FailureText(const std::string& function) {
  return function + " failed on purpose";
}

// The line the program prints when SDL2 function SDL_<call> fails by injection.
inline std::string InjectedFailureLine(const std::string& call) {
  return "Error in CSDL::" + call + " : " + FailureText("SDL_" + call) + "\n";
}
