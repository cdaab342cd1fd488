#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/program_watch.h"

// Reading what the SDL2 interposer (support/sdl_interposer.h) writes about a program.

// What a program's environment adds to have the interposer at `interposer` preloaded, counting
// its presents in `presents`: the one way every start of the real program is followed.
std::vector<std::string> Interposed(const std::string& interposer, const std::string& presents);

// The number of frames presented so far by a program started with OVALITH_PRESENTS=`file`; 0
// before its first.
long PresentsSoFar(const std::string& file);

// A watch on `program`, started with OVALITH_PRESENTS=`file`, that follows the frames counted
// there, giving up once the program has stood still for kStillCeiling.
CProgramWatch WatchPresentsIn(CChild& program, const std::string& file);

// The lines of `file`, without their line ends; empty if there is no such file.
std::vector<std::string> ReadLines(const std::string& file);

// How the call log describes an upload of `picture` (0xAARRGGBB words, row by row): worked out
// here from the picture itself, in the log's own terms.
std::string UploadDigest(const std::vector<uint32_t>& picture);
