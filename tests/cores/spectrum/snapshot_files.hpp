#pragma once
// Snapshot files written here for the Spectrum tests: .z80 version 3 with stored pages and
// .szx with stored chunks, from a register file, RAM banks and the paging latches.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cpu/z80_registers.hpp"

namespace plena::cores::spectrum::test {

using Bytes = std::vector<std::uint8_t>;

inline void put_u16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct SnapshotSource {
  chips::Z80Registers registers;
  bool is_128k = false;
  std::uint8_t border = 0;
  std::uint8_t port_7ffd = 0;
  std::array<Bytes, 16> banks;  // 16 KB each; a 48K fills 5, 2 and 0
};

// Version 3, hardware 0 (48K) or 4 (128K); every page stored unpacked (length 0xFFFF).
inline Bytes z80_file(const SnapshotSource& s) {
  const auto& r = s.registers;
  Bytes out;
  out.push_back(static_cast<std::uint8_t>(r.af >> 8));
  out.push_back(static_cast<std::uint8_t>(r.af));
  put_u16(out, r.bc);
  put_u16(out, r.hl);
  put_u16(out, 0);  // PC in the extra header
  put_u16(out, r.sp);
  out.push_back(r.i);
  out.push_back(r.r & 0x7F);
  out.push_back(static_cast<std::uint8_t>(((r.r >> 7) & 1) | ((s.border & 7) << 1)));
  put_u16(out, r.de);
  put_u16(out, r.bc2);
  put_u16(out, r.de2);
  put_u16(out, r.hl2);
  out.push_back(static_cast<std::uint8_t>(r.af2 >> 8));
  out.push_back(static_cast<std::uint8_t>(r.af2));
  put_u16(out, r.iy);
  put_u16(out, r.ix);
  out.push_back(r.iff1 ? 1 : 0);
  out.push_back(r.iff2 ? 1 : 0);
  out.push_back(r.im & 3);
  put_u16(out, 54);
  put_u16(out, r.pc);
  out.push_back(s.is_128k ? 4 : 0);
  out.push_back(s.is_128k ? s.port_7ffd : 0);
  out.resize(30 + 2 + 54, 0);
  const auto page = [&](std::uint8_t number, const Bytes& bank) {
    put_u16(out, 0xFFFF);
    out.push_back(number);
    out.insert(out.end(), bank.begin(), bank.end());
  };
  if (s.is_128k) {
    for (std::uint8_t bank = 0; bank < 8; ++bank) page(static_cast<std::uint8_t>(bank + 3), s.banks[bank]);
  } else {
    page(8, s.banks[5]);
    page(4, s.banks[2]);
    page(5, s.banks[0]);
  }
  return out;
}

inline void szx_chunk(Bytes& out, std::string_view id, const Bytes& data) {
  out.insert(out.end(), id.begin(), id.end());
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// A .szx of a machine id (10 the Scorpion), its pages, and a disk stored whole in drive A
// when one is given.
inline Bytes szx_file(std::uint8_t machine, const SnapshotSource& s, std::size_t pages, const Bytes& disk_a = {}) {
  Bytes out{'Z', 'X', 'S', 'T', 1, 4, machine, 0};
  const auto& r = s.registers;
  Bytes z80r;
  for (std::uint16_t v : {r.af, r.bc, r.de, r.hl, r.af2, r.bc2, r.de2, r.hl2, r.ix, r.iy, r.sp, r.pc}) put_u16(z80r, v);
  z80r.push_back(r.i);
  z80r.push_back(r.r);
  z80r.push_back(r.iff1 ? 1 : 0);
  z80r.push_back(r.iff2 ? 1 : 0);
  z80r.push_back(r.im);
  put_u32(z80r, 0);
  z80r.resize(37, 0);
  szx_chunk(out, "Z80R", z80r);
  szx_chunk(out, "SPCR", Bytes{s.border, s.port_7ffd, 0, 0, 0, 0, 0, 0});
  for (std::size_t page = 0; page < pages; ++page) {
    Bytes ramp{0, 0, static_cast<std::uint8_t>(page)};
    const Bytes bank = s.banks[page].empty() ? Bytes(0x4000, 0) : s.banks[page];
    ramp.insert(ramp.end(), bank.begin(), bank.end());
    szx_chunk(out, "RAMP", ramp);
  }
  if (!disk_a.empty()) {
    Bytes dsk{0x02, 0x00, 0};  // stored whole, not packed, drive A
    put_u32(dsk, static_cast<std::uint32_t>(disk_a.size()));
    dsk.insert(dsk.end(), disk_a.begin(), disk_a.end());
    szx_chunk(out, std::string_view("DSK\0", 4), dsk);
  }
  return out;
}

}  // namespace plena::cores::spectrum::test
