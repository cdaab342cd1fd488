#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

CTempDir::CTempDir() {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "ovalith-test.XXXXXX").string();
  if (!error && mkdtemp(pattern.data()) != nullptr) path = pattern;
}

CTempDir::~CTempDir() {
  if (path.empty()) return;
  std::error_code ignored;
  fs::remove_all(path, ignored);
}
