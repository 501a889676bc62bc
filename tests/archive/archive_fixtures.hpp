#pragma once
// Archives for the tests: real ones made by Debian's zip and 7z at test time, and ZIP
// files laid out by hand for the damaged cases.
#include <zlib.h>

#include "archive/archive.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plena::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The error of opening, or else of reading member `read` when one is given.
inline std::optional<archive::ArchiveError> fault_of(archive::OpenResult& opened, std::optional<std::uint64_t> read) {
  if (!opened) return opened.error();
  if (!read) return std::nullopt;
  auto bytes = (*opened)->read(*read);
  if (!bytes) return bytes.error();
  return std::nullopt;
}

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Runs a shell command with its output discarded; true when it exits with 0.
inline bool run_quiet(const std::string& command) {
  return std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
}

inline std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

inline void put_u16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t get_u32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::uint32_t crc_of(const Bytes& b) {
  return static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
}

inline Bytes raw_deflate(const Bytes& data) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&s, data.size()) + 16);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

struct HandMember {
  std::string name;
  Bytes data;                // the member's content
  std::uint16_t method = 0;  // 8 deflates data; any other value stores it as is
  std::uint16_t flags = 0;
};

// A ZIP laid out by hand, with the offsets the tests patch.
struct HandZip {
  Bytes bytes;
  std::vector<std::size_t> local_offsets;
  std::vector<std::size_t> central_offsets;
  std::size_t end_offset = 0;
};

inline HandZip make_zip(const std::vector<HandMember>& members, const Bytes& comment = {}) {
  HandZip z;
  Bytes central;
  for (const HandMember& m : members) {
    const Bytes payload = m.method == 8 ? raw_deflate(m.data) : m.data;
    const std::size_t local = z.bytes.size();
    z.local_offsets.push_back(local);
    Bytes h(30, 0);
    put_u32(h, 0, 0x04034B50);
    put_u16(h, 4, 20);
    put_u16(h, 6, m.flags);
    put_u16(h, 8, m.method);
    put_u32(h, 14, crc_of(m.data));
    put_u32(h, 18, static_cast<std::uint32_t>(payload.size()));
    put_u32(h, 22, static_cast<std::uint32_t>(m.data.size()));
    put_u16(h, 26, static_cast<std::uint16_t>(m.name.size()));
    z.bytes.insert(z.bytes.end(), h.begin(), h.end());
    z.bytes.insert(z.bytes.end(), m.name.begin(), m.name.end());
    z.bytes.insert(z.bytes.end(), payload.begin(), payload.end());

    Bytes c(46, 0);
    put_u32(c, 0, 0x02014B50);
    put_u16(c, 4, 20);
    put_u16(c, 6, 20);
    put_u16(c, 8, m.flags);
    put_u16(c, 10, m.method);
    put_u32(c, 16, crc_of(m.data));
    put_u32(c, 20, static_cast<std::uint32_t>(payload.size()));
    put_u32(c, 24, static_cast<std::uint32_t>(m.data.size()));
    put_u16(c, 28, static_cast<std::uint16_t>(m.name.size()));
    put_u32(c, 42, static_cast<std::uint32_t>(local));
    z.central_offsets.push_back(central.size());
    central.insert(central.end(), c.begin(), c.end());
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  const std::size_t directory = z.bytes.size();
  for (auto& o : z.central_offsets) o += directory;
  z.bytes.insert(z.bytes.end(), central.begin(), central.end());
  z.end_offset = z.bytes.size();
  Bytes e(22, 0);
  put_u32(e, 0, 0x06054B50);
  put_u16(e, 8, static_cast<std::uint16_t>(members.size()));
  put_u16(e, 10, static_cast<std::uint16_t>(members.size()));
  put_u32(e, 12, static_cast<std::uint32_t>(central.size()));
  put_u32(e, 16, static_cast<std::uint32_t>(directory));
  put_u16(e, 20, static_cast<std::uint16_t>(comment.size()));
  z.bytes.insert(z.bytes.end(), e.begin(), e.end());
  z.bytes.insert(z.bytes.end(), comment.begin(), comment.end());
  return z;
}

}  // namespace plena::test

namespace plena::test {

// After a patch to an uncompressed 7z header, recomputes the two CRCs of the start header:
// the one over the next header and the one over the start header's own 20 bytes.
inline void refresh_7z_crcs(Bytes& b) {
  std::uint64_t offset = 0, size = 0;
  for (int i = 7; i >= 0; --i) offset = (offset << 8) | b[12 + i];
  for (int i = 7; i >= 0; --i) size = (size << 8) | b[20 + i];
  put_u32(b, 28, static_cast<std::uint32_t>(crc32(0, b.data() + 32 + offset, static_cast<uInt>(size))));
  put_u32(b, 8, static_cast<std::uint32_t>(crc32(0, b.data() + 12, 20)));
}

// The smallest 7z archive: a start header that announces no next header.
inline Bytes empty_7z() {
  Bytes b = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
  b.resize(32, 0);
  put_u32(b, 8, static_cast<std::uint32_t>(crc32(0, b.data() + 12, 20)));
  return b;
}

}  // namespace plena::test
