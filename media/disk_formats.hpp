#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "media/disk_image.hpp"
#include "media/media_file.hpp"
#include "media/media_format.hpp"
#include "sdk/adapter_support.hpp"

namespace plena::media {

using DiskReader = DiskReadResult (*)(std::span<const std::uint8_t>, const DiskReadOptions&);
using DiskWriter = DiskWriteResult (*)(const DiskImage&, std::span<const std::uint8_t>);
using DiskFormat = MediaFormat<DiskReader, DiskWriter>;

// The disks of the Spectrum and CPC families, and of the MSX family, in the order a
// machine's information lists them.
extern const std::span<const DiskFormat> disk_formats;
extern const std::span<const DiskFormat> msx_disk_formats;

// Runs the reader of the extension's row on the content with the family's options.
sdk::Result<DiskImage> find_disk_reader(std::span<const DiskFormat> table, std::string_view extension,
                                        const sdk::ContentView& content, const DiskReadOptions& options);

// The file that replaces the medium's, by the writer of its file name's extension.
sdk::Result<std::vector<std::uint8_t>> find_disk_writer(std::span<const DiskFormat> table, const DiskImage& image,
                                                        const MediaFile& medium);

}  // namespace plena::media
