#pragma once
#include <string_view>

// The texts of the ZX81 and Jupiter Ace core, in one place. Texts with "{}" are fmt
// format strings.
namespace plena::cores::zx81_ace::msg {

using T = std::string_view;

// Definition checks; the loader wraps each as "definicion: {pointer}: {text}".
inline constexpr T rom_placement = "la ROM va en 0x0000, con size 0x2000";
inline constexpr T zx81_ram_start = "la RAM empieza en 0x4000";
inline constexpr T zx81_ram_size = "como mucho 0x4000 (16 KB)";
inline constexpr T ace_ram_start = "la RAM empieza en 0x3C00";
inline constexpr T ace_ram_size = "de 0x0400 (1 KB) a 0xC400 (1 KB y la ampliacion de 48 KB)";
inline constexpr T chips_not_list = "debe ser una lista";
inline constexpr T chip_missing = "falta el chip {}";
inline constexpr T zx81_ram_rule = "RAM de {} bytes: tiene que ser 1, 2, 4, 8 o 16 KB";
inline constexpr T zx81_border_rule = "el borde no entra en la imagen del televisor";
inline constexpr T ace_pack_rule = "ampliacion de RAM de {} bytes: tiene que ser 0, 16, 32 o 48 KB";
inline constexpr T ace_border_rule = "el borde no entra en la imagen";
inline constexpr T layout_missing = "falta la distribucion de teclado";
inline constexpr T mono_only = "la maquina es mono (1)";

// Content loading and typing.
inline constexpr T format_not_supported = "formato '{}' todavia no soportado por {}";
inline constexpr T content_unknown = "contenido no reconocido para {}: '{}'";
inline constexpr T named_error = "{}: {}";
inline constexpr T prompt_not_reached = "{}: la ROM no llego a su linea de comandos";
inline constexpr T boot_keys_untypable = "{}: no se puede tipear el arranque ({}); la cinta queda puesta";
inline constexpr T nothing_typable = "type_text: ningun caracter del texto se puede tipear en {}";
inline constexpr T characters_skipped = "type_text: se saltearon {} caracteres que {} no tiene";

// The tape unit.
inline constexpr T position_no_unit = "media_position: esa unidad no existe";
inline constexpr T save_no_unit = "media_save: esa unidad no existe";
inline constexpr T tape_of_other_machine = "{}: la cinta es de otra maquina ({})";
inline constexpr T no_blank_tapes = "{} no crea cintas .{} en blanco";

// Input and memory.
inline constexpr T no_such_port = "set_input: {} no tiene el puerto {}";
inline constexpr T only_system_ram = "{} solo tiene la RAM del sistema";

// Snapshots.
// The pack needed, the one the machine has, then the whole memory the option names (the
// Ace's own 3 KB and the pack), as the Hardware window and the option's value name it.
inline constexpr T snapshot_needs_pack =
    "el snapshot necesita una ampliacion de RAM de {0} KB (la maquina tiene {1} KB): se elige en Máquina > "
    "Hardware... > Memoria RAM ({2} KB), o con \"ram\": \"{2}k\" en las opciones de config/jupiter-ace/system.json";

}  // namespace plena::cores::zx81_ace::msg
