#include "support/testdata.hpp"

#include <cstdlib>

namespace plena::test {

std::optional<std::filesystem::path> testdata_dir() {
  for (const char* name : {"PLENUMBRA_TESTDATA", "PLENUMBRA_TESTDATA_DEFAULT"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      std::error_code ec;
      if (std::filesystem::is_directory(value, ec)) return std::filesystem::path(value);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> testdata_file(const std::filesystem::path& relative) {
  auto dir = testdata_dir();
  if (!dir) return std::nullopt;
  auto path = *dir / relative;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  return path;
}

}  // namespace plena::test
