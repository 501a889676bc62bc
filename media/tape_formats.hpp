#pragma once
#include <span>
#include <string_view>

#include "media/media_format.hpp"
#include "media/tape_block.hpp"

namespace plena::media {

using TapeFormat = MediaFormat<TapeReader, TapeWriter>;

// Each family's tape formats in the order a machine's information lists them. The Sinclair
// table serves the Spectrum and the ZX81 alike.
extern const std::span<const TapeFormat> sinclair_tape_formats;
extern const std::span<const TapeFormat> zx81_tape_formats;
extern const std::span<const TapeFormat> ace_tape_formats;
extern const std::span<const TapeFormat> cpc_tape_formats;
extern const std::span<const TapeFormat> msx_tape_formats;

const TapeFormat* find_sinclair_tape_format(std::string_view extension) noexcept;

}  // namespace plena::media
