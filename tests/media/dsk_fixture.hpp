/*
 * Turns lists of sectors into the bytes of a .dsk file. A test describes tracks as FixtureTrack
 * and FixtureSector values, track_block lays out one track's header, sector list and data, and
 * make_standard_dsk or make_extended_dsk puts the blocks after a 256-byte disk header.
 * cpc_data_disk goes one level higher and writes a directory and files onto such tracks, and
 * cpc_binary_file makes file contents for it. Nothing is checked, so sizes and counts must fit
 * their fields.
 */
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plena::media::test {

// Builds small .dsk files for the tests, standard or extended.
struct FixtureSector {
  // The sector's ID as the controller reads it; n is the size code, 128 << n bytes. data may have
  // another length, which is how short or long sectors are described.
  std::uint8_t c = 0, h = 0, r = 1, n = 2;
  std::uint8_t st1 = 0, st2 = 0;
  std::vector<std::uint8_t> data;  // the stored bytes; their count is the actual length
};

struct FixtureTrack {
  std::uint8_t cylinder = 0;
  std::uint8_t side = 0;
  bool fm = false;
  std::vector<FixtureSector> sectors;
  bool unformatted = false;  // extended table byte 0, no block
};

inline void put_text(std::vector<std::uint8_t>& out, std::size_t at, std::string_view text) {
  // Copies no terminator and does not grow out, which must already reach at + text.size().
  std::memcpy(out.data() + at, text.data(), text.size());
}

inline std::vector<std::uint8_t> track_block(const FixtureTrack& t, std::size_t block_size) {
  const std::size_t count = t.sectors.size();
  // The sector list starts at 0x18 with 8 bytes per sector, so 29 sectors end exactly at 0x100.
  // For 30 it ends at 264, and (264 & 0xF00) + 0x100 moves the data to 0x200.
  const std::size_t data_start = count < 30 ? 0x100 : ((count * 8 + 24) & 0xF00) + 0x100;
  std::vector<std::uint8_t> block(std::max(block_size, data_start), 0);
  put_text(block, 0, "Track-Info\r\n");
  block[0x10] = t.cylinder;
  block[0x11] = t.side;
  block[0x13] = t.fm ? 1 : 2;
  block[0x14] = count ? t.sectors[0].n : 0;
  block[0x15] = static_cast<std::uint8_t>(count);
  block[0x16] = 0x4E;
  block[0x17] = 0xE5;
  std::size_t at = data_start;
  for (std::size_t i = 0; i < count; ++i) {
    const FixtureSector& s = t.sectors[i];
    std::uint8_t* e = block.data() + 0x18 + i * 8;
    e[0] = s.c;
    e[1] = s.h;
    e[2] = s.r;
    e[3] = s.n;
    e[4] = s.st1;
    e[5] = s.st2;
    // The actual length, low byte first: 512 is stored as 0x00, 0x02. It comes from data, not from
    // n.
    e[6] = static_cast<std::uint8_t>(s.data.size());
    e[7] = static_cast<std::uint8_t>(s.data.size() >> 8);
    // block_size is a minimum here; the block grows when the sectors need more.
    if (block.size() < at + s.data.size()) block.resize(at + s.data.size(), 0);
    std::memcpy(block.data() + at, s.data.data(), s.data.size());
    at += s.data.size();
  }
  return block;
}

inline std::vector<std::uint8_t> dsk_header(bool extended, std::uint8_t sides, std::uint8_t cylinders) {
  std::vector<std::uint8_t> out(256, 0);
  put_text(out, 0, extended ? "EXTENDED CPC DSK File\r\nDisk-Info\r\n" : "MV - CPCEMU Disk-File\r\nDisk-Info\r\n");
  out[0x30] = cylinders;
  out[0x31] = sides;
  return out;
}

inline std::vector<std::uint8_t> make_extended_dsk(std::uint8_t sides, std::uint8_t cylinders,
                                                   const std::vector<FixtureTrack>& tracks) {
  std::vector<std::uint8_t> out = dsk_header(true, sides, cylinders);
  std::size_t index = 0;
  for (const FixtureTrack& t : tracks) {
    if (!t.unformatted) {
      std::vector<std::uint8_t> block = track_block(t, 256);
      // The table holds sizes in units of 256 bytes, so blocks are rounded up. Nine 512-byte
      // sectors give 256 + 4608 = 4864 bytes, stored as 19.
      block.resize((block.size() + 255) / 256 * 256, 0);
      out[0x34 + index] = static_cast<std::uint8_t>(block.size() / 256);
      out.insert(out.end(), block.begin(), block.end());
    }
    // Moves on for unformatted tracks too: their table byte stays 0 and the later tracks keep
    // their places.
    ++index;
  }
  return out;
}

// Every block is block_size bytes (0: the largest the tracks need), as the standard form wants.
inline std::vector<std::uint8_t> make_standard_dsk(std::uint8_t sides, std::uint8_t cylinders,
                                                   const std::vector<FixtureTrack>& tracks,
                                                   std::size_t block_size = 0) {
  std::vector<std::uint8_t> out = dsk_header(false, sides, cylinders);
  if (block_size == 0) {
    for (const FixtureTrack& t : tracks) block_size = std::max(block_size, track_block(t, 256).size());
    block_size = (block_size + 255) / 256 * 256;
  }
  out[0x32] = static_cast<std::uint8_t>(block_size);
  out[0x33] = static_cast<std::uint8_t>(block_size >> 8);
  for (const FixtureTrack& t : tracks) {
    std::vector<std::uint8_t> block = track_block(t, block_size);
    // Cuts as well as pads: with a block_size smaller than the track needs, the last sector bytes
    // are lost. The 256-byte minimum keeps the track header whole. unformatted is not looked at
    // here, so such a track still gets a block.
    block.resize(std::max<std::size_t>(block_size, 256), 0);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

// A data disk in the CPC's own format (40 tracks of nine 512-byte sectors from 0xC1, the
// directory in the first four) holding files {name as 8+3 characters, bytes} of up to 16 KiB
// (one directory entry each), in whole 128-byte records padded with 0x1A, one after another
// in the 1 KiB blocks after the directory's two.
inline std::vector<std::uint8_t> cpc_data_disk(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<FixtureTrack> tracks;
  for (std::uint8_t cylinder = 0; cylinder < 40; ++cylinder) {
    FixtureTrack track{cylinder, 0, false, {}};
    for (std::uint8_t id = 0xC1; id <= 0xC9; ++id) {
      track.sectors.push_back(FixtureSector{cylinder, 0, id, 2, 0, 0, std::vector<std::uint8_t>(512, 0xE5)});
    }
    tracks.push_back(std::move(track));
  }
  const auto put = [&](std::size_t offset, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // Maps a disk offset to a sector, counting nine per track in id order. Block 2 is offset
      // 2048, logical sector 4, which is id 0xC5 of track 0.
      const std::size_t logical_sector = (offset + at) / 512;
      tracks[logical_sector / 9].sectors[logical_sector % 9].data[(offset + at) % 512] =
          static_cast<std::uint8_t>(bytes[at]);
    }
  };
  unsigned block = 2;
  for (std::size_t index = 0; index < files.size(); ++index) {
    const std::string& bytes = files[index].second;
    // An empty file still gets one record. 1000 bytes make 8 records, one block, and 24 bytes of
    // padding.
    const std::size_t records = std::max<std::size_t>(1, (bytes.size() + 127) / 128);
    const std::size_t blocks = (records + 7) / 8;
    std::string entry(32, '\0');
    // The name must be exactly 11 characters; any other length would shift the record count and
    // block numbers after it.
    entry.replace(1, 11, files[index].first);
    entry[15] = static_cast<char>(records);
    // One byte per block from byte 16 of a 32-byte entry leaves room for 16 blocks, which is where
    // the 16 KiB limit comes from.
    for (std::size_t b = 0; b < blocks; ++b) entry[16 + b] = static_cast<char>(block + b);
    put(index * 32, entry);
    put(std::size_t{block} * 1024, bytes + std::string(records * 128 - bytes.size(), '\x1a'));
    block += static_cast<unsigned>(blocks);
  }
  return make_standard_dsk(1, 40, tracks);
}

// A binary file as AMSDOS saves it: its 128-byte header (name, type 2, load and entry
// address, length, checksum of the bytes before it) and then `body`.
inline std::string cpc_binary_file(const std::string& name, std::uint16_t load, const std::string& body) {
  std::string header(128, '\0');
  header.replace(1, 11, name);
  header[18] = 2;
  const auto word = [&](std::size_t at, std::size_t value) {
    header[at] = static_cast<char>(value & 0xFF);
    header[at + 1] = static_cast<char>(value >> 8 & 0xFF);
  };
  word(21, load);
  word(24, body.size());
  // The entry address equals the load address, so the program starts at the first byte of body.
  word(26, load);
  word(64, body.size());
  // The length at 64 has three bytes, and this is the highest; the one at 24 keeps the low 16 bits
  // alone.
  header[66] = static_cast<char>(body.size() >> 16 & 0xFF);
  unsigned sum = 0;
  // Has to come after the other fields, since it adds up bytes 0 to 66. The cast matters where
  // char is signed: bytes from 0x80 up would be subtracted.
  for (std::size_t at = 0; at < 67; ++at) sum += static_cast<unsigned char>(header[at]);
  word(67, sum);
  return header + body;
}

inline FixtureTrack plain_track(std::uint8_t cylinder, std::uint8_t side, int sectors, std::uint8_t n = 2,
                                std::uint8_t first_id = 1) {
  FixtureTrack t{cylinder, side, false, {}};
  const std::size_t size = std::size_t{128} << n;
  for (int i = 0; i < sectors; ++i) {
    FixtureSector s{cylinder, side, static_cast<std::uint8_t>(first_id + i), n, 0, 0, {}};
    s.data.resize(size);
    // Neighbouring sectors differ in each byte, so a mix-up between them shows. The side is not
    // part of the pattern, and sector index 1 of cylinder 0 equals index 0 of cylinder 1.
    for (std::size_t j = 0; j < size; ++j) s.data[j] = static_cast<std::uint8_t>(j * 7 + i + cylinder);
    t.sectors.push_back(std::move(s));
  }
  return t;
}

}  // namespace plena::media::test
