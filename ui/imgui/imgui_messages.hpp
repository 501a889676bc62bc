#pragma once

namespace plena::frontend {

// Logged at the warning level when a back end of the drawn interface does not start; the
// program then runs without it.
inline constexpr const char* msg_platform_start_failed = "interfaz: ImGui_ImplSDL3_InitForSDLRenderer fallo";
inline constexpr const char* msg_renderer_start_failed = "interfaz: ImGui_ImplSDLRenderer3_Init fallo";

// SDL's error text when the about banner is asked for at a size that is not positive.
inline constexpr const char* msg_about_banner_size = "la banda de Acerca de no tiene tamano";

}  // namespace plena::frontend
