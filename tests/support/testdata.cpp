/*
 * Finds the shared test data and copies ROMs out of it. File lookups go through testdata_dir,
 * which reads the environment on each call; a missing folder therefore looks like a missing file
 * to testdata_file, and makes copy_testdata_roms return false once it needs a ROM.
 */
#include "support/testdata.hpp"

#include <cstdlib>
#include <string_view>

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

bool require_all() {
  const char* value = std::getenv("PLENUMBRA_REQUIRE_ALL");
  return value != nullptr && std::string_view(value) == "1";
}

bool copy_testdata_roms(const std::filesystem::path& bios, const std::vector<const char*>& names) {
  std::filesystem::create_directories(bios);
  for (const char* name : names) {
    const auto file = testdata_file(std::filesystem::path("roms") / name);
    if (!file) return false;
    // A ROM already in place is kept, so a repeated name or a second call does not throw.
    std::filesystem::copy_file(*file, bios / name, std::filesystem::copy_options::skip_existing);
  }
  return true;
}

}  // namespace plena::test
