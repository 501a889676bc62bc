#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

// The Debian tape tools the tests compare against; a test skips when its tool is absent.
namespace plena::test {

inline std::optional<std::string> find_tool(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
    const std::string path = dir + name;
    if (std::filesystem::exists(path)) return path;
  }
  return std::nullopt;
}

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A two-line BASIC program saved by zmakebas as prueba.tap (autostart line 10) in the
// folder; empty when zmakebas failed.
inline std::filesystem::path zmakebas_tape(const std::string& zmakebas, const TempDir& dir) {
  const auto source = dir.write("prueba.bas", "10 PRINT \"HOLA\"\n20 GO TO 10\n");
  const auto tap = dir / "prueba.tap";
  if (run_executable(zmakebas, {"-a", "10", "-n", "prueba", "-o", tap.string(), source.string()}).code != 0) return {};
  return tap;
}

}  // namespace plena::test

#define PLENA_REQUIRE_TOOL(var, name)                                 \
  const auto var##_found = ::plena::test::find_tool(name);            \
  if (!var##_found) PLENA_SKIP_ABSENT() << "tool absent: " << (name); \
  const std::string var = *var##_found
