#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plena::sdk {

// A saved state on disk: "PLST", format version 1, machine id, core version, a list of
// 32-bit words, the raw size, the state compressed with zlib, and a CRC32 over everything
// before it. All fields little-endian.
struct StateFile {
  std::string machine_id;
  std::string core_version;
  std::vector<std::uint32_t> words;
  std::vector<std::uint8_t> state;
};

inline constexpr std::uint16_t state_file_version = 1;
// Larger states are refused both ways, so a damaged size cannot ask for more memory.
inline constexpr std::uint64_t max_state_size = 268'435'456;

// The zlib stream of the input at level 1 (states are saved while the machine runs), or
// nothing for inputs of 4 GiB or more and zlib failures.
std::optional<std::vector<std::uint8_t>> compress_bytes(std::span<const std::uint8_t> input);

// True only when the stream decompresses into exactly the destination's length.
bool uncompress_bytes(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> destination);

// The file's bytes for the header's texts and words (its state member is not read) and
// the given state bytes.
std::expected<std::vector<std::uint8_t>, std::string> write_state_file(const StateFile& header,
                                                                       std::span<const std::uint8_t> state);

// Writes the file for the header and state over the target, through a temporary file
// beside it, so that a failed save never leaves a damaged state file.
std::expected<void, std::string> save_state_file(const std::filesystem::path& target, const StateFile& header,
                                                 std::span<const std::uint8_t> state);

// Checks every field of a file and gives the record with the decompressed state.
std::expected<StateFile, std::string> read_state_file(std::span<const std::uint8_t> file);

}  // namespace plena::sdk
