#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace plena::media {

// A CPC Plus / GX4000 .cpr cartridge (a RIFF "AMS!" file of cbNN bank chunks) as one flat
// image: bank n at n × 16384, banks the file does not supply filled with 0xFF.
std::expected<std::vector<std::uint8_t>, std::string> read_cpr(std::span<const std::uint8_t> file);

}  // namespace plena::media
