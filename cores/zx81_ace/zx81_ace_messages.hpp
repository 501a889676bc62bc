#pragma once
#include <string_view>

// The texts of the ZX81 and Jupiter Ace core, in one place. Texts with "{}" are fmt
// format strings.
namespace plena::cores::zx81_ace::msg {

using T = std::string_view;

// Definition checks; the loader wraps each as "definicion: {pointer}: {text}".
inline constexpr T rom_placement = "la ROM va en 0x0000, con size 0x2000";
inline constexpr T zx81_ram_start = "la RAM empieza en 0x4000";
inline constexpr T zx81_ram_size = "como mucho 0x4000 (16 KB)";
inline constexpr T ace_ram_start = "la RAM empieza en 0x3C00";
inline constexpr T ace_ram_size = "de 0x0400 (1 KB) a 0xC400 (1 KB y la ampliacion de 48 KB)";
inline constexpr T chips_not_list = "debe ser una lista";
inline constexpr T chip_missing = "falta el chip {}";
inline constexpr T zx81_ram_rule = "RAM de {} bytes: tiene que ser 1, 2, 4, 8 o 16 KB";
inline constexpr T zx81_border_rule = "el borde no entra en la imagen del televisor";
inline constexpr T ace_pack_rule = "ampliacion de RAM de {} bytes: tiene que ser 0, 16, 32 o 48 KB";
inline constexpr T ace_border_rule = "el borde no entra en la imagen";
inline constexpr T layout_missing = "falta la distribucion de teclado";
inline constexpr T mono_only = "la maquina es mono (1)";

// Snapshots.
inline constexpr T snapshot_needs_pack = "el snapshot necesita una ampliacion de RAM de {} KB (la maquina tiene {} KB)";

}  // namespace plena::cores::zx81_ace::msg
