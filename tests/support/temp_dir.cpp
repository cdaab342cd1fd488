#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The start of a test's directory name under the system's temporary directory; empty where
// there is none.
std::string InSystemTemp() {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  return error ? "" : (temp / "ovalith-test.").string();
}

}  // namespace

CTempDir::CTempDir() : CTempDir(InSystemTemp()) {}

CTempDir::CTempDir(const std::string& start) {
  std::string pattern = start + "XXXXXX";
  if (!start.empty() && mkdtemp(pattern.data()) != nullptr) path = pattern;
}

CTempDir::~CTempDir() {
  if (path.empty()) return;
  std::error_code ignored;
  fs::remove_all(path, ignored);
}
