#pragma once

namespace plena::frontend {

// Logged at the warning level when a back end of the drawn interface does not start; the
// program then runs without it.
inline constexpr const char* msg_platform_start_failed = "interfaz: ImGui_ImplSDL3_InitForSDLRenderer fallo";
inline constexpr const char* msg_renderer_start_failed = "interfaz: ImGui_ImplSDLRenderer3_Init fallo";

}  // namespace plena::frontend
