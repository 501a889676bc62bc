#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plena::sdk {

// Builds a machine's state as a flat run of named, versioned blocks: a name length byte,
// the name, a 16-bit version, a 32-bit payload size and the payload, all little-endian.
// Only the first error is kept; after it the block operations do nothing, so a machine can
// write all its blocks and look at the outcome once, at finish.
class StateWriter {
 public:
  void begin_block(std::string_view name, std::uint16_t version);
  void end_block();

  void put_u8(std::uint8_t value) { bytes_.push_back(value); }
  void put_u16(std::uint16_t value);
  void put_u32(std::uint32_t value);
  void put_u64(std::uint64_t value);
  void put_i8(std::int8_t value) { put_u8(static_cast<std::uint8_t>(value)); }
  void put_i16(std::int16_t value) { put_u16(static_cast<std::uint16_t>(value)); }
  void put_i32(std::int32_t value) { put_u32(static_cast<std::uint32_t>(value)); }
  void put_i64(std::int64_t value) { put_u64(static_cast<std::uint64_t>(value)); }
  void put_bool(bool value) { put_u8(value ? 1 : 0); }
  // A byte array whose length the reader knows: stored as it is, with no length before it.
  void put_bytes(std::span<const std::uint8_t> bytes);

  // The bytes so far, for fields a device appends itself.
  std::vector<std::uint8_t>& bytes() noexcept { return bytes_; }
  bool failed() const noexcept { return error_.has_value(); }

  // The bytes (moved out) or the first error.
  std::expected<std::vector<std::uint8_t>, std::string> finish();

 private:
  void set_error(std::string text);

  std::vector<std::uint8_t> bytes_;
  std::size_t size_position_ = 0;
  bool in_block_ = false;
  std::optional<std::string> error_;
};

}  // namespace plena::sdk
