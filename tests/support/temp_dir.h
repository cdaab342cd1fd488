#pragma once

#include <string>

// A directory of the test's own under the system's temporary directory, removed with all it
// holds when this goes.
class CTempDir {
 public:
  CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  ~CTempDir();

  // Empty if the directory could not be made.
  const std::string& Path() const { return path; }
  std::string File(const std::string& name) const { return path + "/" + name; }

 private:
  std::string path;
};
