/*
 * Appends each block with a zero size, then goes back to fill that in once the payload is known.
 * Put calls made between begin_block and end_block land in the payload, and size_position_ carries
 * the place of the size from one to the other. Blocks do not nest.
 */
#include "sdk/state_writer.hpp"

#include <fmt/format.h>

#include <limits>

#include "sdk/bytes.hpp"
#include "sdk/messages.hpp"

namespace plena::sdk {

void StateWriter::set_error(std::string text) {
  if (!error_) {
    error_ = std::move(text);
  }
}

void StateWriter::begin_block(std::string_view name, std::uint16_t version) {
  if (error_) {
    return;
  }
  if (in_block_) {
    set_error(fmt::format(msg::block_inside_block, name));
    return;
  }
  // The length has to fit the single byte in front of the name.
  if (name.empty() || name.size() > 255) {
    set_error(fmt::format(msg::block_name_invalid, name));
    return;
  }
  bytes_.push_back(static_cast<std::uint8_t>(name.size()));
  bytes_.insert(bytes_.end(), name.begin(), name.end());
  append_u16_le(bytes_, version);
  // Taken before the placeholder goes in, so it points at the first size byte.
  size_position_ = bytes_.size();
  in_block_ = true;
  append_u32_le(bytes_, 0);
}

void StateWriter::end_block() {
  if (error_) {
    return;
  }
  if (!in_block_) {
    set_error(std::string(msg::end_without_begin));
    return;
  }
  // The four size bytes are not payload: with size_position_ 10 and 30 bytes in all, 30 - 10 - 4 =
  // 16.
  const std::uint64_t payload = bytes_.size() - size_position_ - 4;
  if (payload > std::numeric_limits<std::uint32_t>::max()) {
    set_error(std::string(msg::block_too_large));
    return;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    bytes_[size_position_ + i] = static_cast<std::uint8_t>(payload >> (8 * i));
  }
  in_block_ = false;
}

void StateWriter::put_u16(std::uint16_t value) { append_u16_le(bytes_, value); }
void StateWriter::put_u32(std::uint32_t value) { append_u32_le(bytes_, value); }
void StateWriter::put_u64(std::uint64_t value) { append_u64_le(bytes_, value); }

void StateWriter::put_bytes(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::expected<std::vector<std::uint8_t>, std::string> StateWriter::finish() {
  if (!error_ && in_block_) {
    set_error(std::string(msg::last_block_open));
  }
  if (error_) {
    return std::unexpected(*error_);
  }
  // The writer's buffer is given away here, so finish comes last.
  return std::move(bytes_);
}

}  // namespace plena::sdk
