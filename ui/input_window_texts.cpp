#include "ui/input_window_texts.hpp"

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint16_t text_keyboard_set = 230;
constexpr std::uint16_t text_gamepad = 231;
constexpr std::uint16_t text_with_port = 189;

}  // namespace

std::string input_port_label(const InputEditor& editor, std::uint8_t map) {
    if (map >= host_input_device_count) return {};
    const auto name = map < keyboard_set_count
                          ? format_text(ui_text(text_keyboard_set), static_cast<char>('A' + map))
                          : format_text(ui_text(text_gamepad), map - keyboard_set_count + 1);
    const auto port = editor.mappings[map].port;
    return port == 0 ? name : format_text(ui_text(text_with_port), name, port);
}

std::string input_text_row(std::uint16_t text_id) {
    std::string text = ui_text_plain(text_id);
    if (text.ends_with("...")) text.resize(text.size() - 3);
    return fmt::format("{}###text{}", text, text_id);
}

void assign_input_settings(std::optional<InputEditorResult>& into, InputEditorResult from) {
    if (!into) {
        into = std::move(from);
        return;
    }
    into->mappings = from.mappings;
    into->pointer = from.pointer;
    into->bindings = from.bindings;
    for (std::size_t i = 0; i < pad_key_gamepad_count; ++i) {
        into->loaded_pad_keys.sets[i] = from.loaded_pad_keys.sets[i];
        into->pad_keys.sets[i] = from.pad_keys.sets[i];
    }
    into->save_scope = from.save_scope;
}

}  // namespace plena::frontend
