#include "media/family_readers.hpp"

#include "media/cpc_snapshot.hpp"
#include "media/cpr_file.hpp"
#include "media/disk_formats.hpp"
#include "media/snapshot_formats.hpp"
#include "media/tape_formats.hpp"

namespace plena::media {
namespace {

// The verdict of the rows a family has for the extension: none listed, or some reader took it.
struct Verdict {
  bool listed = false;
  bool taken = false;

  void tapes(std::span<const TapeFormat> table, std::string_view extension, std::span<const std::uint8_t> bytes) {
    if (const TapeFormat* row = find_media_format(table, extension)) {
      listed = true;
      taken = taken || row->reader(bytes, "").has_value();
    }
  }
  void disks(std::span<const DiskFormat> table, std::string_view extension, std::span<const std::uint8_t> bytes) {
    if (const DiskFormat* row = find_media_format(table, extension)) {
      listed = true;
      taken = taken || row->reader(bytes, {}).has_value();
    }
  }
  template <class Read>
  void one(bool matches, Read read) {
    if (!matches) return;
    listed = true;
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
  } else if (core == "zx81-ace") {
    verdict.tapes(zx81_tape_formats, extension, bytes);
    verdict.tapes(ace_tape_formats, extension, bytes);
  } else if (core == "amstrad-cpc") {
    verdict.tapes(cpc_tape_formats, extension, bytes);
    verdict.disks(disk_formats, extension, bytes);
    verdict.one(extension == "sna", [&] { return read_cpc_sna(bytes).has_value(); });
    verdict.one(extension == "cpr", [&] { return read_cpr(bytes).has_value(); });
  } else if (core == "msx") {
    verdict.tapes(msx_tape_formats, extension, bytes);
    verdict.disks(msx_disk_formats, extension, bytes);
  }
  return !verdict.listed || verdict.taken;
}

}  // namespace plena::media
