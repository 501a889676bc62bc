/*
 * Reads named, versioned blocks and their fields from a byte span, moving one position forward as
 * it goes. Callers open a block with begin_block, read its fields in the order they were written,
 * close it with end_block and call finish at the end. The fixed-width reads go through take, which
 * checks the bytes left. The first failure is recorded in error_ and turns the later reads into
 * no-ops, so callers can check once at the end.
 */
#include "sdk/state_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "sdk/bytes.hpp"
#include "sdk/messages.hpp"
#include "util/ascii.hpp"

namespace plena::sdk {

void StateReader::fail(std::string_view text) {
  if (!error_) {
    error_ = std::string(text);
  }
}

void StateReader::field_missing(std::string_view field) {
  if (!error_) {
    error_ = fmt::format(msg::field_missing, block_name_, field);
  }
}

std::optional<std::uint16_t> StateReader::next_version(std::string_view name) const noexcept {
  const std::span<const std::uint8_t> head = remaining();
  // The payload size is not needed here: for the name "cpu", 6 bytes are enough, with the version
  // at offset 4. The position does not move, so begin_block can read the same header afterwards.
  if (head.empty() || head[0] != name.size() || head.size() < 1 + name.size() + 2) return std::nullopt;
  if (!std::equal(name.begin(), name.end(), head.begin() + 1)) return std::nullopt;
  return load_u16_le(head.data() + 1 + name.size());
}

// Stopping at the end keeps position_ within the data, which the subtractions from data_.size()
// rely on; past it they would wrap to a huge count.
void StateReader::advance(std::size_t count) noexcept { position_ += std::min(count, data_.size() - position_); }

void StateReader::begin_block(std::string_view name, std::uint16_t version) {
  if (error_) {
    return;
  }
  if (in_block_) {
    fail(fmt::format(msg::block_inside_named, name, block_name_));
    return;
  }
  const std::size_t left = data_.size() - position_;
  const std::uint8_t* p = data_.data() + position_;
  // Name length byte, name, version and payload size must all be there.
  if (left < 1 || left < 1 + std::size_t{p[0]} + 2 + 4) {
    fail(fmt::format(msg::block_missing, name));
    return;
  }
  const std::size_t name_length = p[0];
  const std::string_view found(reinterpret_cast<const char*>(p + 1), name_length);
  if (found != name) {
    fail(fmt::format(msg::block_other_name, name, printable_excerpt(found)));
    return;
  }
  const std::uint16_t found_version = load_u16_le(p + 1 + name_length);
  if (found_version != version) {
    fail(fmt::format(msg::block_other_version, name, found_version, version));
    return;
  }
  const std::uint64_t payload = load_u32_le(p + 1 + name_length + 2);
  const std::size_t header = 1 + name_length + 2 + 4;
  // The subtraction cannot wrap, as the test above proved that the header is there.
  if (left - header < payload) {
    fail(fmt::format(msg::block_truncated, name));
    return;
  }
  // Nothing moves until every check has passed, so a refused header leaves the position in front
  // of it.
  position_ += header;
  block_name_.assign(name);
  block_end_ = position_ + static_cast<std::size_t>(payload);
  in_block_ = true;
}

void StateReader::end_block() {
  if (error_) {
    return;
  }
  if (!in_block_) {
    fail(msg::end_without_begin);
    return;
  }
  // Catches a field list that differs from the writer's: with a payload of 6 bytes, reading 5 or 7
  // ends here.
  if (position_ != block_end_) {
    fail(fmt::format(msg::block_other_size, block_name_));
    return;
  }
  in_block_ = false;
  block_name_.clear();
}

const std::uint8_t* StateReader::take(std::string_view field, std::size_t count) {
  if (error_) {
    return nullptr;
  }
  // A field that does not fit takes no bytes at all, not even the part that is there.
  if (data_.size() - position_ < count) {
    field_missing(field);
    return nullptr;
  }
  const std::uint8_t* p = data_.data() + position_;
  position_ += count;
  return p;
}

void StateReader::read_u8(std::string_view field, std::uint8_t& out) {
  if (const auto* p = take(field, 1)) {
    out = p[0];
  }
}

void StateReader::read_u16(std::string_view field, std::uint16_t& out) {
  if (const auto* p = take(field, 2)) {
    out = load_u16_le(p);
  }
}

void StateReader::read_u32(std::string_view field, std::uint32_t& out) {
  if (const auto* p = take(field, 4)) {
    out = load_u32_le(p);
  }
}

void StateReader::read_u64(std::string_view field, std::uint64_t& out) {
  if (const auto* p = take(field, 8)) {
    out = load_u64_le(p);
  }
}

void StateReader::read_i8(std::string_view field, std::int8_t& out) {
  if (const auto* p = take(field, 1)) {
    // The stored bits are taken as two's complement, so 0xFF gives -1; the wider signed reads do
    // the same.
    out = static_cast<std::int8_t>(p[0]);
  }
}

void StateReader::read_i16(std::string_view field, std::int16_t& out) {
  if (const auto* p = take(field, 2)) {
    out = static_cast<std::int16_t>(load_u16_le(p));
  }
}

void StateReader::read_i32(std::string_view field, std::int32_t& out) {
  if (const auto* p = take(field, 4)) {
    out = static_cast<std::int32_t>(load_u32_le(p));
  }
}

void StateReader::read_i64(std::string_view field, std::int64_t& out) {
  if (const auto* p = take(field, 8)) {
    out = static_cast<std::int64_t>(load_u64_le(p));
  }
}

void StateReader::read_bool(std::string_view field, bool& out) {
  if (error_) {
    return;
  }
  // The value is checked before the position moves, which is why this does not use take. A byte of
  // 2 is reported and not consumed.
  if (position_ >= data_.size() || data_[position_] > 1) {
    field_missing(field);
    return;
  }
  out = data_[position_] == 1;
  ++position_;
}

void StateReader::read_bytes(std::string_view field, std::span<std::uint8_t> out) {
  // An empty destination skips the copy, because memcpy must not get a null pointer even for 0
  // bytes.
  if (const auto* p = take(field, out.size()); p != nullptr && !out.empty()) {
    std::memcpy(out.data(), p, out.size());
  }
}

std::expected<void, std::string> StateReader::finish() {
  // An open block is reported ahead of leftover bytes, since unread fields would usually cause
  // both.
  if (!error_ && in_block_) {
    fail(fmt::format(msg::block_left_open, block_name_));
  }
  if (!error_ && position_ != data_.size()) {
    fail(msg::bytes_after_last_block);
  }
  if (error_) {
    // The text is copied and stays recorded, so a second call gives the same error.
    return std::unexpected(*error_);
  }
  return {};
}

}  // namespace plena::sdk
