/*
 * Supplies the Spanish wording for what the Spectrum core refuses or warns about, from reading a
 * machine definition to loading media, typing BASIC and plugging in light guns. Every text is a
 * compile-time view of a string literal, so it lives as long as the program and nobody owns it.
 * Placeholders are filled by position, which makes their order part of the contract with the
 * calling code. Texts that end in a colon and a space are prefixes meant to have a detail
 * appended. The namespace is reopened for each topic but stays one scope, so a name can be used
 * only once.
 */
#pragma once
#include <string_view>

// The texts of the Spectrum core. Texts with "{}" are fmt format strings.
namespace plena::cores::spectrum::msg {

using T = std::string_view;

// ULA parameters.
inline constexpr T ula_model_unknown = "modelo de ULA desconocido";
// Takes four limits in the order left, right, top, bottom. Swapped numbers would still format
// without an error and give wrong advice.
inline constexpr T border_out_of_range = "borde fuera de rango (maximo {} izquierda, {} derecha, {} arriba, {} abajo)";
// Widths of 32 or 48 meet this rule and 44 does not. The top and bottom borders are not bound by
// it.
inline constexpr T border_not_multiple = "los bordes izquierdo y derecho van de 8 en 8 pixeles";
inline constexpr T clock_or_rate_zero = "reloj y tasa de sonido tienen que ser mayores que 0";

// Definition reader.
inline constexpr T region_unknown = "debe ser rom o ram";
inline constexpr T rom_banks_range = "entre 1 y {}";
// The size counts all banks, not the window the CPU sees: two ROM banks mean 0x8000, though both
// appear at 0x0000.
inline constexpr T rom_placement = "la ROM va en 0x0000, con 0x4000 por banco en size";
inline constexpr T ram_start = "la RAM va en 0x4000";
// Without banks, 0x4000 bytes end at 0x7FFF (a 16K machine) and 0xC000 bytes end at 0xFFFF (48K).
inline constexpr T ram_flat_size = "la RAM va en 0x4000 con 0x4000 o 0xC000";
// Contention is kept per 16 KB page, page_contended being indexed by address >> 14, so a range
// that ends inside a page cannot be represented.
inline constexpr T contended_range = "rango de paginas de 16 KB completas dentro de la RAM";
// With 8 banks the size has to be 0x20000.
inline constexpr T ram_banks_size = "entre 1 y {} bancos, con 0x4000 por banco en size";
inline constexpr T paging_unknown = "debe ser 128k, plus3 o scorpion";
inline constexpr T bank_missing = "ese banco no existe";
inline constexpr T regions_missing = "hace falta una region rom y una ram";
inline constexpr T ula_chip_missing = "falta el chip ula-spectrum";
// Keep the trailing space, since the rejected name follows it directly.
inline constexpr T model_unknown = "modelo desconocido: ";
inline constexpr T plus2a_own_board = "el modelo plus2a tiene su propia placa";
inline constexpr T issue_range = "debe ser 2 o 3";
inline constexpr T rom_name_invalid = "el nombre de la ROM (variantes separadas por |)";
inline constexpr T trdos_rom_twice = "rom o rom_bank, no los dos (la ROM de TR-DOS)";
// A location inside the definition, not a complaint; it tells the user where the problem sits.
inline constexpr T ula_place = "/chips (ula-spectrum)";
inline constexpr T channels_differ = "{} no coincide con el sonido de la maquina ({})";
inline constexpr T boot_type_and_keys = "type o keys, no los dos";
inline constexpr T disk_start_not_trdos = "debe ser trdos";
inline constexpr T disk_start_needs_beta = "hace falta el chip beta128 (la interfaz Beta)";
inline constexpr T dialect_unknown = "dialecto desconocido: ";
inline constexpr T disk_needs_controller = "hace falta el chip upd765a (la disquetera) o beta128 (la interfaz Beta)";

// Consistency rules.
inline constexpr T rom_bank_count = "entre 1 y {} bancos de ROM";
inline constexpr T ram_bank_count = "entre 1 y {} bancos de RAM";
// One 16 KB ROM and three 16 KB RAM banks fill the 64 KB address space exactly; a further bank
// could not be reached without paging.
inline constexpr T paging_none_banks = "sin paginacion: una ROM y hasta 3 bancos de RAM (48 KB)";
inline constexpr T paging_128k_banks = "paginacion del 128K: 2 ROM y 8 bancos de RAM";
inline constexpr T paging_plus3_banks = "paginacion del +2A: 4 ROM y 8 bancos de RAM";
// 16 banks of 16 KB make 256 KB, twice what the 128K and +2A schemes have.
inline constexpr T paging_scorpion_banks = "paginacion del Scorpion: 4 ROM y 16 bancos de RAM";
inline constexpr T tape_rom_missing = "la ROM de la cinta no existe";
inline constexpr T keyboard_missing = "falta la distribucion de teclado";
inline constexpr T ay_step_zero = "AY: estados T por paso mayor que 0";
// The motor is switched by bit 3 of port 0x1FFD, which write_port does not decode under the plain
// 128K scheme.
inline constexpr T fdc_needs_plus3 = "la disquetera solo va con la paginacion del +3";
inline constexpr T beta_placement =
    "la interfaz Beta solo va con la paginacion del 128K o del Scorpion y sin disquetera";
// Two conditions in one text: the bank has to exist, and it has to differ from the one holding the
// tape routines.
inline constexpr T trdos_bank_invalid =
    "la ROM de TR-DOS en la del sistema: con la interfaz Beta, en un banco que existe y no es el de la cinta";
inline constexpr T drive_b_geometry = "unidad B: 1 o 2 caras y 40 u 80 cilindros";

}  // namespace plena::cores::spectrum::msg

namespace plena::cores::spectrum::msg {

// Core operations.
inline constexpr T no_save_memory = "el ZX Spectrum no tiene memoria de guardado propia";

// Input devices.
inline constexpr T no_such_port = "set_input: el Spectrum no tiene el puerto {}";

}  // namespace plena::cores::spectrum::msg

namespace plena::cores::spectrum::msg {

// Content loading and media units.
inline constexpr T content_unknown = "contenido no reconocido para el ZX Spectrum: '{}'";
inline constexpr T format_not_yet = "formato '{}' todavia no soportado por el core {}";
inline constexpr T disk_other_machine = "{}: los discos .{} necesitan otra maquina ({})";
inline constexpr T snapshot_unknown = "snapshot .{} desconocido";
inline constexpr T content_error = "{}: {}";
inline constexpr T snapshot_disk_no_drive = "{}: el disco de la unidad {} no se puso (no esta conectada)";
inline constexpr T snapshot_disk_missing = "{}: no se encontro el disco {}";
inline constexpr T snapshot_needs_machine = "snapshot de {}: hace falta esa maquina";
inline constexpr T snapshot_needs_beta = "snapshot de {} con TR-DOS paginada: hace falta la interfaz Beta";
// The 32 KB from 0x8000 to 0xFFFF would have nowhere to go.
inline constexpr T snapshot_48k_on_16k = "snapshot de 48K en un Spectrum de 16K";
inline constexpr T snapshot_needs_plus2a = "snapshot de {}: esta maquina no tiene el puerto 0x1FFD ni las ROM del +2A";
inline constexpr T ace_tape = "{}: la cinta es de la Jupiter Ace ({})";
inline constexpr T blank_tape_unknown = "cinta nueva: formato .{} desconocido";
// The blank formats in write_machine_info are narrower than the loadable ones: scl can be loaded
// but is not offered as a new disk.
inline constexpr T blank_disk_unknown = "disco nuevo: no se puede crear un disco .{}";
inline constexpr T position_no_unit = "media_position: esa unidad no existe";
inline constexpr T save_no_unit = "media_save: esa unidad no existe";
inline constexpr T disk_has_no_player = "media_control: la unidad de disco no tiene reproductor";
inline constexpr T cartridge_no_orders = "media_control: el cartucho no tiene ordenes";

// Typing and BASIC programs.
inline constexpr T nothing_typable = "type_text: ningun caracter del texto se puede tipear en el Spectrum";
inline constexpr T characters_skipped = "type_text: se saltearon {} caracteres que el Spectrum no tiene";
inline constexpr T options_not_json = "basic_load: las opciones no son JSON";
inline constexpr T basic_load_prefix = "basic_load: ";
inline constexpr T no_basic_dialect = "la maquina no declara un dialecto BASIC";

}  // namespace plena::cores::spectrum::msg

namespace plena::cores::spectrum::msg {

// Details of a line refused with the issue "syntax": the reason, as the host shows it.
inline constexpr T stored_otherwise = "una linea quedo guardada distinta de como esta escrita";
inline constexpr T unclosed_bracket = "BASIC rechaza una linea: sus parentesis no cierran";
inline constexpr T unclosed_quote = "BASIC rechaza una linea: una comilla no cierra";
// The adjacent literals are joined as they stand, so the space before each break is needed. On the
// Spectrum these operators are single tokens, so a two-character "<=" in a string would shrink to
// one byte.
inline constexpr T operator_in_text_128k =
    "el editor de 128 BASIC cambiaria <=, >= o <> dentro de una cadena o de un REM (con -basic_method inject se "
    "carga tal cual)";
// UDG T and U have codes 0xA3 and 0xA4, the same ones 128 BASIC gives to these two keywords.
inline constexpr T udg_keyword_128k =
    "el editor de 128 BASIC cambiaria los graficos de UDG T y U por SPECTRUM y PLAY (con -basic_method inject se "
    "carga tal cual)";
// The limit counts typed characters, not stored bytes: PRINT counts as five here but is stored as
// one token.
inline constexpr T line_too_long_128k =
    "el editor de 128 BASIC no toma una linea de mas de 463 caracteres tipeados (con -basic_method inject se carga "
    "tal cual)";
// For example, a<b has to be written as a< b.
inline constexpr T sign_before_name_128k =
    "el editor de 128 BASIC cambia de lugar un < o > pegado a un nombre (escriba un espacio entre el signo y el "
    "nombre; con -basic_method inject se carga tal cual)";

}  // namespace plena::cores::spectrum::msg

namespace plena::cores::spectrum::msg {

// Two light guns on one connection: the machine reads them on the same lines and cannot
// tell which one shot. The port, the gun refused, the other gun, its port, the connection.
inline constexpr T light_guns_share =
    "joystick{}: {} y {} (puerto {}) se leerian los dos por {}, y la maquina no distingue dos pistolas en una misma "
    "conexion; se elige una pistola de otra conexion o \"none\"";
// These names complete the sentence above after "por", hence the article, the lower case and no
// full stop.
inline constexpr T connection_kempston = "el puerto Kempston";
// Read through the ULA port with address bit 12 low. Two guns there would pull down the same bits,
// 0 for the trigger and 2 for the light.
inline constexpr T connection_sinclair1 = "la toma Sinclair 1";
// As the first socket, but selected by address bit 11 low, so a gun on each can be told apart.
inline constexpr T connection_sinclair2 = "la toma Sinclair 2";
// The magnum gun rewrites bit 6 of the ULA read, so of two such guns only the last one handled
// would show.
inline constexpr T connection_ear = "la entrada EAR";
// Here the gun answers through AY register 14, with the trigger on bit 5 and the light on bit 4.
inline constexpr T connection_aux = "la toma AUX";

}  // namespace plena::cores::spectrum::msg
