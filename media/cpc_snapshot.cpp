/*
 * Reads a CPC .sna file into registers, chip state and RAM, and maps the result to a machine name.
 * The fixed 256-byte header comes first, then the memory dump whose size it states, then optional
 * chunks that add further 64 KB blocks or the ASIC state. RAM grows strictly in order, and its
 * current size decides which memory chunk is accepted next. An error anywhere discards the whole
 * snapshot.
 */
#include "media/cpc_snapshot.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "media/snapshot_messages.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

constexpr std::size_t kHeader = 256;
constexpr std::size_t kBlock = 65536;
constexpr std::size_t kMaxRam = 9 * kBlock;
constexpr std::uint64_t kMaxAsicChunk = 2303;

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

}  // namespace

std::expected<void, std::string> expand_cpc_mem_chunk(std::span<const std::uint8_t> packed,
                                                      std::vector<std::uint8_t>& ram) {
  // RAM may already hold earlier blocks, so the 64 KB limit is measured from here and not from the
  // start of the vector.
  const std::size_t start = ram.size();
  const auto room = [&] { return kBlock - (ram.size() - start); };
  std::size_t in = 0;
  while (in < packed.size()) {
    std::uint8_t value = packed[in];
    std::size_t count = 1;
    // E5 03 41 gives three bytes of 0x41. With E5 00 the value is still 0xE5, so one literal E5 is
    // written.
    if (value == 0xE5) {
      if (packed.size() - in < 2) {
        return fail(msg::cpc_mem_cut);
      }
      count = packed[in + 1];
      if (count == 0) {
        count = 1;
        in += 2;
      } else {
        if (packed.size() - in < 3) {
          return fail(msg::cpc_mem_cut);
        }
        value = packed[in + 2];
        in += 3;
      }
    } else {
      ++in;
    }
    // Literals count against the 64 KB too, so a chunk cannot grow the RAM without bound.
    if (count > room()) {
      return fail(msg::cpc_mem_too_big);
    }
    ram.insert(ram.end(), count, value);
  }
  // On failure the bytes already appended stay in ram, so a caller must not go on using it.
  if (ram.size() - start != kBlock) {
    return fail(msg::cpc_mem_not_64k);
  }
  return {};
}

std::expected<CpcSnapshot, std::string> read_cpc_sna(std::span<const std::uint8_t> file) {
  if (file.size() < kHeader || std::memcmp(file.data(), "MV - SNA", 8) != 0) {
    return fail(msg::cpc_not_sna);
  }
  const std::uint8_t* h = file.data();
  CpcSnapshot snap;
  const std::uint8_t version = h[0x10];
  auto& r = snap.registers;
  r.af = sdk::load_u16_le(h + 0x11);
  r.bc = sdk::load_u16_le(h + 0x13);
  r.de = sdk::load_u16_le(h + 0x15);
  r.hl = sdk::load_u16_le(h + 0x17);
  r.r = h[0x19];
  r.i = h[0x1A];
  r.iff1 = (h[0x1B] & 1) != 0;
  r.iff2 = (h[0x1C] & 1) != 0;
  r.ix = sdk::load_u16_le(h + 0x1D);
  r.iy = sdk::load_u16_le(h + 0x1F);
  r.sp = sdk::load_u16_le(h + 0x21);
  r.pc = sdk::load_u16_le(h + 0x23);
  r.im = h[0x25] & 3;
  r.af2 = sdk::load_u16_le(h + 0x26);
  r.bc2 = sdk::load_u16_le(h + 0x28);
  r.de2 = sdk::load_u16_le(h + 0x2A);
  r.hl2 = sdk::load_u16_le(h + 0x2C);
  snap.ga_pen = h[0x2E];
  std::copy_n(h + 0x2F, snap.ga_palette.size(), snap.ga_palette.begin());
  snap.ga_config = h[0x40];
  snap.ram_config = h[0x41];
  snap.crtc_selected = h[0x42];
  std::copy_n(h + 0x43, snap.crtc_registers.size(), snap.crtc_registers.begin());
  snap.rom_select = h[0x55];
  snap.ppi_a = h[0x56];
  snap.ppi_b = h[0x57];
  snap.ppi_c = h[0x58];
  // Bit 7 set makes the 8255 take this as a mode word; with it clear the chip would set or reset a
  // single port C bit.
  snap.ppi_control = h[0x59] | 0x80;
  snap.psg_selected = h[0x5A];
  std::copy_n(h + 0x5B, snap.psg_registers.size(), snap.psg_registers.begin());
  const std::uint64_t kilobytes = sdk::load_u16_le(h + 0x6B);
  if (version >= 2) {
    // Turns the file's code into the snapshot's own numbering: a stored 4 stays 4, while a stored
    // 3 or anything above 6 becomes 7. Version 1 skips this and keeps 0.
    constexpr std::uint8_t models[] = {1, 2, 3, 7, 4, 5, 6};
    snap.model = h[0x6D] < std::size(models) ? models[h[0x6D]] : 7;
  }
  if (version >= 3) {
    snap.ga_line_counter = h[0xB3];
  }

  std::uint64_t memory = 0;
  // A stated size of 1 to 63 KB is read as a full 64 KB block and 100 KB is refused. Zero is
  // allowed here, as the memory can come from chunks instead.
  if (kilobytes % 64 != 0) {
    if (kilobytes >= 64) {
      return fail(msg::cpc_memory_not_64k);
    }
    memory = kBlock;
  } else if (kilobytes > 576) {
    return fail(msg::cpc_too_much_memory);
  } else {
    memory = kilobytes * 1024;
  }
  if (file.size() - kHeader < memory) {
    return fail(msg::cpc_memory_cut);
  }
  snap.ram.assign(file.begin() + kHeader, file.begin() + static_cast<std::ptrdiff_t>(kHeader + memory));

  std::uint64_t offset = kHeader + memory;
  const std::uint64_t length = file.size();
  // offset never passes length, so the subtraction cannot wrap. A tail of fewer than 8 bytes is
  // ignored.
  while (length - offset >= 8) {
    const std::uint8_t* id = file.data() + offset;
    const std::uint64_t size = sdk::load_u32_le(id + 4);
    offset += 8;
    if (size > length - offset) {
      return fail(msg::cpc_chunk_cut);
    }
    const auto data = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    offset += size;
    // The blocks come in order after the header memory: the digit names the next one.
    const char next = static_cast<char>('0' + snap.ram.size() / kBlock);
    // With one block loaded only MEM1 matches; a memory chunk out of turn is skipped without an
    // error.
    if (std::memcmp(id, "MEM", 3) == 0 && static_cast<char>(id[3]) == next) {
      if (snap.ram.size() >= kMaxRam) {
        return fail(msg::cpc_too_much_memory);
      }
      // A chunk of exactly 65536 bytes is taken as unpacked and copied as it is.
      if (size == kBlock) {
        snap.ram.insert(snap.ram.end(), data.begin(), data.end());
      } else if (auto expanded = expand_cpc_mem_chunk(data, snap.ram); !expanded) {
        return std::unexpected(expanded.error());
      }
    } else if (std::memcmp(id, "CPC+", 4) == 0 && size <= kMaxAsicChunk) {
      // A short state is filled up with zeros and a longer one is cut, so the stored size is
      // fixed.
      std::vector<std::uint8_t> asic(cpc_asic_state_size, 0);
      std::copy_n(data.begin(), std::min<std::size_t>(data.size(), cpc_asic_state_size), asic.begin());
      snap.asic_state = std::move(asic);
    }
  }
  // Reached with too little RAM when the header states 0 KB and no MEM0 chunk follows.
  if (snap.ram.size() < kBlock) {
    return fail(msg::cpc_no_memory);
  }
  return snap;
}

std::string_view cpc_snapshot_machine(const CpcSnapshot& snapshot) {
  std::string_view model = "cpc-6128-plus";
  switch (snapshot.model) {
    // A first-version file states no model: without a Plus's ASIC, one in 64 KB runs on
    // any CPC, so it is the first one's.
    case 0: model = snapshot.asic_state ? "cpc-6128-plus" : "cpc-464"; break;
    case 1: model = "cpc-464"; break;
    case 2:
    case 3: model = "cpc-6128"; break;
    case 5: model = "cpc-464-plus"; break;
    case 6: model = "gx4000"; break;
    default: break;
  }
  // No model has more than 128 KB.
  if (snapshot.ram.size() > 0x20000) return {};
  // Codes 4 and 7 keep the starting 6128 Plus. A GX4000 is not lifted, whatever its RAM.
  if (snapshot.ram.size() > 0x10000) {
    if (model == "cpc-464") model = "cpc-6128";
    if (model == "cpc-464-plus") model = "cpc-6128-plus";
  }
  return model;
}

}  // namespace plena::media
