#pragma once
#include <string_view>

// The texts of the headless run's own failures.
namespace plena::cli::headless_msg {

using T = std::string_view;

inline constexpr T frames_zero = "frames debe ser mayor que 0";
inline constexpr T send_failed = "no se pudo enviar RunFrames";
inline constexpr T ended_early = "la emulacion termino antes de tiempo";
inline constexpr T no_progress = "tiempo agotado sin avance";
inline constexpr T no_final_frame = "no hay cuadro de video final";

}  // namespace plena::cli::headless_msg
