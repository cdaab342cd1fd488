#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/child.h"

// Reading what the SDL2 interposer (support/sdl_interposer.h) writes about a program.

// The number of frames presented so far by a program started with OVALITH_PRESENTS=`file`; 0
// before its first.
long PresentsSoFar(const std::string& file);

// Waits until `program`, started with OVALITH_PRESENTS=`file`, has presented at least `frames`
// frames; false if it ended first, or stood still for two minutes: no new frame and, before the
// first, no processor time used. Under memcheck on two loaded cores the whole trace takes longer
// than any fixed ceiling would allow, so each sign of progress starts the ceiling again.
bool AwaitPresents(CChild& program, const std::string& file, long frames);

// The lines of `file`, without their line ends; empty if there is no such file.
std::vector<std::string> ReadLines(const std::string& file);

// How the call log describes an upload of `picture` (0xAARRGGBB words, row by row): worked out
// here from the picture itself, in the log's own terms.
std::string UploadDigest(const std::vector<uint32_t>& picture);
