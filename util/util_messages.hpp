#pragma once
#include <string_view>

// The Spanish texts of the shared file and text helpers.
namespace plena::util_msg {

inline constexpr std::string_view json_too_deep = "JSON anidado a mas de {} niveles";

}  // namespace plena::util_msg
