#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/program_watch.h"

// Reading what the SDL2 interposer (support/sdl_interposer.h) writes about a program.

// The environment of every start of the real program: a clean one (CleanEnvironment) with the
// kind's `variables`, what points the program at its display; the interposer at `interposer`
// preloaded, counting the program's presents in `presents`; and the test's own `extra` on top.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& variables,
                                            const std::string& interposer,
                                            const std::string& presents,
                                            const std::vector<std::string>& extra = {});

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
