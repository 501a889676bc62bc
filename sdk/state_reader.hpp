#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plena::sdk {

// Walks the blocks a StateWriter made, in place over the caller's bytes. Names and
// versions must match exactly. Only the first error is kept; after it every operation
// does nothing and leaves the caller's variables as they were. Field reads are limited by
// the end of the data, not of the block: a block read long or short is caught at
// end_block.
class StateReader {
 public:
  explicit StateReader(std::span<const std::uint8_t> data) noexcept : data_(data) {}

  void begin_block(std::string_view name, std::uint16_t version);
  // The version of the next block when it bears this name, for a reader that still takes
  // older versions; nothing otherwise, and begin_block then tells what is wrong.
  std::optional<std::uint16_t> next_version(std::string_view name) const noexcept;
  void end_block();

  void read_u8(std::string_view field, std::uint8_t& out);
  void read_u16(std::string_view field, std::uint16_t& out);
  void read_u32(std::string_view field, std::uint32_t& out);
  void read_u64(std::string_view field, std::uint64_t& out);
  void read_i8(std::string_view field, std::int8_t& out);
  void read_i16(std::string_view field, std::int16_t& out);
  void read_i32(std::string_view field, std::int32_t& out);
  void read_i64(std::string_view field, std::int64_t& out);
  // Refuses any byte other than 0 and 1 as the field missing.
  void read_bool(std::string_view field, bool& out);
  void read_bytes(std::string_view field, std::span<std::uint8_t> out);

  // Records the text unless an error is recorded already.
  void fail(std::string_view text);
  void field_missing(std::string_view field);
  bool failed() const noexcept { return error_.has_value(); }

  // For fields a device reads itself: the bytes left from the current position, and a step
  // forward over bytes it has checked are there.
  std::span<const std::uint8_t> remaining() const noexcept { return data_.subspan(position_); }
  void advance(std::size_t count) noexcept;

  // Nothing, or the first error.
  std::expected<void, std::string> finish();

 private:
  const std::uint8_t* take(std::string_view field, std::size_t count);

  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
  std::string block_name_;
  std::size_t block_end_ = 0;
  bool in_block_ = false;
  std::optional<std::string> error_;
};

}  // namespace plena::sdk
