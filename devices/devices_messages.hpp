#pragma once
#include <string_view>

// The texts of the shared devices and the typing machinery, in one place.
namespace plena::devices_msg {

// Typed text and boot keys.
inline constexpr std::string_view cannot_type = "no se puede tipear '{}'";
inline constexpr std::string_view boot_keyword_expected =
    "no se puede tipear '{}' al comienzo de una linea (se espera una palabra clave)";
inline constexpr std::string_view boot_cannot_type_character = "no se puede tipear el caracter '{}'";

// Typing records that cross the core interface.
inline constexpr std::string_view invalid_value = "{}: valor no valido: {}";
inline constexpr std::string_view options_not_object = "las opciones deben ser un objeto";
inline constexpr std::string_view status_not_object = "el estado del tipeo debe ser un objeto";
inline constexpr std::string_view issues_not_list = "issues: debe ser una lista";
inline constexpr std::string_view issue_without_code = "issues: cada problema debe ser un objeto con code";
inline constexpr std::string_view issue_error = "issues: {}";

}  // namespace plena::devices_msg
