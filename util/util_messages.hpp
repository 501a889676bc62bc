/*
 * Holds the Spanish wording for JSON faults and for files that cannot be written, as compile-time
 * constants, some with fmt-style holes. The JSON texts nest: a wanted thing and a found thing fill
 * json_expected, and that sentence fits the last hole of json_place, as in "linea 3, columna 5: se
 * esperaba ':', pero el texto termina". A changed piece must still read on from the words before
 * it.
 */
#pragma once
#include <string_view>

// The Spanish texts of the shared file and text helpers.
namespace plena::util_msg {

inline constexpr std::string_view json_too_deep = "JSON anidado a mas de {} niveles";

// A JSON text's first fault: where, what was expected there and what is there instead.
inline constexpr std::string_view json_place = "linea {}, columna {}: {}";
inline constexpr std::string_view json_expected = "se esperaba {}, pero {}";
// The brace is single, so this text works as an argument put into a hole but not as a format
// string, where fmt would take it for the start of a field.
inline constexpr std::string_view json_want_object = "un objeto JSON ('{')";
inline constexpr std::string_view json_want_value = "un valor";
inline constexpr std::string_view json_want_name_or_close = "un nombre entre comillas o '}'";
inline constexpr std::string_view json_want_name = "un nombre entre comillas";
inline constexpr std::string_view json_want_colon = "':'";
inline constexpr std::string_view json_want_object_next = "',' o '}'";
inline constexpr std::string_view json_want_array_next = "',' o ']'";
inline constexpr std::string_view json_want_end = "el final del texto";
inline constexpr std::string_view json_want_digit = "una cifra";
inline constexpr std::string_view json_want_string_end = "'\"' al final de la cadena";
inline constexpr std::string_view json_want_escape = "un escape (\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t o \\u)";
inline constexpr std::string_view json_want_hex = "\\u seguido de cuatro cifras hexadecimales";
inline constexpr std::string_view json_want_low_surrogate = "\\uDC00 a \\uDFFF despues de \\u{:04X}";
// This text and json_bad_utf8 are complete statements, so they would not read well after "se
// esperaba".
inline constexpr std::string_view json_lone_low_surrogate = "\\u{:04X} sin un \\uD800 a \\uDBFF antes";
inline constexpr std::string_view json_bad_utf8 = "la cadena no es texto UTF-8 valido (byte 0x{:02X})";
inline constexpr std::string_view json_found_end = "el texto termina";
inline constexpr std::string_view json_found_text = "hay '{}'";
inline constexpr std::string_view json_found_nul = "hay un byte nulo";
inline constexpr std::string_view json_found_line_end = "hay un fin de linea";
// Padded to two digits, so a control character of value 9 reads 0x09.
inline constexpr std::string_view json_found_control = "hay el caracter de control 0x{:02X}";
inline constexpr std::string_view json_found_byte = "hay el byte 0x{:02X}, que no es UTF-8";
inline constexpr std::string_view json_found_comment = "hay un comentario ('{}'), que JSON no admite";

// Why a file is not written where it was asked to be, for the end of a write's message.
inline constexpr std::string_view target_read_only = "el archivo es de solo lectura";
// Like the other target texts, it has no hole and starts in small letters, ready to end a longer
// sentence.
inline constexpr std::string_view target_pipe = "es una tuberia con nombre, no un archivo";
inline constexpr std::string_view target_device = "es un dispositivo, no un archivo";
inline constexpr std::string_view target_socket = "es un socket, no un archivo";
inline constexpr std::string_view target_not_a_file = "no es un archivo comun";
inline constexpr std::string_view target_link_loop = "el enlace da vueltas sin llegar a un archivo";
inline constexpr std::string_view target_link_to_nothing = "es un enlace que no lleva a ningun archivo";
inline constexpr std::string_view name_too_long = "nombre demasiado largo para el sistema";

}  // namespace plena::util_msg
