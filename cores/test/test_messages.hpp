/*
 * Gathers the core's texts as compile-time string views, so errors, labels and trace output take
 * their wording from one place.
 */
#pragma once
#include <string_view>

// The texts of the test core. Texts with "{}" are fmt format strings.
namespace plena::cores::test::msg {

using T = std::string_view;

inline constexpr T unknown_machine = "maquina desconocida";
inline constexpr T clock_or_tone_out_of_range = "clock_hz o tone_hz fuera de rango";
inline constexpr T xrgb8888_refused = "el programa no acepta el formato XRGB8888";
inline constexpr T created = "core test: maquina test-pattern creada";
inline constexpr T content_unrecognized = "contenido no reconocido: '{}'";
inline constexpr T insert_no_unit = "media_insert: esa unidad no existe";
inline constexpr T eject_no_unit = "media_eject: esa unidad no existe";
inline constexpr T position_no_unit = "media_position: esa unidad no existe";
inline constexpr T control_no_units = "la maquina no tiene unidades de medios";
inline constexpr T control_no_unit = "media_control: esa unidad no existe";
inline constexpr T control_unsupported = "media_control: orden no soportada";
inline constexpr T save_no_disk = "media_save: no hay disco";
inline constexpr T bad_port = "set_input: puerto invalido";
inline constexpr T memory_unavailable = "la maquina de prueba no expone esa memoria";
// The trailing space matters: set_option appends the refused value directly, without fmt.
inline constexpr T tone_invalid = "tone: valor invalido ";
inline constexpr T joystick_invalid = "joystick1: valor invalido ";
// Formatted through fmt::runtime, so the compiler does not check the placeholder against its
// argument; keep exactly one.
inline constexpr T option_invalid = "opcion invalida: {}";
// media_list passes data() on without a length, so this must stay a whole null-terminated literal.
inline constexpr T disk_label = "Disco";
// Zero-padded to fixed widths: 12, 345 and 0xabc give FRAME=000012 TICK=0000000345 VCRC=00000abc.
inline constexpr T trace_line = "FRAME={:06} TICK={:010} VCRC={:08x}";

}  // namespace plena::cores::test::msg
