#include "ui/keys_help.hpp"

#include "config/hotkey_text.hpp"
#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint16_t text_ctrl = 247;

}  // namespace

KeysHelpRow keys_help_row(std::string_view key, std::uint16_t text_id) {
    return {std::string(key), std::string(ui_text(text_id))};
}

std::vector<KeysHelpRow> build_keys_help(const UiModel& model, ScancodeNameFn names) {
    std::vector<KeysHelpRow> rows;
    const auto& bindings = model.preferences.shortcuts;
    for (std::size_t a = 0; a < hotkey_action_count; ++a) {
        const auto action = static_cast<HotkeyAction>(a);
        // A machine that cannot type has nothing to paste into.
        if (action == HotkeyAction::paste_text && !model.can_type) continue;
        if (bindings.chords[a].scancode == 0) continue;
        rows.push_back({chord_text(bindings.chords[a], names), hotkey_action_label(action)});
    }

    if (model.can_type) {
        rows.push_back(keys_help_row(focus_key_label(bindings.focus_key), 129));
    } else {
        // The keys a machine without a keyboard answers to.
        const std::string ctrl(ui_text(text_ctrl));
        rows.push_back(keys_help_row("P", 60));
        rows.push_back(keys_help_row("M", 67));
        rows.push_back(keys_help_row("+ / -", 123));
        rows.push_back(keys_help_row(ctrl + "+O", 119));
        rows.push_back(keys_help_row(ctrl + "+R", 62));
        rows.push_back(keys_help_row(format_text("{0}++ / {0}+-", ctrl), 124));
    }

    rows.push_back({std::string(ui_text(116)), std::string(ui_text(121))});
    if (model.pointer_device_offered) rows.push_back({std::string(ui_text(130)), std::string(ui_text(131))});
    for (const auto& legend : model.key_legends) {
        rows.push_back({legend.pc_key, format_text("{} ({})", legend.machine_key, model.machine_name)});
    }
    return rows;
}

}  // namespace plena::frontend
