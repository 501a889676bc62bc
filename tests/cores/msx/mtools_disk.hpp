#pragma once
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "media/msx_disk.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"

namespace plena::cores::msx::test {

// A 720 KB disk made by the system's own tools: the blank MSX disk with the given files
// copied onto it by mtools, in name order. Empty when mtools is missing or fails.
inline std::vector<std::uint8_t> mtools_disk(const std::map<std::string, std::string>& files) {
  const std::filesystem::path mcopy = "/usr/bin/mcopy";
  if (!std::filesystem::exists(mcopy)) return {};
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  plena::test::TempDir dir;
  const auto disk = dir.write("disco.dsk", media::new_msx_disk());
  for (const auto& [name, bytes] : files) {
    const auto file = dir.write(name, bytes);
    const auto run = plena::test::run_executable(mcopy.string(), {"-i", disk.string(), file.string(), "::" + name});
    if (run.code != 0) return {};
  }
  const std::string bytes = plena::test::read_text(disk);
  return {bytes.begin(), bytes.end()};
}

}  // namespace plena::cores::msx::test
