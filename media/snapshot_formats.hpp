#pragma once
#include <span>
#include <string_view>

#include "media/media_format.hpp"
#include "media/spectrum_snapshot.hpp"

namespace plena::media {

using SnapshotReader = SnapshotResult (*)(std::span<const std::uint8_t> file);
using SnapshotFormat = MediaFormat<SnapshotReader>;

// The Spectrum family's snapshots, in the order a machine's information lists them:
// "sna", "z80", "szx". Read only.
extern const std::span<const SnapshotFormat> snapshot_formats;

// The row of an extension (lower case, no dot), or null.
const SnapshotFormat* find_snapshot_format(std::string_view extension) noexcept;

}  // namespace plena::media
