#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace plena::media {

// The Interface 2 maps a cartridge over the Spectrum's ROM: at least one byte and no more
// than the 16 KB of the ROM it replaces. On failure the message.
std::expected<void, std::string> check_interface2_cartridge(std::span<const std::uint8_t> bytes);

}  // namespace plena::media
