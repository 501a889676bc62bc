/*
 * Ties each Spectrum snapshot extension to its reader in one constant table, which also sets the
 * listing order and serves the lookup by extension.
 */
#include "media/snapshot_formats.hpp"

#include <array>

namespace plena::media {

namespace {

constexpr std::array<SnapshotFormat, 3> formats = {{
    {"sna", read_sna},
    {"z80", read_z80},
    {"szx", read_szx},
}};

}  // namespace

const std::span<const SnapshotFormat> snapshot_formats = formats;

const SnapshotFormat* find_snapshot_format(std::string_view extension) noexcept {
  return find_media_format(snapshot_formats, extension);
}

}  // namespace plena::media
