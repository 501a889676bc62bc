#pragma once
#include <string_view>

namespace plena::cli::input_script_text {

inline constexpr std::string_view not_an_object = "no es un objeto JSON";
inline constexpr std::string_view schema_version = "schema_version tiene que ser {}";
inline constexpr std::string_view options_not_object = "options tiene que ser un objeto";
inline constexpr std::string_view inputs_missing = "falta inputs (lista de entradas)";
inline constexpr std::string_view input_not_object = "tiene que ser un objeto";
inline constexpr std::string_view frame_missing = "falta frame (numero de cuadro, desde 0)";
inline constexpr std::string_view port_missing = "falta port (puerto del contrato)";
inline constexpr std::string_view buttons_invalid = "buttons tiene que ser un numero sin signo";
inline constexpr std::string_view axes_invalid = "axes tiene que ser una lista de hasta {} numeros";
inline constexpr std::string_view axis_range = "cada eje va de -32768 a 32767";
inline constexpr std::string_view keys_invalid = "keys tiene que ser una lista de nombres de teclas";
inline constexpr std::string_view key_unknown = "tecla desconocida: {}";

}  // namespace plena::cli::input_script_text
