#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

// Pieces of the machine information documents the families write alike.
namespace plena::sdk {

// [{"id": key name, "label": key label}, ...] of the built-in layout, in its order; empty
// when there is no such layout.
nlohmann::json keyboard_keys_document(std::string_view layout_id);

}  // namespace plena::sdk
