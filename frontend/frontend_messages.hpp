/*
 * Gives the window code its fixed wording as compile-time constants that any source file can
 * include without duplicate definitions. A text that ends in a colon and a space is a prefix, to
 * be followed by the reason; one with {} is a pattern whose values go in from left to right.
 * Changing the number or order of the {} means changing the code that fills them too. The wording
 * keeps to plain ASCII, so accents are left out.
 */
#pragma once
#include <string_view>

// Texts of the window application: errors and log lines, in Spanish. What the user reads
// in the window comes from the interface text table instead.
namespace plena::frontend::msg {

inline constexpr std::string_view sdl_init_failed = "no se pudo iniciar SDL3: ";
inline constexpr std::string_view already_ran = "la ventana ya corrio";
inline constexpr std::string_view window_not_created = "no se pudo crear la ventana: ";
inline constexpr std::string_view bad_geometry = "geometria de video invalida";
inline constexpr std::string_view ended_before_machine = "la emulacion termino antes de crear la maquina";
inline constexpr std::string_view session_stopped = "la emulacion se detuvo";
inline constexpr std::string_view capture_skipped =
    "no se pudo generar --capture-final: el ultimo cuadro se salteo por el audio";
inline constexpr std::string_view capture_read_failed = "no se pudo leer la imagen final: ";
inline constexpr std::string_view capture_convert_failed = "no se pudo convertir la imagen final: ";
inline constexpr std::string_view capture_bad_size = "imagen final con tamano invalido";
// Takes the frame count, the CRT effect and the destination: 600, 1 and a.bmp give "captura final:
// 600 cuadros, efecto CRT 1 -> a.bmp".
inline constexpr std::string_view capture_written = "captura final: {} cuadros, efecto CRT {} -> {}";
// Takes the same two values in the same order as `window_plain`, video first and then renderer.
inline constexpr std::string_view window_with_chrome = "ventana: video {} con menus de Windows, dibujante {}";
inline constexpr std::string_view window_plain = "ventana: video {}, dibujante {}";
inline constexpr std::string_view crt_full_missing =
    "efecto CRT: el camino completo (programa grafico) todavia no esta compilado; se usa el camino de reserva";
inline constexpr std::string_view audio_opened = "audio: {} Hz, {} canales, controlador {}";
inline constexpr std::string_view no_sound = "sin sonido: {}";
inline constexpr std::string_view too_many_channels = "sin sonido: {} canales";
// Underruns come first, then skipped frames; two counts swapped by mistake would still format
// without an error.
inline constexpr std::string_view audio_summary = "audio: {} subdesbordes, {} cuadros salteados";
// The first value lands inside the parentheses, the reason after the colon.
inline constexpr std::string_view chosen_machine_not_saved = "no se pudo guardar la maquina elegida ({}): {}";
inline constexpr std::string_view no_keyboard_map = "sin mapeo del teclado de la PC para '{}'";
inline constexpr std::string_view preferences_not_saved = "no se pudieron guardar las preferencias ({}): {}";
inline constexpr std::string_view profile_cheats_invalid = "perfil del juego: {} trucos invalidos, se ignoran";
inline constexpr std::string_view no_chrome = "sin menus de Windows: esta compilacion no los tiene";
inline constexpr std::string_view file_dialog_failed = "no se pudo abrir el dialogo de archivos: {}";

// "capturar" or "soltar", then SDL's reason.
inline constexpr std::string_view mouse_capture_failed = "no se pudo {} el raton: {}";

}  // namespace plena::frontend::msg
