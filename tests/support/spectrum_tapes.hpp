#pragma once
// Spectrum tapes a test builds: a BASIC program made by zmakebas, and machine code that a
// BASIC loader loads at 32768 and runs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_executable.hpp"
#include "support/screen_run.hpp"
#include "support/temp_dir.hpp"

namespace plena::test {

inline void little_endian(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A block as the ROM saves it: the flag, the bytes and their parity.
inline std::vector<std::uint8_t> flagged(std::uint8_t flag, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> block{flag};
  block.insert(block.end(), bytes.begin(), bytes.end());
  std::uint8_t parity = 0;
  for (const std::uint8_t byte : block) parity ^= byte;
  block.push_back(parity);
  return block;
}

// A tape of one BASIC program made by zmakebas under `name`, run from `autostart` once
// loaded when given; none without zmakebas.
inline std::optional<std::filesystem::path> zmakebas_tape(const TempDir& root, std::string_view program,
                                                          const std::string& name, const std::string& autostart = {}) {
  if (!std::filesystem::exists("/usr/bin/zmakebas")) return std::nullopt;
  const auto source = root.write(name + ".bas", program);
  const auto tape = root / (name + ".tap");
  std::vector<std::string> arguments{"-n", name, "-o", tape.string()};
  if (!autostart.empty()) arguments.insert(arguments.end(), {"-a", autostart});
  arguments.push_back(source.string());
  const auto made = run_executable("/usr/bin/zmakebas", arguments);
  if (made.code != 0) return std::nullopt;
  return tape;
}

// A tape of a BASIC loader that loads `code` at 32768 and runs it, the ROM's own blocks as a
// TAP; none without zmakebas.
inline std::optional<std::filesystem::path> code_tape(const TempDir& root, const std::vector<std::uint8_t>& code,
                                                      const std::string& name) {
  const auto basic = zmakebas_tape(root, "10 LOAD \"\" CODE : RANDOMIZE USR 32768\n", name, "10");
  if (!basic) return std::nullopt;
  std::vector<std::uint8_t> tap = file_bytes(*basic);
  std::vector<std::uint8_t> header{3, 'e', 'c', 'o', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  little_endian(header, static_cast<std::uint32_t>(code.size()), 2);
  little_endian(header, 32768, 2);
  little_endian(header, 32768, 2);
  for (const auto& block : {flagged(0x00, header), flagged(0xFF, code)}) {
    little_endian(tap, static_cast<std::uint32_t>(block.size()), 2);
    tap.insert(tap.end(), block.begin(), block.end());
  }
  return root.write(name + "-code.tap", tap);
}

}  // namespace plena::test
