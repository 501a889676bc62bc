/*
 * Finds the row for a file extension in a table chosen by the caller, runs that row's reader or
 * writer, and turns a format's own error into a core error. The choice of table is what lets the
 * same "dsk" extension reach different code for the MSX and for the other machines. Nothing is
 * kept between calls.
 */
#include "media/disk_formats.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "media/dsk.hpp"
#include "media/media_lookup.hpp"
#include "media/media_messages.hpp"
#include "media/msx_disk.hpp"
#include "media/trdos.hpp"
#include "util/file_name.hpp"

namespace plena::media {
namespace {

constexpr std::array disk_rows{
    DiskFormat{"dsk", &read_dsk, &write_dsk},
    DiskFormat{"trd", &read_trd, &write_trd},
    DiskFormat{"scl", &read_scl, &write_scl},
};

constexpr std::array msx_disk_rows{
    DiskFormat{"dsk", &read_msx_dsk, &write_msx_dsk},
};

}  // namespace

// The spans view constexpr arrays, so they are ready before any static initialiser of another
// source file runs.
const std::span<const DiskFormat> disk_formats{disk_rows};
const std::span<const DiskFormat> msx_disk_formats{msx_disk_rows};

sdk::Result<DiskImage> find_disk_reader(std::span<const DiskFormat> table, std::string_view extension,
                                        const sdk::ContentView& content, const DiskReadOptions& options) {
  const DiskFormat* row = find_media_format(table, extension);
  if (row == nullptr) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::unknown_disk, extension)});
  }
  DiskReadResult read = row->reader(content.bytes, options);
  if (!read) {
    // A reader sees bytes and options but no name, so the content's name is added to its error
    // here.
    return std::unexpected(content_error(content.name, std::move(read.error())));
  }
  return std::move(*read);
}

sdk::Result<std::vector<std::uint8_t>> find_disk_writer(std::span<const DiskFormat> table, const DiskImage& image,
                                                        const MediaFile& medium) {
  // The file's own extension decides, not the one the disk was inserted with.
  const DiskFormat* row = find_media_format(table, lowercase_extension(medium.file_name));
  if (row == nullptr || row->writer == nullptr) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_UNSUPPORTED, fmt::format(msg::disk_not_savable, medium.file_name)});
  }
  // The medium's present bytes go along because write_dsk copies from them the tracks the machine
  // never wrote.
  DiskWriteResult written = row->writer(image, medium.bytes);
  if (!written) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED,
                                          fmt::format(msg::content_error, medium.file_name, written.error().message)});
  }
  return std::move(*written);
}

}  // namespace plena::media
