#pragma once
#include <string_view>

// The Spanish texts of the shared file and text helpers.
namespace plena::util_msg {

inline constexpr std::string_view json_too_deep = "JSON anidado a mas de {} niveles";

// Why a file is not written where it was asked to be, for the end of a write's message.
inline constexpr std::string_view target_read_only = "el archivo es de solo lectura";
inline constexpr std::string_view target_pipe = "es una tuberia con nombre, no un archivo";
inline constexpr std::string_view target_device = "es un dispositivo, no un archivo";
inline constexpr std::string_view target_socket = "es un socket, no un archivo";
inline constexpr std::string_view target_not_a_file = "no es un archivo comun";
inline constexpr std::string_view target_link_loop = "el enlace da vueltas sin llegar a un archivo";
inline constexpr std::string_view target_link_to_nothing = "es un enlace que no lleva a ningun archivo";
inline constexpr std::string_view name_too_long = "nombre demasiado largo para el sistema";

}  // namespace plena::util_msg
