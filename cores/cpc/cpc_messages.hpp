#pragma once
#include <string_view>

// The texts of the CPC core. Texts with "{}" are fmt format strings.
namespace plena::cores::cpc::msg {

using T = std::string_view;

// Definition reader.
inline constexpr T cartridge_region = "el cartucho empieza en 0x0000 y es de bancos de 0x4000, hasta 0x80000";
inline constexpr T asic_has_no_rom = "con el ASIC no hay ROM: el sistema es un cartucho";
inline constexpr T system_rom_missing = "falta la ROM del sistema en 0x0000";
inline constexpr T system_rom_size = "la ROM del sistema es de 0x8000";
inline constexpr T amsdos_rom_number = "AMSDOS es la ROM de arriba 7";
inline constexpr T must_be_0x4000 = "debe ser 0x4000";
inline constexpr T ram_missing = "falta la region ram";
inline constexpr T ram_region = "la RAM empieza en 0x0000 y es de 0x10000 o 0x20000";
inline constexpr T param_range = "de 0 a {}";
inline constexpr T refresh_rate = "i8255: refresh_hz debe ser 50 o 60";
inline constexpr T sound_chip = "hace falta el ay-3-8912 con clock_divider 4 (1 MHz)";
inline constexpr T disk_needs_amsdos = "con disquetera hace falta la ROM de AMSDOS en 0xC000";
inline constexpr T audio_channels = "{} con el sonido del AY elegido";
inline constexpr T disk_keys_without_name = "le falta {name}";

// Rules between fields, reported at "/".
inline constexpr T ram_size = "la RAM: 64 o 128 KB";
inline constexpr T crtc_type_3 = "el CRTC de tipo 3 va solo y siempre con el ASIC";
inline constexpr T drive_b_geometry = "unidad B: 1 o 2 caras y 40 u 80 cilindros";
inline constexpr T keyboard_rows = "el teclado del CPC tiene 10 filas";

// Snapshots.
inline constexpr T snapshot_ram = "el snapshot tiene mas RAM que la maquina";

}  // namespace plena::cores::cpc::msg
