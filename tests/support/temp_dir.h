#pragma once

#include <string>

// A directory of the test's own, removed with all it holds when this goes.
class CTempDir {
 public:
  // Under the system's temporary directory.
  CTempDir();
  // Named `start` and six letters more: beside folders of its own kind, where it must be on their
  // file system (a copy made of hard links).
  explicit CTempDir(const std::string& start);
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  ~CTempDir();

  // Empty if the directory could not be made.
  const std::string& Path() const { return path; }
  std::string File(const std::string& name) const { return path + "/" + name; }

 private:
  std::string path;
};
