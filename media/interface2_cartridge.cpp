/*
 * Accepts a cartridge by its size alone, from 1 to 16384 bytes; what the bytes contain is not
 * looked at.
 */
#include "media/interface2_cartridge.hpp"

#include "media/cartridge_messages.hpp"

namespace plena::media {

namespace {

constexpr std::size_t rom_space = 0x4000;

}  // namespace

std::expected<void, std::string> check_interface2_cartridge(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > rom_space) return std::unexpected(std::string(msg::interface2_size));
  return {};
}

}  // namespace plena::media
