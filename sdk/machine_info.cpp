/*
 * Lists a built-in layout's keys as JSON.
 */
#include "sdk/machine_info.hpp"

#include "defs/keyboard_layout.hpp"

namespace plena::sdk {

nlohmann::json keyboard_keys_document(std::string_view layout_id) {
  // Starting from an explicit array makes an unknown layout give [] instead of null.
  nlohmann::json keys = nlohmann::json::array();
  if (const KeyboardLayout* layout = find_keyboard_layout(layout_id)) {
    for (const LayoutKey& key : layout->keys) {
      keys.push_back({{"id", key.name}, {"label", key.label}});
    }
  }
  return keys;
}

}  // namespace plena::sdk
