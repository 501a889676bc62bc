#include "support/testdata.hpp"

#include <cstdlib>

namespace plena::test {

std::optional<std::filesystem::path> testdata_dir() {
  const char* value = std::getenv("PLENUMBRA_TESTDATA");
  if (value == nullptr || *value == '\0') value = PLENUMBRA_TESTDATA_DEFAULT;
  std::error_code ec;
  if (std::filesystem::is_directory(value, ec)) return std::filesystem::path(value);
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
