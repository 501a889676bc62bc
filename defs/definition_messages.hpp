/*
 * Holds the wording shown when a definition is refused, as plain constants without logic. The
 * field readers, the definition parser and the input section pick a text at the point of failure
 * and pass it on with a JSON Pointer, so the texts themselves don't name the place. Several of
 * them state limits that are enforced by separate checks in that code, and a changed limit has to
 * be changed in both places.
 */
#pragma once

// The Spanish texts of definition problems. A text ending in ": " is followed by
// the offending value; the "{}" ones are format strings.

namespace plena::definition_message {

// Field readers.
inline constexpr char missing[] = "campo obligatorio ausente";
inline constexpr char not_text[] = "debe ser un texto";
inline constexpr char not_bool[] = "debe ser true o false";
inline constexpr char not_object[] = "debe ser un objeto";
inline constexpr char not_list[] = "debe ser una lista";
// Text in plain decimal digits passes too, so "4000000" and "0x3D0900" are the same value.
inline constexpr char not_unsigned[] = "debe ser un entero sin signo (numero o texto \"0x...\")";
inline constexpr char not_number[] = "debe ser un numero";

// Document members.
inline constexpr char bad_version[] = "version de formato no soportada (se espera {})";
// The check behind it, is_id, also refuses a hyphen at either end.
inline constexpr char bad_id[] = "solo minusculas, digitos y guiones simples: ";
// The 16 repeats the limit in is_mame_name; an empty name gets this text as well.
inline constexpr char bad_mame[] = "solo minusculas, digitos y guion bajo (hasta 16): ";
inline constexpr char not_integer[] = "debe ser un entero";
inline constexpr char bad_accuracy[] = "debe ser cycle_exact o functional";
inline constexpr char bad_byte_order[] = "debe ser little o big";
// Given for 0 and for values above 4294967295.
inline constexpr char bad_dimension[] = "debe ser mayor que cero y entrar en 32 bits";
inline constexpr char max_below_size[] = "max_width/max_height no pueden ser menores que width/height";
inline constexpr char not_positive[] = "debe ser mayor que cero";
// One text covers every way the rectangle can fail, because read_video_screen returns an empty
// result without a reason.
inline constexpr char bad_screen[] = "debe tener x, y, width y height y caer dentro de width x height";
inline constexpr char size_too_large[] = "tamano demasiado grande";
inline constexpr char bad_crc32[] = "debe ser un texto de 8 digitos hexadecimales";
inline constexpr char bad_variant[] = "minusculas, digitos y guiones (por ejemplo, english)";
inline constexpr char bad_audio_output[] = "debe ser none o tv";
// The bounds repeat the size check in read_drives.
inline constexpr char bad_drive_count[] = "debe tener de 1 a 8 nombres de unidad";
inline constexpr char bad_drive_name[] = "debe ser un texto de 1 a 4 caracteres ASCII visibles: ";
// Serves both drive names and the devices listed for one port.
inline constexpr char repeated[] = "repetido: ";
inline constexpr char empty_text[] = "no puede estar vacio";

// Option declarations.
inline constexpr char repeated_option[] = "opcion repetida: ";
inline constexpr char bad_tab[] = "debe ser general, peripherals, media o advanced";
inline constexpr char bad_option_type[] = "debe ser choice, toggle o range";
inline constexpr char out_of_range[] = "fuera del rango min..max";
inline constexpr char no_matching_value[] = "no coincide con ningun valor de la lista";
inline constexpr char bad_content_crc32[] = "debe ser un CRC32 de 8 cifras hexadecimales";
inline constexpr char builtin_type[] = "{} debe ser {}";
inline constexpr char builtin_tab[] = "{} va en la pestana {}";
inline constexpr char builtin_needs_reset[] = "{} necesita reinicio";
inline constexpr char builtin_no_reset[] = "{} se cambia sin reiniciar";
inline constexpr char builtin_values[] = "{} admite {}";
inline constexpr char patch_test_failed[] = "el parche de la opcion '{}' no aplica: {}";

// Input section.
inline constexpr char unknown_layout[] = "distribucion desconocida: ";
inline constexpr char bad_focus[] = "debe ser program o machine: ";
inline constexpr char unknown_table[] = "tabla desconocida: ";
inline constexpr char unknown_joystick[] = "joystick desconocido: ";
// Also given when the list is absent or is not a list at all.
inline constexpr char bad_port_count[] = "debe ser una lista de 1 a 4 puertos";
inline constexpr char port_lists[] = "debe tener una lista por puerto de joysticks";
inline constexpr char not_in_devices[] = "no esta en joystick_devices: ";
// "none" is accepted for every port and so never leads here.
inline constexpr char not_for_port[] = "no es un tipo de ese puerto: ";

// Option values.
inline constexpr char unknown_option[] = "opcion desconocida";
inline constexpr char no_such_value[] = "valor inexistente: ";
inline constexpr char patch_failed[] = "el parche no aplica: ";

}  // namespace plena::definition_message
