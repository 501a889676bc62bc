/*
 * Decides whether a machine family can read a file by running the family's own readers on its
 * bytes and keeping only success or failure. The core name picks a branch, which offers the file
 * to the family's format tables and then to its single-format checks. The answers gather in one
 * Verdict, where one acceptance is enough.
 */
#include "media/family_readers.hpp"

#include <vector>

#include "media/ace_snapshot.hpp"
#include "media/cpc_snapshot.hpp"
#include "media/cpr_file.hpp"
#include "media/disk_formats.hpp"
#include "media/interface2_cartridge.hpp"
#include "media/msx_rom.hpp"
#include "media/snapshot_formats.hpp"
#include "media/tape_formats.hpp"

namespace plena::media {
namespace {

// Whether some reader the family has for the extension took the bytes.
struct Verdict {
  // Once true it stays true, and the || in each method then skips the remaining readers, so later
  // parsing costs nothing.
  bool taken = false;

  // An extension without a row leaves the verdict as it was, so a family can try several tables in
  // turn.
  void tapes(std::span<const TapeFormat> table, std::string_view extension, std::span<const std::uint8_t> bytes) {
    if (const TapeFormat* row = find_media_format(table, extension)) {
      taken = taken || row->reader(bytes, "").has_value();
    }
  }
  void disks(std::span<const DiskFormat> table, std::string_view extension, std::span<const std::uint8_t> bytes) {
    if (const DiskFormat* row = find_media_format(table, extension)) {
      taken = taken || row->reader(bytes, {}).has_value();
    }
  }
  // Takes the check as a callable so that it runs only when the extension matches and nothing has
  // accepted the file yet.
  template <class Read>
  void one(bool matches, Read read) {
    if (!matches) return;
    taken = taken || read();
  }
};

}  // namespace

bool family_reads(std::string_view core, std::string_view extension, std::span<const std::uint8_t> bytes) {
  Verdict verdict;
  if (core == "sinclair-spectrum") {
    verdict.tapes(sinclair_tape_formats, extension, bytes);
    verdict.disks(disk_formats, extension, bytes);
    if (const SnapshotFormat* row = find_snapshot_format(extension)) {
      verdict.one(true, [&] { return row->reader(bytes).has_value(); });
    }
    verdict.one(extension == "rom", [&] { return check_interface2_cartridge(bytes).has_value(); });
  } else if (core == "zx81-ace") {
    verdict.tapes(zx81_tape_formats, extension, bytes);
    verdict.tapes(ace_tape_formats, extension, bytes);
    verdict.one(extension == "ace", [&] { return read_ace_snapshot(bytes).has_value(); });
  } else if (core == "amstrad-cpc") {
    verdict.tapes(cpc_tape_formats, extension, bytes);
    verdict.disks(disk_formats, extension, bytes);
    verdict.one(extension == "sna", [&] { return read_cpc_sna(bytes).has_value(); });
    verdict.one(extension == "cpr", [&] { return read_cpr(bytes).has_value(); });
  } else if (core == "msx") {
    verdict.tapes(msx_tape_formats, extension, bytes);
    verdict.disks(msx_disk_formats, extension, bytes);
    verdict.one(extension == "rom" || extension == "mx1" || extension == "mx2", [&] {
      std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
      // The identity must be worked out before the next line moves the image away. The copy is
      // needed because bytes is only a read-only view.
      const MsxRomIdentity identity = identify_msx_rom(image);
      return check_msx_rom(std::move(image), identity).has_value();
    });
  } else {
    // A core this table does not know (the test pattern) judges its files itself.
    return true;
  }
  // Still false when no reader matched the extension, the same answer as when the readers refused
  // the bytes.
  return verdict.taken;
}

}  // namespace plena::media
