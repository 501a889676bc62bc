/*
 * Holds the Spanish texts of the MSX core as compile-time string views, grouped by the part of the
 * core they concern. A text without placeholders is copied as it stands, as write_machine_info
 * does with unknown_machine, while one with "{}" goes through fmt::format, as set_option's error
 * does with unknown_option. Arguments fill the braces in order, so changing the number or order of
 * placeholders means changing the callers too.
 */
#pragma once
#include <string_view>

// The texts of the MSX core. Texts with "{}" are fmt format strings.
namespace plena::cores::msx::msg {

using T = std::string_view;

// Machine information.
inline constexpr T unknown_machine = "maquina desconocida";

// Definition reader.
inline constexpr T slot_missing = "falta el slot (\"p\" o \"p-s\")";
inline constexpr T slot_invalid = "un slot de 0 a 3 o \"p-s\"";
inline constexpr T region_invalid = "rom, ram, mapper, disk, kanji o cartridge";
inline constexpr T too_many_cartridge_slots = "como mucho dos ranuras de cartucho";
// The smaller size holds one character level and the larger one two; write_kanji ignores the ports
// of the second level when the ROM is no larger than 0x20000.
inline constexpr T kanji_size = "la ROM de kanji es de 0x20000 o 0x40000 bytes";
inline constexpr T chip_range = "de {} a {}";
inline constexpr T disk_interface_name = "la interfaz de disco: philips";
inline constexpr T video_chip_missing = "falta el chip de video (tms9918a, tms9929a, v9938 o v9958)";
inline constexpr T sound_chip = "hace falta el ay-3-8910 (o ym2149) mono con clock_divider 2";
inline constexpr T mono_only = "el MSX es mono (1)";
// To fmt, {name} is a named field, unlike the bare "{}" elsewhere: formatting this text would need
// an argument called name, while a plain copy keeps the braces.
inline constexpr T name_placeholder_missing = "falta {name}";

// Memory layout rules.
inline constexpr T expansion_mixed = "un slot primario expandido lleva subslot en todo";
// 4 MB is 256 segments of 16 KB, as many as the single byte written to a mapper port can number.
inline constexpr T mapper_layout = "la RAM con mapper va desde 0 en segmentos de 16 KB (64 KB a 4 MB)";
inline constexpr T regions_overlap = "dos zonas de memoria en el mismo slot se pisan";
inline constexpr T whole_pages = "la memoria va en paginas enteras de 16 KB";
inline constexpr T rom_repeat = "una ROM que se repite tiene que llenar la zona en partes iguales";
inline constexpr T disk_page = "la interfaz de disco tiene que estar en la pagina 1";
inline constexpr T one_mapper_one_disk = "como mucho una RAM con mapper y una interfaz de disco";
inline constexpr T drives_and_disk = "la interfaz de disco va con una o dos disqueteras, y al reves";
inline constexpr T cartridge_slot_taken = "una ranura de cartucho en un slot ocupado";
inline constexpr T system_rom_missing = "falta la ROM del sistema en 0x0000 del slot 0";
// The counts are consecutive port addresses from the chip's base: 8 for the 8255 covers 0xA8 to
// 0xAF.
inline constexpr T ports = "puertos: 2 u 8 del TMS9918, 4 u 8 del V9938 y 4 u 8 del 8255";
inline constexpr T keyboard_rows = "el teclado del MSX tiene 11 filas";

// Core operations.
inline constexpr T peek_range = "peek: direccion mayor que 0xFFFF";
inline constexpr T poke_range = "poke: direccion mayor que 0xFFFF";

// Save memory.
inline constexpr T no_clock_memory = "esta maquina no tiene memoria de guardado";
inline constexpr T memory_kind_unknown = "el MSX no expone esa memoria";
// Answers a unit number that matches nothing as well as a cartridge without save RAM.
inline constexpr T unit_without_memory = "ese medio no tiene memoria de guardado";

// Content and cartridges.
inline constexpr T content_unrecognized = "contenido no reconocido para el MSX: '{}'";
inline constexpr T format_not_yet = "formato '{}' todavia no soportado por el core {}";
inline constexpr T no_such_slot = "{}: la maquina no tiene esa ranura";
// The last two placeholders touch, so a third argument must be empty or bring its own leading
// space, as by_crc does.
inline constexpr T cartridge_inserted = "{}: cartucho {}{}";
inline constexpr T by_crc = " (por su CRC32)";

inline constexpr T tape_kind_unknown = "{}: no se sabe que tipo de archivo tiene; la cinta queda puesta";
inline constexpr T booting = "{}: se arranca {}";
inline constexpr T boot_not_typable = "{}: no se puede tipear el arranque de {} ({})";

// Media units.
inline constexpr T blank_disk = "disco nuevo: el MSX usa discos .{}";
inline constexpr T blank_tape = "cinta nueva: el MSX graba cintas .{}";
inline constexpr T position_not_media = "media_position: esa unidad no es una cinta ni un disco";
inline constexpr T cartridge_no_controls = "media_control: un cartucho no tiene controles";
inline constexpr T drive_only_protects = "media_control: la disquetera del MSX solo se protege contra escritura";
inline constexpr T save_not_drive = "media_save: esa unidad no es una disquetera";

// Options.
inline constexpr T unknown_option = "opcion desconocida: {}";

// Input and typing.
inline constexpr T no_such_port = "set_input: el MSX no tiene el puerto {}";
inline constexpr T nothing_typable = "type_text: ningun caracter del texto se puede tipear en el MSX";
inline constexpr T characters_skipped = "type_text: se saltearon {} caracteres que el MSX no tiene";

// Machine.
inline constexpr T no_cartridge_slot = "la maquina no tiene esa ranura de cartucho";

}  // namespace plena::cores::msx::msg
