/*
 * Turns Z80 source into bytes by running pasmo in a temporary folder and decoding the Intel HEX
 * file it writes. The result is a flat image indexed by address; when the tool is missing or
 * fails, a text comes back instead, in the second case what the tool printed.
 */
#include "support/z80_assembler.hpp"

#include <cstdlib>
#include <filesystem>

#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"

namespace plena::test {
namespace {

std::string find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / program;
    if (std::filesystem::exists(candidate)) return candidate.string();
    // For "/a:/b" the first pass tries /a and leaves "/b"; the second finds no colon, and the
    // emptied rest ends the loop.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return {};
}

unsigned hex_byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned>(std::stoul(std::string(text.substr(at, 2)), nullptr, 16));
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> assemble_z80(std::string_view source) {
  const std::string pasmo = find_on_path("pasmo");
  if (pasmo.empty()) return std::unexpected(std::string("pasmo is not installed"));
  TempDir dir;
  const auto input = dir.write("source.asm", source);
  const auto output = dir / "out.hex";
  const ExecutableOutcome outcome = run_executable(pasmo, {"--hex", input.string(), output.string()});
  if (outcome.code != 0) return std::unexpected(outcome.out + outcome.err);
  // Intel HEX keeps each record's address, so the image starts at 0 whatever the first ORG.
  std::vector<std::uint8_t> image;
  const std::string hex = read_text(output);
  std::size_t line_start = 0;
  while (line_start < hex.size()) {
    auto line_end = hex.find('\n', line_start);
    if (line_end == std::string::npos) line_end = hex.size();
    const std::string_view line = std::string_view(hex).substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    // The shortest record has 11 characters: the colon, count, address, type and checksum. Only
    // data records, type 0, are used.
    if (line.size() < 11 || line[0] != ':' || hex_byte(line, 7) != 0) continue;
    const unsigned count = hex_byte(line, 1);
    const unsigned address = hex_byte(line, 3) << 8 | hex_byte(line, 5);
    // For ":0280000000C9B5" the count is 2 and the address 0x8000, so the image grows to 32770
    // bytes and the last two become 00 and C9. Gaps stay 0, and records may come in any order
    // because the image never shrinks.
    if (image.size() < address + count) image.resize(address + count, 0);
    for (unsigned i = 0; i < count; ++i) image[address + i] = static_cast<std::uint8_t>(hex_byte(line, 9 + 2 * i));
  }
  return image;
}

}  // namespace plena::test
