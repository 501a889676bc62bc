/*
 * Holds the headings, words and format strings that the commands pass to pad_column, fmt::format
 * and the logger. Placeholders are filled by position, so their order and types have to fit the
 * arguments at each call. Some texts carry their own line feed and others leave it to the caller.
 */
#pragma once

// The texts of the listing commands, kept together so they can be found and tested.
namespace plena::cli::msg {

inline constexpr char no_match[] = "No hay maquinas que coincidan con '{}'.\n";

inline constexpr char machines_name[] = "Nombre:";
inline constexpr char machines_mame[] = "MAME:";
inline constexpr char machines_description[] = "Descripcion:\n";
inline constexpr char machines_line[] = "\"{}\" ({}, {})\n";

inline constexpr char media_machine[] = "Maquina:";
inline constexpr char media_medium[] = "Medio:";
inline constexpr char media_extensions[] = "Extensiones:\n";
inline constexpr char media_none[] = "(ninguno)\n";
// Has no line feed, because print_machine_media ends the line itself, with or without this note.
inline constexpr char media_not_read[] = "(todavia sin lector: {})";
inline constexpr char kind_tape[] = "cinta";
inline constexpr char kind_disk[] = "disco";
inline constexpr char kind_cartridge[] = "cartucho";

inline constexpr char roms_not_needed[] = "{} ({}) no necesita ROMs de arranque.\n";
inline constexpr char roms_header[] = "ROMs de arranque de {} ({}):\n";
inline constexpr char roms_name[] = "Nombre";
inline constexpr char roms_columns[] = "Tamano    CRC32\n";
// Six places for the size and four spaces line up with "Tamano    CRC32": a size of 16384 gets one
// leading space. The last two placeholders take roms_optional and roms_variant, or empty texts.
inline constexpr char roms_line[] = "{:>6}    {:08x}{}{}\n";
inline constexpr char roms_optional[] = "  (opcional)";
inline constexpr char roms_variant[] = "  (variante {})";

inline constexpr char verify_complete[] = "{}: correcto\n";
inline constexpr char verify_missing[] = "{}: {} ({} bytes, CRC32 {:08x}) - NO ENCONTRADA\n";
// The machine, the ROM's name and size, then where it is and which CRC it has.
inline constexpr char verify_other_crc[] = "{}: {} ({} bytes) - {}\n";
inline constexpr char verify_incomplete[] = "{}: INCOMPLETO\n";
inline constexpr char verify_summary[] = "\n{} maquinas con ROMs de arranque: {} correctas, {} incompletas.\n";

inline constexpr char unknown_machine[] = "maquina desconocida o con definicion invalida: {}";

inline constexpr char validate_summary[] = "{} definiciones correctas, {} con errores, {} textos sin traducir.\n";

}  // namespace plena::cli::msg
