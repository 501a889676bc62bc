/*
 * Turns a .z80 snapshot into registers, ports and RAM banks, checking the file's length before
 * each read. The fixed 30-byte header gives the registers; a nonzero PC there means one 48K image
 * follows, and reading ends with it. A zero PC means a second header, whose length gives the
 * version and whose mode byte picks the model. The model must be settled before the memory blocks,
 * because bank_of_page maps the same page number differently for 48K and 128K machines. Filled
 * banks are marked in bank_present, which catches repeated pages.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "media/snapshot_messages.hpp"
#include "media/spectrum_snapshot.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

constexpr std::size_t kHeader = 30;
constexpr std::size_t k48Image = 3 * snapshot_bank_size;

FormatError error(std::int32_t code, std::string text) { return FormatError{code, std::move(text)}; }

// The model of a hardware mode, or none for a machine this family does not emulate.
std::optional<SpectrumModel> model_of_mode(int version, std::uint8_t mode, bool modified) {
  using enum SpectrumModel;
  // Mode 3 names a different machine in each version: unmodified, it is zx128k in version 2 but
  // zx48k in version 3. The modified flag changes nothing for modes 9 and up.
  switch (mode) {
    case 0:
    case 1:
    case 2: return modified ? zx16k : zx48k;
    case 3:
      if (version == 2) return modified ? plus2 : zx128k;
      return modified ? zx16k : zx48k;
    case 4: return modified ? plus2 : zx128k;
    case 5:
    case 6:
      if (version == 2) return std::nullopt;
      return modified ? plus2 : zx128k;
    case 7:
    case 8: return modified ? plus2a : plus3;
    case 9: return pentagon;
    case 10: return scorpion;
    case 12:
      if (version == 2) return std::nullopt;
      return plus2;
    case 13:
      if (version == 2) return std::nullopt;
      return plus2a;
    default: return std::nullopt;
  }
}

// The bank a memory block's page fills, or none for a page the model has no use for.
std::optional<int> bank_of_page(SpectrumModel model, std::uint8_t page) {
  // A 128K-class page is the bank number plus 3, so page 8 is bank 5. The scorpion runs to page
  // 18, bank 15; the others stop at page 10, bank 7.
  if (spectrum_model(model).class_128k) {
    const int last = model == SpectrumModel::scorpion ? 18 : 10;
    if (page >= 3 && page <= last) return page - 3;
    return std::nullopt;
  }
  switch (page) {
    case 4: return 2;
    case 5: return 0;
    case 8: return 5;
    default: return std::nullopt;
  }
}

}  // namespace

SnapshotResult read_z80(std::span<const std::uint8_t> file) {
  const std::size_t length = file.size();
  if (length < kHeader) {
    return std::unexpected(error(format_truncated, std::string(msg::z80_no_header)));
  }
  SpectrumSnapshot snap;
  const std::uint8_t* h = file.data();
  auto& r = snap.registers;
  // A is stored before F, so this pair is high byte first, unlike the little-endian pairs around
  // it; AF' below is the same.
  r.af = static_cast<std::uint16_t>(h[0] << 8 | h[1]);
  r.bc = sdk::load_u16_le(h + 2);
  r.hl = sdk::load_u16_le(h + 4);
  r.pc = sdk::load_u16_le(h + 6);
  r.sp = sdk::load_u16_le(h + 8);
  r.i = h[10];
  // Some writers store 255 for the flags byte; it reads as 1.
  const std::uint8_t flags = h[12] == 255 ? 1 : h[12];
  // Bit 7 of R is kept in bit 0 of the flags: byte 11 = 0x12 with flags 1 gives 0x92.
  r.r = static_cast<std::uint8_t>((h[11] & 0x7F) | ((flags & 1) << 7));
  snap.border = (flags >> 1) & 7;
  const bool compressed = (flags & 0x20) != 0;
  r.de = sdk::load_u16_le(h + 13);
  r.bc2 = sdk::load_u16_le(h + 15);
  r.de2 = sdk::load_u16_le(h + 17);
  r.hl2 = sdk::load_u16_le(h + 19);
  r.af2 = static_cast<std::uint16_t>(h[21] << 8 | h[22]);
  r.iy = sdk::load_u16_le(h + 23);
  r.ix = sdk::load_u16_le(h + 25);
  r.iff1 = h[27] != 0;
  r.iff2 = h[28] != 0;
  r.im = h[29] & 3;
  snap.model = SpectrumModel::zx48k;

  // The banks in address order from 0x4000, which is how the version 1 image lays them out.
  constexpr int banks48[3] = {5, 2, 0};
  if (r.pc != 0) {
    // Version 1: one 48K image after the header.
    std::vector<std::uint8_t> image(k48Image);
    const auto body = file.subspan(kHeader);
    if (compressed) {
      constexpr std::array<std::uint8_t, 4> end_marker = {0x00, 0xED, 0xED, 0x00};
      // Without an end marker the search stops at the end of the body, so all of it is expanded.
      const auto marker = std::ranges::search(body, end_marker);
      const auto packed = body.first(static_cast<std::size_t>(marker.begin() - body.begin()));
      if (auto expanded = expand_z80_block(packed, image); !expanded) {
        return std::unexpected(expanded.error());
      }
    } else {
      if (body.size() < k48Image) {
        return std::unexpected(error(format_truncated, std::string(msg::z80_v1_truncated)));
      }
      std::ranges::copy(body.first(k48Image), image.begin());
    }
    for (int n = 0; n < 3; ++n) {
      std::copy_n(image.begin() + n * static_cast<std::ptrdiff_t>(snapshot_bank_size), snapshot_bank_size,
                  snap.bank(banks48[n]).begin());
      snap.bank_present[banks48[n]] = true;
    }
    return snap;
  }

  if (length <= kHeader + 1) {
    return std::unexpected(error(format_truncated, std::string(msg::z80_no_extended_header)));
  }
  const std::size_t extended = sdk::load_u16_le(h + 30);
  int version = 0;
  if (extended == 23) {
    version = 2;
  } else if (extended == 54 || extended == 55) {
    version = 3;
  } else {
    return std::unexpected(error(format_invalid, fmt::format(msg::z80_unknown_extended_header, extended)));
  }
  // Length is at least 32 here, so the subtraction cannot wrap. Once this passes, bytes 0 to 54
  // exist for version 2 and at least 0 to 85 for version 3, which covers the fixed offsets read
  // below.
  if (length - 32 < extended) {
    return std::unexpected(error(format_truncated, std::string(msg::z80_extended_header_truncated)));
  }
  r.pc = sdk::load_u16_le(h + 32);
  const std::uint8_t mode = h[34];
  const auto model = model_of_mode(version, mode, (h[37] & 0x80) != 0);
  if (!model) {
    return std::unexpected(error(format_unsupported, fmt::format(msg::z80_other_machine, version, mode)));
  }
  snap.model = *model;
  if (spectrum_model(snap.model).class_128k) {
    snap.port_7ffd = h[35];
    SnapshotAy ay;
    std::copy_n(h + 39, 16, ay.registers.begin());
    ay.selected = h[38] & 15;
    snap.ay = ay;
    // Byte 86 exists only when the second header is 55 bytes long; with 54 the port keeps its
    // default.
    if (extended == 55 && spectrum_model(snap.model).port_1ffd) {
      snap.port_1ffd = h[86];
    }
  }
  if (version == 3) {
    // The counter runs down from a quarter frame; byte 57 counts the quarters.
    const std::int64_t frame = spectrum_model(snap.model).frame.length();
    const std::int64_t quarter = frame / 4;
    // With a frame of 69,888 a quarter is 17,472: byte 57 = 3 and a counter of 17,471 give 0,
    // while byte 57 = 2 and a counter of 0 give 69,887. A counter too large for its quarter can
    // make this negative, and the position then becomes 0.
    const std::int64_t value = (((h[57] + 1) & 3) + 1) * quarter - (std::int64_t{sdk::load_u16_le(h + 55)} + 1);
    snap.frame_tstates = static_cast<std::uint32_t>(value >= 0 && value < frame ? value : 0);
  }

  std::size_t offset = 32 + extended;
  while (offset < length) {
    if (length - offset < 3) {
      return std::unexpected(error(format_truncated, std::string(msg::z80_page_header_truncated)));
    }
    const std::uint16_t stored = sdk::load_u16_le(h + offset);
    const std::uint8_t page = h[offset + 2];
    // A stored length of 0xFFFF marks an uncompressed block of exactly one bank.
    const bool packed = stored != 0xFFFF;
    const std::size_t size = packed ? stored : snapshot_bank_size;
    offset += 3;
    if (length - offset < size) {
      return std::unexpected(error(format_truncated, fmt::format(msg::z80_page_truncated, page)));
    }
    const auto data = file.subspan(offset, size);
    offset += size;
    const auto bank = bank_of_page(snap.model, page);
    // The offset has already moved past the data, so an unused page is skipped without losing the
    // next block.
    if (!bank) {
      continue;
    }
    if (snap.bank_present[*bank]) {
      return std::unexpected(error(format_invalid, fmt::format(msg::z80_page_repeated, page)));
    }
    if (packed) {
      if (auto expanded = expand_z80_block(data, snap.bank(*bank)); !expanded) {
        return std::unexpected(expanded.error());
      }
    } else {
      std::ranges::copy(data, snap.bank(*bank).begin());
    }
    snap.bank_present[*bank] = true;
  }
  if (snap.model == SpectrumModel::zx16k) {
    // A 16K machine has no RAM there, whatever the file carried.
    for (int b : {2, 0}) {
      std::ranges::fill(snap.bank(b), 0);
      snap.bank_present[b] = false;
    }
  }
  // Comes last so that it sees the banks as the 16K clearing left them.
  if (auto pages = check_snapshot_pages(snap, ".z80"); !pages) {
    return std::unexpected(pages.error());
  }
  return snap;
}

}  // namespace plena::media
