#pragma once
#include <string_view>

// The Spanish texts of the configuration store, its files and the input settings.

namespace plena::config::msg {

using T = std::string_view;

inline constexpr T config_json_invalid = "JSON invalido";
inline constexpr T config_schema_unsupported = "version de formato no soportada (se espera {})";
inline constexpr T config_layer_ignored = "config {} ignorada ({}): {}";
inline constexpr T config_member_type = "config {}: {} tiene un tipo invalido, se ignora ({})";
inline constexpr T config_target_invalid = "destino de configuracion invalido";
inline constexpr T config_patch_not_object = "lo que se guarda en la configuracion debe ser un objeto";
inline constexpr T config_set_aside = "config {}: {} no se pudo leer ({}); se guardo aparte como {}";
inline constexpr T config_set_aside_failed = "no se pudo apartar {}: {}";
// The words every failed write starts with, for a layer that could not even be opened.
inline constexpr T config_not_written = "no se pudo escribir";
inline constexpr T recent_not_saved = "no se pudo guardar la lista de recientes: {}";
inline constexpr T game_profile_not_saved = "no se pudo guardar el perfil del juego ({}): {}";

}  // namespace plena::config::msg
