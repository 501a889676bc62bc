/*
 * Spanish messages about the native Windows menus, main window and bars, kept as constants; each
 * {} marks where a formatted value goes.
 */
#pragma once
#include <string_view>

namespace plena::frontend::win32::msg {

inline constexpr std::string_view chrome_failed = "menus de Windows: {}; se usan los dibujados";
inline constexpr std::string_view no_frame = "no se pudo crear la ventana principal";
inline constexpr std::string_view no_bars = "no se pudieron crear las barras de la ventana";
inline constexpr std::string_view menu_ids_lacking =
    "menus de Windows: {} opciones no caben en los numeros de Windows y quedan en gris";

}  // namespace plena::frontend::win32::msg
