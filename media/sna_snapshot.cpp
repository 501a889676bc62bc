/*
 * Turns a .sna file of a 48K or 128K Spectrum into a snapshot, telling the two apart by length
 * alone. Both share the register header and three 16 KB blocks. The 48K form then takes PC from
 * the saved stack, while the 128K form reads it from four extra bytes that also hold the paging
 * state, followed by the remaining banks.
 */
#include <fmt/format.h>

#include <algorithm>

#include "media/snapshot_messages.hpp"
#include "media/spectrum_snapshot.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

constexpr std::size_t kHeader = 27;
constexpr std::size_t k48Length = kHeader + 3 * snapshot_bank_size;  // 49179
constexpr std::size_t k128Header = k48Length + 4;                    // 49183

FormatError error(std::int32_t code, std::string text) { return FormatError{code, std::move(text)}; }

}  // namespace

SnapshotResult read_sna(std::span<const std::uint8_t> file) {
  const std::size_t length = file.size();
  if (length < k48Length) {
    return std::unexpected(error(format_truncated, fmt::format(msg::sna_truncated, length, k48Length)));
  }
  // These lengths fit neither form; past this test, a longer file has all four extra bytes.
  if (length > k48Length && length < k128Header) {
    return std::unexpected(error(format_invalid, fmt::format(msg::sna_unknown_length, length)));
  }
  SpectrumSnapshot snap;
  snap.model_stated = false;
  const std::uint8_t* h = file.data();
  auto& r = snap.registers;
  r.i = h[0];
  r.hl2 = sdk::load_u16_le(h + 1);
  r.de2 = sdk::load_u16_le(h + 3);
  r.bc2 = sdk::load_u16_le(h + 5);
  r.af2 = sdk::load_u16_le(h + 7);
  r.hl = sdk::load_u16_le(h + 9);
  r.de = sdk::load_u16_le(h + 11);
  r.bc = sdk::load_u16_le(h + 13);
  r.iy = sdk::load_u16_le(h + 15);
  r.ix = sdk::load_u16_le(h + 17);
  // The file stores a single interrupt flag, which fills both flip-flops.
  r.iff1 = r.iff2 = (h[19] & 0x04) != 0;
  r.r = h[20];
  r.af = sdk::load_u16_le(h + 21);
  r.sp = sdk::load_u16_le(h + 23);
  r.im = h[25] & 3;
  snap.border = h[26] & 7;

  const auto block = [&](int n) { return file.subspan(kHeader + n * snapshot_bank_size, snapshot_bank_size); };

  if (length == k48Length) {
    snap.model = SpectrumModel::zx48k;
    // The blocks come in address order, and these are the banks seen at 0x4000, 0x8000 and 0xC000.
    constexpr int banks[3] = {5, 2, 0};
    for (int n = 0; n < 3; ++n) {
      std::ranges::copy(block(n), snap.bank(banks[n]).begin());
      snap.bank_present[banks[n]] = true;
    }
    // The 48K format keeps PC on the stack, as the interrupt that took the snapshot pushed it.
    const std::uint16_t sp = r.sp;
    // Both stack bytes must lie in RAM, or the bank index below would be negative. The sum wraps,
    // so 0xFFFF is refused as well as everything up to 0x3FFF.
    if (static_cast<std::uint16_t>(sp + 1) <= 0x4000) {
      return std::unexpected(error(format_invalid, fmt::format(msg::sna_bad_sp, sp)));
    }
    const auto byte_at = [&](std::uint16_t address) { return snap.bank(banks[(address >> 14) - 1])[address & 0x3FFF]; };
    r.pc = static_cast<std::uint16_t>(byte_at(sp) | (byte_at(static_cast<std::uint16_t>(sp + 1)) << 8));
    // PC is popped as a return would do it: with SP at 0xFF00 it comes from offset 0x3F00 of bank
    // 0, and SP becomes 0xFF02.
    r.sp = static_cast<std::uint16_t>(sp + 2);
    return snap;
  }

  snap.model = SpectrumModel::zx128k;
  r.pc = sdk::load_u16_le(h + k48Length);
  snap.port_7ffd = h[k48Length + 2];
  if (h[k48Length + 3] != 0) {
    snap.model = SpectrumModel::pentagon;
    snap.beta = SnapshotBeta{true, std::nullopt};
  }
  const int paged = snap.port_7ffd & 7;
  // Banks 5 and 2 are already among the first three blocks, so when one of them is paged it is
  // stored twice and six others follow. The file then has 147487 bytes instead of 131103.
  const std::size_t rest = (paged == 5 || paged == 2) ? 6 : 5;
  const std::size_t expected = k128Header + rest * snapshot_bank_size;
  if (length != expected) {
    return std::unexpected(error(format_invalid, fmt::format(msg::sna_128_length, length, expected, paged)));
  }
  const int first[3] = {5, 2, paged};
  for (int n = 0; n < 3; ++n) {
    std::ranges::copy(block(n), snap.bank(first[n]).begin());
  }
  std::size_t offset = k128Header;
  for (int b = 0; b < 8; ++b) {
    // The remaining banks follow in ascending order, without those already read.
    if (b == 5 || b == 2 || b == paged) {
      continue;
    }
    std::ranges::copy(file.subspan(offset, snapshot_bank_size), snap.bank(b).begin());
    offset += snapshot_bank_size;
  }
  std::fill_n(snap.bank_present.begin(), 8, true);
  return snap;
}

}  // namespace plena::media
