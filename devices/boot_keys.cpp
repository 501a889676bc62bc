/*
 * Turns an optional text field of a definition into timed key presses. A failure to read the field
 * or to type its text on the layout comes back as the error, the second one tied to the pointer.
 */
#include "devices/boot_keys.hpp"

namespace plena::sdk {

Field<std::vector<KeyPress>> read_boot_keys(const nlohmann::json& document, std::string_view pointer,
                                            const KeyboardLayout& layout, std::uint32_t hold_frames,
                                            std::uint32_t minimum_wait) {
  auto text = read_text(document, pointer);
  if (!text) {
    return std::unexpected(std::move(text.error()));
  }
  if (!text->has_value()) {
    return std::vector<KeyPress>();
  }
  const auto presses = parse_typed_text(**text, layout, {});
  if (!presses) {
    return std::unexpected(definition_error(pointer, presses.error()));
  }
  return hold_keys(*presses, hold_frames, minimum_wait);
}

}  // namespace plena::sdk
