/*
 * Tables that tie each tape file extension to its reader and writer, one table per machine family.
 * The arrays stay private to this file and are published as spans. A null writer marks a format
 * that can only be read, so test the pointer before calling it.
 */
#include "media/tape_formats.hpp"

#include <array>

#include "media/cas_tape.hpp"
#include "media/tap_file.hpp"
#include "media/tzx_file.hpp"
#include "media/zx81_tape.hpp"

namespace plena::media {
namespace {

// Extensions that share a format share its functions: cdt with tzx, and 81 with p.
constexpr std::array sinclair_rows{
    TapeFormat{"tap", &read_tap, &write_tap},      TapeFormat{"tzx", &read_tzx, &write_tzx},
    TapeFormat{"cdt", &read_tzx, &write_tzx},      TapeFormat{"p", &read_zx81_program, nullptr},
    TapeFormat{"81", &read_zx81_program, nullptr}, TapeFormat{"p81", &read_p81, nullptr},
};

// The ZX81 reads what the Spectrum's tapes hold and records its own programs as .p81.
constexpr std::array zx81_rows{
    TapeFormat{"tap", &read_tap, nullptr},         TapeFormat{"tzx", &read_tzx, nullptr},
    TapeFormat{"cdt", &read_tzx, nullptr},         TapeFormat{"p", &read_zx81_program, nullptr},
    TapeFormat{"81", &read_zx81_program, nullptr}, TapeFormat{"p81", &read_p81, &write_p81},
};

// The Ace needs its own .tap functions because its blocks carry no flag byte, but uses the common
// .tzx ones.
constexpr std::array ace_rows{
    TapeFormat{"tap", &read_ace_tap, &write_ace_tap},
    TapeFormat{"tzx", &read_tzx, &write_tzx},
};

constexpr std::array cpc_rows{
    TapeFormat{"cdt", &read_tzx, &write_cpc_tzx},
    TapeFormat{"tzx", &read_tzx, &write_cpc_tzx},
};

// A .tsx goes through the .tzx reader and cannot be written.
constexpr std::array msx_rows{
    TapeFormat{"cas", &read_cas, &write_cas},
    TapeFormat{"tsx", &read_tzx, nullptr},
};

}  // namespace

// The spans only point at the arrays, which live as long as the program.
const std::span<const TapeFormat> sinclair_tape_formats{sinclair_rows};
const std::span<const TapeFormat> zx81_tape_formats{zx81_rows};
const std::span<const TapeFormat> ace_tape_formats{ace_rows};
const std::span<const TapeFormat> cpc_tape_formats{cpc_rows};
const std::span<const TapeFormat> msx_tape_formats{msx_rows};

const TapeFormat* find_sinclair_tape_format(std::string_view extension) noexcept {
  return find_media_format(sinclair_tape_formats, extension);
}

}  // namespace plena::media
