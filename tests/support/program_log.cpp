/*
 * Builds the environment that makes a program report through the interposer, and reads back the
 * files written there. The count file is opened afresh at each query, so a watch sees the number
 * that the running program last wrote.
 */
#include "support/program_log.h"

#include <fstream>

#include "support/sdl_interposer.h"
#include "support/upload_digest.h"

std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& variables,
                                            const std::string& interposer,
                                            const std::string& presents,
                                            const std::vector<std::string>& extra) {
  const std::vector<std::string> interposed = {"LD_PRELOAD=" + interposer,
                                               std::string(kPresentsVariable) + "=" + presents};
  return WithOverrides(WithOverrides(CleanEnvironment(variables), interposed), extra);
}

long PresentsSoFar(const std::string& file) {
  std::ifstream in(file);
  // Stays 0 where the file is absent or still empty, as the extraction then fails.
  long presents = 0;
  in >> presents;
  return presents;
}

CProgramWatch WatchPresentsIn(CChild& program, const std::string& file) {
  // The lambda holds its own copy of the path, as the watch outlives this call.
  return CProgramWatch(program, [file] { return PresentsSoFar(file); });
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string UploadDigest(const std::vector<uint32_t>& picture) {
  return UploadDigest(picture.data(), static_cast<int>(picture.size()), 1, picture.size() * 4);
}
