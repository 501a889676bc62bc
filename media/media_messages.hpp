/*
 * Holds the message texts as compile-time constants, kept apart from the code that reports them.
 * Texts with braces are fmt patterns, so their placeholders must agree in number, order and type
 * with the arguments at each use; the others are complete as they stand. The Spanish is written
 * without accents, which keeps the texts plain ASCII.
 */
#pragma once
#include <string_view>

// The Spanish texts of the media readers, writers and lookups.
namespace plena::media::msg {

// Lookups.
inline constexpr std::string_view unknown_tape = "cinta .{} desconocida";
// Filled with the content's name and then the reader's message: "juego.tap" and ".tap vacio" give
// "juego.tap: .tap vacio".
inline constexpr std::string_view content_error = "{}: {}";
inline constexpr std::string_view unknown_disk = "disco .{} desconocido";
inline constexpr std::string_view disk_not_savable = "{}: ese formato de disco no se puede guardar";

// Spectrum and Jupiter Ace .tap.
inline constexpr std::string_view tap_empty = ".tap vacio";
// Here the length field itself is cut; the next text is for a block whose data ends early.
inline constexpr std::string_view tap_length_cut = ".tap: largo de bloque cortado";
inline constexpr std::string_view tap_block_truncated = ".tap: bloque {} truncado";
// One text serves both limits, so the message does not tell which was passed; .cas has a text for
// each.
inline constexpr std::string_view tap_limits = ".tap: supera los limites de bloques o de datos";
inline constexpr std::string_view tap_no_flag = ".tap: un bloque sin bandera";
inline constexpr std::string_view rom_blocks_only = "{}: solo se agregan bloques con los tiempos de la ROM";
inline constexpr std::string_view block_too_big = "{}: un bloque de {} bytes no entra en el formato";

// ZX81.
inline constexpr std::string_view p_empty = ".p vacio";
inline constexpr std::string_view p_too_big = ".p: mas grande que la memoria del ZX81";
inline constexpr std::string_view p81_name_unterminated = ".p81: el nombre del programa no termina";
inline constexpr std::string_view p81_no_program = ".p81: tiene el nombre y no el programa";
inline constexpr std::string_view p81_too_big = ".p81: mas grande que la memoria del ZX81";

// MSX .cas.
inline constexpr std::string_view cas_data_limit = ".cas: supera el limite de datos";
inline constexpr std::string_view cas_block_limit = ".cas: supera el limite de bloques";
inline constexpr std::string_view cas_no_blocks = ".cas: no tiene ningun bloque";

// TZX, CDT and TSX.
inline constexpr std::string_view tzx_header_truncated = ".tzx: cabecera truncada";
// The texts of this group spell out .tzx, so another extension shows only in the name that
// content_error puts in front.
inline constexpr std::string_view tzx_no_signature = ".tzx: no tiene la firma ZXTape!";
inline constexpr std::string_view tzx_version = ".tzx: version {}.{}";
// The block number prints as at least two upper-case hex digits: 16 gives 0x10 and 5 gives 0x05.
inline constexpr std::string_view tzx_block_truncated = ".tzx: bloque 0x{:02X} truncado";
inline constexpr std::string_view tzx_block_unsupported = ".tzx: el bloque 0x{:02X} todavia no esta soportado";
inline constexpr std::string_view tzx_block_unknown = ".tzx: bloque 0x{:02X} desconocido";
// This and the next two texts tell apart a loop inside a loop, an end without a start, and a start
// without an end.
inline constexpr std::string_view tzx_nested_loop = ".tzx: bucle dentro de otro bucle";
inline constexpr std::string_view tzx_loop_end_alone = ".tzx: fin de bucle sin comienzo";
inline constexpr std::string_view tzx_loop_open = ".tzx: bucle sin fin";
inline constexpr std::string_view tzx_symbol_without_pulses = ".tzx: bloque 0x19 con un simbolo sin pulsos";
inline constexpr std::string_view tzx_symbol_missing = ".tzx: bloque 0x19 con un simbolo que no existe";
inline constexpr std::string_view tzx_kcs_config = ".tzx: bloque 0x4B con una configuracion desconocida";
inline constexpr std::string_view tzx_limits = ".tzx: supera los limites de bloques o de datos";
inline constexpr std::string_view tzx_block_too_big = ".tzx: un bloque de {} bytes no entra en el formato";

}  // namespace plena::media::msg
