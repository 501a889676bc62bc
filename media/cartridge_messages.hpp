#pragma once
#include <string_view>

// The Spanish texts of the cartridge readers; the family cores put the content's name
// before them.
namespace plena::media::msg {

// CPC .cpr.
inline constexpr std::string_view cpr_not_riff = "no es un cartucho .cpr (RIFF \"AMS!\")";
inline constexpr std::string_view cpr_chunk_past_end = "el bloque {} se pasa del archivo";
inline constexpr std::string_view cpr_bad_bank = "bloque cb{:02}: banco o tamano invalido ({} bytes)";
inline constexpr std::string_view cpr_repeated_bank = "el banco {} esta repetido";
inline constexpr std::string_view cpr_no_bank = "el cartucho no trae ningun banco (cb00...)";

// ZX Spectrum Interface 2 cartridges.
inline constexpr std::string_view interface2_size = "cartucho de Interface 2: tiene que tener entre 1 y 16384 bytes";

// MSX ROM images.
inline constexpr std::string_view cartridge_empty = "el cartucho esta vacio";
inline constexpr std::string_view cartridge_too_big = "el cartucho pasa de {} KB";
inline constexpr std::string_view plain_rom_too_big = "una ROM sin mapper tiene que entrar en los 64 KB";

}  // namespace plena::media::msg
