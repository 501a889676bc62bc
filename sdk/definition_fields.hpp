#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/instance.hpp"

// The core's own reading of the machine definition it was created with. Every failure is
// a definition error: status invalid_argument and "definicion: {pointer}: {text}". A value
// of the wrong JSON type is such an error too, never an exception, so a broken definition
// always names the place to mend.
namespace plena::sdk {

template <class T>
using Field = std::expected<T, CoreError>;

CoreError definition_error(std::string_view pointer, std::string_view message);

// The two ways a reader step fails: with its own definition error, or with the error of a
// field it read.
inline std::unexpected<CoreError> refuse(std::string_view pointer, std::string_view message) {
  return std::unexpected(definition_error(pointer, message));
}
template <class T>
std::unexpected<CoreError> pass(Field<T>& failed) {
  return std::unexpected(std::move(failed.error()));
}

// The value at a JSON Pointer, or null when some token does not resolve. Array tokens
// must be plain decimal indexes; "~1" and "~0" stand for '/' and '~'.
const nlohmann::json* find_at(const nlohmann::json& document, std::string_view pointer) noexcept;

// Required; converted with the definitions' one rule for unsigned values.
Field<std::uint64_t> read_unsigned(const nlohmann::json& document, std::string_view pointer);
// As read_unsigned, and at most 0xFFFFFFFF.
Field<std::uint32_t> check_range(const nlohmann::json& document, std::string_view pointer);
// Absent: the flag keeps the caller's default.
Field<void> read_bool(const nlohmann::json& document, std::string_view pointer, bool& flag);
Field<std::optional<std::string>> read_text(const nlohmann::json& document, std::string_view pointer);

// "/cpu/type" must be "z80" and "/cpu/clock_hz" the expected clock.
Field<void> read_cpu(const nlohmann::json& document, std::uint32_t expected_clock);

// Checks "/video" against the picture the core draws and gives the width of one pixel
// relative to its height.
Field<double> read_video_size(const nlohmann::json& document, std::uint32_t expected_width,
                              std::uint32_t expected_height);

struct TapeFlags {
  bool fast_load = true;
  bool auto_play = true;
  bool sound = true;
};

Field<TapeFlags> read_tape_flags(const nlohmann::json& document);

// The tape flags and the disk fast-load flag, for a family whose config holds all four.
template <class Config>
Field<void> read_media_flags(const nlohmann::json& document, Config& config) {
  auto flags = read_tape_flags(document);
  if (!flags) {
    return pass(flags);
  }
  config.tape_fast_load = flags->fast_load;
  config.tape_auto_play = flags->auto_play;
  config.tape_sound = flags->sound;
  return read_bool(document, "/media/disk/fast_load", config.disk_fast_load);
}

// The declared extensions: the tape ones the family's tape table reads, and all others
// (other kinds first, in key order, then tape extensions without a reader, in place).
struct MediaExtensions {
  std::vector<std::string> tape;
  std::vector<std::string> other;
};

Field<MediaExtensions> read_media_extensions(const nlohmann::json& document,
                                             std::span<const std::string_view> tape_extensions);

// Over a family's tape format table: any row type with an `extension` text.
template <class Row, std::size_t Extent>
requires(!std::is_same_v<Row, std::string_view>) Field<MediaExtensions> read_media_extensions(
    const nlohmann::json& document, std::span<const Row, Extent> tape_formats) {
  std::vector<std::string_view> extensions;
  extensions.reserve(tape_formats.size());
  for (const Row& row : tape_formats) {
    extensions.emplace_back(row.extension);
  }
  return read_media_extensions(document, std::span<const std::string_view>(extensions));
}

}  // namespace plena::sdk
