/*
 * Unpacks run-length packed memory into a buffer of fixed size, and decides whether a filled
 * snapshot holds the RAM banks its model needs. Both functions report failure as a FormatError;
 * after a failed expansion the buffer may be partly written.
 */
#include "media/spectrum_snapshot.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>

#include "media/snapshot_messages.hpp"

namespace plena::media {

std::expected<void, FormatError> expand_z80_block(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
  std::size_t in = 0;
  std::size_t at = 0;
  while (in < packed.size()) {
    // A single ED, or an ED that ends the input, falls through and is copied as itself.
    if (packed[in] == 0xED && in + 1 < packed.size() && packed[in + 1] == 0xED) {
      if (packed.size() - in < 4) {
        return std::unexpected(FormatError{format_truncated, std::string(msg::z80_run_cut)});
      }
      const std::size_t count = packed[in + 2];
      // at never passes out.size(), so the subtraction cannot wrap. ED ED 05 00 writes five zeros;
      // a count of 0 writes nothing.
      if (count > out.size() - at) {
        return std::unexpected(FormatError{format_invalid, std::string(msg::z80_expands_too_much)});
      }
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), count, packed[in + 3]);
      at += count;
      in += 4;
      continue;
    }
    if (at == out.size()) {
      return std::unexpected(FormatError{format_invalid, std::string(msg::z80_expands_too_much)});
    }
    out[at++] = packed[in++];
  }
  if (at != out.size()) {
    return std::unexpected(FormatError{format_truncated, std::string(msg::z80_expands_too_little)});
  }
  return {};
}

std::expected<void, FormatError> check_snapshot_pages(const SpectrumSnapshot& snapshot, std::string_view prefix) {
  const auto all_of = [&](std::initializer_list<int> banks) {
    return std::all_of(banks.begin(), banks.end(), [&](int b) { return snapshot.bank_present[b]; });
  };
  bool complete = false;
  switch (snapshot.model) {
    case SpectrumModel::zx16k: complete = all_of({5}); break;
    case SpectrumModel::zx48k: complete = all_of({5, 2, 0}); break;
    case SpectrumModel::scorpion:
      complete = std::all_of(snapshot.bank_present.begin(), snapshot.bank_present.end(), [](bool p) { return p; });
      break;
    // Banks 8 to 15 are not looked at here; only the Scorpion needs all sixteen.
    default: complete = all_of({0, 1, 2, 3, 4, 5, 6, 7}); break;
  }
  if (!complete) {
    return std::unexpected(FormatError{format_truncated, fmt::format(msg::pages_missing, prefix)});
  }
  return {};
}

}  // namespace plena::media
