/*
 * Flattens a RIFF cartridge into one image by walking its chunks and copying each numbered bank to
 * its fixed place. Other chunks are stepped over, but their sizes are still checked. The walk ends
 * at the stated RIFF size or at the end of the file, whichever comes first.
 */
#include "media/cpr_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "media/cartridge_messages.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

constexpr std::uint64_t kBankSize = 16384;
constexpr unsigned kBanks = 32;

bool digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_cpr(std::span<const std::uint8_t> file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "AMS!", 4) != 0) {
    return std::unexpected(std::string(msg::cpr_not_riff));
  }
  // Sizes come from the file: all sums in 64 bits so that none wraps past its own check.
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{sdk::load_u32_le(file.data() + 4)} + 8, file.size());
  std::vector<std::uint8_t> image;
  // Remembers which banks were supplied, since the image size cannot tell a filled gap from a real
  // bank.
  std::array<bool, kBanks> loaded{};
  bool any = false;
  std::uint64_t offset = 12;
  while (offset + 8 <= end) {
    const std::uint8_t* header = file.data() + offset;
    const std::uint64_t size = sdk::load_u32_le(header + 4);
    const std::uint64_t data = offset + 8;
    if (data + size > end) {
      return std::unexpected(fmt::format(msg::cpr_chunk_past_end, data));
    }
    if (header[0] == 'c' && header[1] == 'b' && digit(header[2]) && digit(header[3])) {
      // "cb07" gives bank 7; "cb31" is the highest accepted.
      const unsigned bank = (header[2] - '0') * 10u + (header[3] - '0');
      if (bank >= kBanks || size > kBankSize) {
        return std::unexpected(fmt::format(msg::cpr_bad_bank, bank, size));
      }
      if (loaded[bank]) {
        return std::unexpected(fmt::format(msg::cpr_repeated_bank, bank));
      }
      loaded[bank] = true;
      any = true;
      const std::uint64_t bank_end = (bank + 1) * kBankSize;
      // If cb02 comes first the image grows to 49152 bytes, with banks 0 and 1 at 0xFF until their
      // own chunks arrive. A chunk shorter than 16384 leaves the rest of its bank at 0xFF.
      if (image.size() < bank_end) {
        image.resize(bank_end, 0xFF);
      }
      std::copy_n(file.data() + data, size, image.begin() + static_cast<std::ptrdiff_t>(bank * kBankSize));
    }
    // RIFF pads an odd-sized chunk to an even length.
    offset = data + size + (size & 1);
  }
  if (!any) {
    return std::unexpected(std::string(msg::cpr_no_bank));
  }
  return image;
}

}  // namespace plena::media
