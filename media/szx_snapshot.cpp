/*
 * Turns the bytes of a .szx file into a SpectrumSnapshot. The header fixes the version and model
 * first, because later steps depend on both; then a loop walks the chunks, each an id, a size and
 * data, and copies the known ones into the snapshot. Chunks may come in any order, so whatever
 * depends on several of them is settled after the loop: registers must have been seen, state the
 * model lacks is cleared or refused, and the RAM pages must be complete. The first error ends the
 * read and no partial snapshot is returned.
 */
#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "media/snapshot_messages.hpp"
#include "media/spectrum_snapshot.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

// One disk per drive, so a file inflates at most two disks of this size.
constexpr std::uint64_t kMaxEmbeddedDisk = 4194304;

FormatError error(std::int32_t code, std::string text) { return FormatError{code, std::move(text)}; }

// Compares the four id bytes only; the literal's closing zero, the fifth element of the array, is
// left out.
bool chunk_is(const std::uint8_t* id, const char (&name)[5]) { return std::memcmp(id, name, 4) == 0; }

// zlib data that must inflate to exactly out's size.
bool inflate_exactly(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  // uncompress takes the buffer's capacity here and replaces it with the length written. Data that
  // is too long fails in zlib itself, while data that is too short still gives Z_OK, so the length
  // has to be compared too.
  uLongf produced = static_cast<uLongf>(out.size());
  const int result = uncompress(out.data(), &produced, data.data(), static_cast<uLong>(data.size()));
  return result == Z_OK && produced == out.size();
}

}  // namespace

SnapshotResult read_szx(std::span<const std::uint8_t> file) {
  if (file.size() < 8) {
    return std::unexpected(error(format_truncated, std::string(msg::szx_no_header)));
  }
  if (std::memcmp(file.data(), "ZXST", 4) != 0) {
    return std::unexpected(error(format_invalid, std::string(msg::szx_no_magic)));
  }
  // Major byte first, so versions compare as plain numbers: 1 and 4 give 0x0104.
  const unsigned version = file[4] * 256u + file[5];
  const std::uint8_t machine = file[6];
  SpectrumSnapshot snap;
  // The file's machine ids 0-5 are the family's first six models in the same order.
  if (machine <= 5) {
    snap.model = static_cast<SpectrumModel>(machine);
  } else if (machine == 7) {
    snap.model = SpectrumModel::pentagon;
  } else if (machine == 10) {
    snap.model = SpectrumModel::scorpion;
  } else {
    return std::unexpected(error(format_unsupported, fmt::format(msg::szx_other_machine, machine)));
  }
  const bool scorpion = snap.model == SpectrumModel::scorpion;
  bool have_z80r = false;

  std::uint64_t offset = 8;
  const std::uint64_t length = file.size();
  while (offset < length) {
    // offset is below length here, so the subtraction cannot wrap. A tail of one to seven bytes is
    // an error, not padding.
    if (length - offset < 8) {
      return std::unexpected(error(format_truncated, std::string(msg::szx_chunk_header_truncated)));
    }
    const std::uint8_t* id = file.data() + offset;
    const std::uint64_t size = sdk::load_u32_le(id + 4);
    offset += 8;
    if (size > length - offset) {
      return std::unexpected(error(format_truncated, std::string(msg::szx_chunk_truncated)));
    }
    const auto data = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    const std::uint8_t* d = data.data();
    // Moved past the data before it is decoded, so an unknown chunk, or extra bytes at the end of
    // a known one, is skipped without further work.
    offset += size;

    if (chunk_is(id, "Z80R")) {
      // The furthest field is the 16-bit value at offset 35, which ends at byte 36. The full 37
      // bytes are required of older versions too, though they do not read that far.
      if (size < 37) {
        return std::unexpected(error(format_invalid, std::string(msg::szx_z80r_short)));
      }
      auto& r = snap.registers;
      r.af = sdk::load_u16_le(d + 0);
      r.bc = sdk::load_u16_le(d + 2);
      r.de = sdk::load_u16_le(d + 4);
      r.hl = sdk::load_u16_le(d + 6);
      r.af2 = sdk::load_u16_le(d + 8);
      r.bc2 = sdk::load_u16_le(d + 10);
      r.de2 = sdk::load_u16_le(d + 12);
      r.hl2 = sdk::load_u16_le(d + 14);
      r.ix = sdk::load_u16_le(d + 16);
      r.iy = sdk::load_u16_le(d + 18);
      r.sp = sdk::load_u16_le(d + 20);
      r.pc = sdk::load_u16_le(d + 22);
      r.i = d[24];
      r.r = d[25];
      r.iff1 = d[26] != 0;
      r.iff2 = d[27] != 0;
      r.im = d[28] & 3;
      // A position at or past the frame's end is no position in it, as in .z80 files.
      const std::uint32_t tstates = sdk::load_u32_le(d + 29);
      // The model comes from the header, so its frame length is known wherever this chunk stands.
      // A position equal to the length already becomes 0.
      snap.frame_tstates = tstates < spectrum_model(snap.model).frame.length() ? tstates : 0;
      if (version >= 0x0101) {
        r.after_ei = (d[34] & 0x01) != 0;
        r.halted = (d[34] & 0x02) != 0;
        // Uses the flags byte, the low half of af, so af must be loaded first: with af 0x1244 and
        // the bit set, q is 0x44.
        r.q = (d[34] & 0x04) != 0 ? static_cast<std::uint8_t>(r.af & 0xFF) : 0;
      }
      if (version >= 0x0104) {
        r.wz = sdk::load_u16_le(d + 35);
      }
      have_z80r = true;
    } else if (chunk_is(id, "SPCR")) {
      if (size < 8) {
        return std::unexpected(error(format_invalid, std::string(msg::szx_spcr_short)));
      }
      snap.border = d[0] & 7;
      // Both ports are taken as stored, whatever the model; those the model does not have are
      // zeroed after the loop.
      snap.port_7ffd = d[1];
      snap.port_1ffd = d[2];
    } else if (std::memcmp(id, "AY\0\0", 4) == 0) {
      // Byte 0 is not used, byte 1 is the selected register and sixteen register values follow,
      // which makes exactly 18.
      if (size != 18) {
        return std::unexpected(error(format_invalid, std::string(msg::szx_ay_length)));
      }
      SnapshotAy ay;
      ay.selected = d[1] & 15;
      std::copy_n(d + 2, 16, ay.registers.begin());
      snap.ay = ay;
    } else if (chunk_is(id, "RAMP")) {
      if (size < 3) {
        return std::unexpected(error(format_invalid, std::string(msg::szx_ramp_short)));
      }
      const bool packed = (sdk::load_u16_le(d) & 1) != 0;
      const std::uint8_t page = d[2];
      const auto bytes = data.subspan(3);
      // The page number indexes bank_present and the RAM directly, so this check must come before
      // either is touched. The Scorpion has pages 0 to 15, the other models 0 to 7.
      if (page >= (scorpion ? 16 : 8)) {
        return std::unexpected(error(format_invalid, fmt::format(msg::szx_page_out_of_range, page)));
      }
      if (snap.bank_present[page]) {
        // Refusing a repeat also means that each page is inflated at most once, however many
        // chunks the file holds.
        return std::unexpected(error(format_invalid, fmt::format(msg::szx_page_repeated, page)));
      }
      if (packed) {
        if (!inflate_exactly(bytes, snap.bank(page))) {
          return std::unexpected(error(format_invalid, fmt::format(msg::szx_page_not_inflated, page)));
        }
      } else {
        if (bytes.size() != snapshot_bank_size) {
          return std::unexpected(error(format_invalid, fmt::format(msg::szx_page_size, page, bytes.size())));
        }
        std::ranges::copy(bytes, snap.bank(page).begin());
      }
      // Set only once the bank is completely filled, since the final page check relies on it.
      snap.bank_present[page] = true;
    } else if (std::memcmp(id, "+3\0\0", 4) == 0) {
      if (size < 2) {
        return std::unexpected(error(format_invalid, std::string(msg::szx_plus3_short)));
      }
      // The drive chunk and the disk chunks may come in either order. The state is created only
      // when absent, so disks already collected are kept.
      auto& disks = snap.disks ? *snap.disks : snap.disks.emplace();
      // Held to one or two drives: 0 becomes 1, and 5 becomes 2.
      disks.drives = d[0] == 0 ? 1 : std::min<std::uint8_t>(d[0], 2);
      disks.motor_on = d[1] != 0;
    } else if (std::memcmp(id, "DSK\0", 4) == 0) {
      if (size < 7) {
        return std::unexpected(error(format_invalid, std::string(msg::szx_dsk_short)));
      }
      const std::uint16_t flags = sdk::load_u16_le(d);
      const std::uint8_t drive = d[2];
      // Its use depends on the flags: the longest name to take for a named disk, the inflated size
      // for a packed image, and nothing for an unpacked image, which takes all the remaining
      // bytes.
      const std::uint64_t stated = sdk::load_u32_le(d + 3);
      const auto bytes = data.subspan(7);
      if (drive >= 2) {
        return std::unexpected(error(format_invalid, fmt::format(msg::szx_bad_drive, drive)));
      }
      // One disk per drive, refused before anything is inflated: a file cannot make the
      // reader inflate disk after disk.
      if (snap.disks &&
          std::ranges::any_of(snap.disks->disks, [&](const SnapshotDisk& disk) { return disk.drive == drive; })) {
        return std::unexpected(error(format_invalid, fmt::format(msg::szx_drive_repeated, drive)));
      }
      SnapshotDisk disk;
      disk.drive = drive;
      disk.flipped = (flags & 0x04) != 0;
      if ((flags & 0x02) == 0) {
        // The name ends at the stated length, the chunk's end or the first zero byte, whichever
        // comes first.
        const auto name = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(stated, bytes.size())));
        const auto end = std::ranges::find(name, std::uint8_t{0});
        disk.file_name.assign(name.begin(), end);
      } else if ((flags & 0x01) == 0) {
        disk.image.assign(bytes.begin(), bytes.end());
      } else {
        // Tested before the resize, because the stated size is a 32-bit number from the file and
        // could otherwise ask for almost 4 GB.
        if (stated > kMaxEmbeddedDisk) {
          return std::unexpected(error(format_invalid, std::string(msg::szx_disk_too_big)));
        }
        disk.image.resize(static_cast<std::size_t>(stated));
        if (!inflate_exactly(bytes, disk.image)) {
          return std::unexpected(error(format_invalid, std::string(msg::szx_disk_not_inflated)));
        }
      }
      auto& disks = snap.disks ? *snap.disks : snap.disks.emplace();
      disks.disks.push_back(std::move(disk));
    } else if (chunk_is(id, "B128")) {
      if (size < 10) {
        return std::unexpected(error(format_invalid, std::string(msg::szx_b128_short)));
      }
      // The register values are bytes 5 to 8, within the ten bytes checked above. A later chunk of
      // this kind replaces an earlier one.
      snap.beta = SnapshotBeta{(d[0] & 0x04) != 0, SnapshotBetaRegisters{(d[0] & 0x10) != 0, d[5], d[6], d[7], d[8]}};
    }
  }

  if (!have_z80r) {
    return std::unexpected(error(format_truncated, std::string(msg::szx_no_z80r)));
  }
  // The comparison relies on the order of SpectrumModel: plus3 and the models before it take no
  // Beta state. If the interface is paged in, the snapshot is refused; otherwise its state is
  // dropped and loading goes on.
  if (snap.beta && snap.model <= SpectrumModel::plus3) {
    if (snap.beta->trdos_paged) {
      return std::unexpected(
          error(format_unsupported, fmt::format(msg::szx_beta_paged, spectrum_model(snap.model).name)));
    }
    snap.beta.reset();
  }
  if (!spectrum_model(snap.model).class_128k) {
    snap.port_7ffd = 0;
  }
  if (!spectrum_model(snap.model).port_1ffd) {
    snap.port_1ffd = 0;
  }
  // Runs last, when every RAMP chunk has had its chance to mark a bank. Banks that were never
  // supplied are still zero and must not pass for real memory.
  if (auto pages = check_snapshot_pages(snap, ".szx"); !pages) {
    return std::unexpected(pages.error());
  }
  return snap;
}

}  // namespace plena::media
