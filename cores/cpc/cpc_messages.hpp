/*
 * Holds the Spanish texts of the core's errors and warnings as compile-time constants, grouped by
 * the stage they belong to. A plain text is copied into a std::string for the error, while one
 * with placeholders goes through fmt::format first. The number and order of placeholders are
 * therefore part of the contract with the caller: changing them here means changing the arguments
 * there.
 */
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
// The two sizes are 64 KB and 128 KB, the same pair that ram_size gives in kilobytes, so the two
// texts must change together.
inline constexpr T ram_region = "la RAM empieza en 0x0000 y es de 0x10000 o 0x20000";
// The lower bound is fixed in the text; only the upper one is an argument.
inline constexpr T param_range = "de 0 a {}";
inline constexpr T refresh_rate = "i8255: refresh_hz debe ser 50 o 60";
inline constexpr T sound_chip = "hace falta el ay-3-8912 con clock_divider 4 (1 MHz)";
inline constexpr T disk_needs_amsdos = "con disquetera hace falta la ROM de AMSDOS en 0xC000";
inline constexpr T audio_channels = "{} con el sonido del AY elegido";
// The placeholder is named, so the call must pass fmt::arg("name", ...); a positional argument
// does not fill it.
inline constexpr T disk_keys_without_name = "le falta {name}";

// Rules between fields, reported at "/".
inline constexpr T ram_size = "la RAM: 64 o 128 KB";
inline constexpr T crtc_type_3 = "el CRTC de tipo 3 va solo y siempre con el ASIC";
inline constexpr T drive_b_geometry = "unidad B: 1 o 2 caras y 40 u 80 cilindros";
// Ten rows is also what the keyboard scan assumes: it reads rows 0 to 9 and takes the mask 0x3FF
// as a full scan.
inline constexpr T keyboard_rows = "el teclado del CPC tiene 10 filas";

// Snapshots.
inline constexpr T snapshot_ram = "el snapshot tiene mas RAM que la maquina";
// The first argument goes before the colon and the second, the other model, inside the
// parentheses; swapped arguments would still format without an error.
inline constexpr T snapshot_other_model = "{}: el snapshot es de otro modelo ({})";
inline constexpr T snapshot_gx4000 = "{}: el snapshot es de la GX4000, que no carga snapshots";
inline constexpr T snapshot_more_ram = "{}: el snapshot tiene mas RAM que la maquina";

// Instance.
inline constexpr T no_system_cartridge = "{}: sin el cartucho del sistema solo arrancan cartuchos de juegos";
inline constexpr T system_cartridge_missing = "{}: BIOS faltante: {} (el cartucho del sistema, con el BASIC)";
inline constexpr T cartridge_does_not_fit = "{}: el cartucho no entra en la maquina";
inline constexpr T content_error = "{}: {}";

// Running operations.
inline constexpr T nothing_typable = "type_text: ningun caracter del texto se puede tipear en el CPC";
// This one is logged as a warning and typing goes on with the characters that remain; only when no
// key is left does type_text fail, with nothing_typable.
inline constexpr T characters_skipped = "type_text: se saltearon {} caracteres que el CPC no tiene";
inline constexpr T no_such_port = "set_input: el CPC no tiene el puerto {}";
inline constexpr T only_system_ram = "el CPC solo tiene la RAM del sistema";
// Used by poke alone; peek takes its own text from the shared sdk messages.
inline constexpr T poke_beyond = "poke: direccion mayor que 0xFFFF";

// Content loading.
inline constexpr T disk_needs_drive = "{}: los discos necesitan una disquetera ({})";
inline constexpr T tape_needs_recorder = "{}: las cintas necesitan un grabador ({})";
inline constexpr T cartridge_needs_plus = "{}: los cartuchos son del CPC Plus y la GX4000 ({})";
inline constexpr T format_not_yet = "formato '{}' todavia no soportado por el core {}";
inline constexpr T content_unknown = "contenido no reconocido para el CPC: '{}'";
inline constexpr T boot_not_typable = "{}: no se puede tipear el arranque ({}); el disco queda puesto";

// Media units.
inline constexpr T blank_disk_extension = "disco nuevo: el CPC usa discos .{}";
// The dot is already in the text, so the extension is passed without it, as in "cdt".
inline constexpr T blank_tape_extension = "cinta nueva: el CPC graba cintas .{}";
inline constexpr T not_tape_or_disk = "media_position: esa unidad no es una cinta ni un disco";
inline constexpr T save_no_unit = "media_save: esa unidad no existe";
inline constexpr T cartridge_no_controls = "media_control: un cartucho no tiene controles";
inline constexpr T disk_has_no_player = "media_control: la unidad de disco no tiene reproductor";
inline constexpr T cartridge_not_written = "media_save: un cartucho no se escribe";

}  // namespace plena::cores::cpc::msg
