#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "config/ui_preferences.hpp"
#include "ui/menu_command.hpp"

namespace plena::frontend {

// One thing the interface asks of the window application, declared once: its payload and
// the field of UiRequests that carries it (`field`), or, for a request with no payload, the
// command whose mark in the record asks for it (`command`; `plain` when the command asks
// for it without checking anything). A request spread over several fields reads and merges
// them itself (`read`, `merge`). The position of each type in UiRequest is the order in
// which a frame's requests are carried out: a later one sees what the earlier ones did. The
// window application gives every type its handler, and does not build without.
namespace ui_request {

inline void fold(bool& older, bool newer) { older = older || newer; }

template <typename T>
void fold(std::optional<T>& older, const std::optional<T>& newer) {
  if (newer) older = newer;
}

// A request that carries nothing but the command that asks for it: the record holds it
// among its commands.
template <MenuCommand Asking>
struct Command {
  static constexpr auto command = Asking;
};
// One that its command asks for without checking anything.
template <MenuCommand Asking>
struct PlainCommand : Command<Asking> {
  static constexpr bool plain = true;
};

// A request for one disk drive or cartridge slot, named by its position among the units of
// its kind.
template <std::optional<std::uint64_t> UiRequests::*Field>
struct Unit {
  std::uint64_t ordinal = 0;
  static constexpr auto field = Field;
};

struct SetPortDevice {
  std::uint64_t port = 0;
  std::string device_id;
  static constexpr auto field = &UiRequests::port_device;
  static std::optional<SetPortDevice> read(const UiRequests& r) {
    if (!r.port_device) return std::nullopt;
    return SetPortDevice{r.port_device->port, r.port_device->device_id};
  }
};
struct TogglePause : PlainCommand<MenuCommand::pause> {};
struct AdvanceFrame : PlainCommand<MenuCommand::advance_frame> {};
struct SwapPorts : Command<MenuCommand::swap_ports> {};
struct SetKeyboardMode {
  bool by_character = false;
  static constexpr auto field = &UiRequests::keyboard_by_character;
};
struct ToggleMachineKeyboard : Command<MenuCommand::toggle_machine_keyboard> {};
struct Reset : PlainCommand<MenuCommand::reset> {};
struct PowerCycle : PlainCommand<MenuCommand::power_cycle> {};
struct PasteText : PlainCommand<MenuCommand::paste_text> {};
struct PasteTextFile : PlainCommand<MenuCommand::paste_text_file> {};
struct StepBack : PlainCommand<MenuCommand::step_back> {};
struct ChooseStepBack : PlainCommand<MenuCommand::choose_step_back> {};
struct OpenFile : PlainCommand<MenuCommand::open> {};
struct OpenRecent {
  std::string path;  // UTF-8
  static constexpr auto field = &UiRequests::open_recent;
};
struct ToggleFullscreen : PlainCommand<MenuCommand::toggle_fullscreen> {};
struct SetPreferences {
  config::UiPreferences preferences;  // complete
  static constexpr auto field = &UiRequests::preferences;
};
struct SetSoundOutput {
  std::uint8_t output = 0;  // 0 unfiltered, 1 TV speaker
  static constexpr auto field = &UiRequests::sound_output;
};
struct SelectSlot {
  std::uint32_t slot = 1;
  static constexpr auto field = &UiRequests::state_slot;
};
struct SaveState : PlainCommand<MenuCommand::save_state> {};
struct LoadState : PlainCommand<MenuCommand::load_state> {};
struct SaveStateAs : PlainCommand<MenuCommand::save_state_as> {};
struct LoadStateFrom : PlainCommand<MenuCommand::load_state_from> {};
struct Screenshot : PlainCommand<MenuCommand::screenshot> {};
struct SetSpeed {
  std::uint32_t speed = 1;
  static constexpr auto field = &UiRequests::speed;
};
struct ShowHardware : PlainCommand<MenuCommand::hardware> {};
struct ConfigureInputs : PlainCommand<MenuCommand::configure_inputs> {};
// The tape recorder window asks for it too, through its own field.
struct InsertTape : PlainCommand<MenuCommand::insert_tape> {};
struct InsertDisk : Unit<&UiRequests::insert_disk> {};
struct EjectDisk : Unit<&UiRequests::eject_disk> {};
struct FlipDisk : Unit<&UiRequests::flip_disk> {};
struct NewDisk : Unit<&UiRequests::new_disk> {};
struct ToggleWriteProtect : Unit<&UiRequests::toggle_write_protect> {};
struct SaveDiskAs : Unit<&UiRequests::save_disk_as> {};
struct ListStep {
  std::int32_t step = 0;
  static constexpr auto field = &UiRequests::list_step;
};
struct ListEntry {
  std::uint64_t entry = 0;
  static constexpr auto field = &UiRequests::list_entry;
};
// The tape deck's orders of one frame travel together: whether the deck counts as paused
// afterwards depends on all of them.
struct TapeOrder {
  bool eject = false;
  std::optional<std::uint32_t> seek_block;
  std::optional<std::uint32_t> control;  // PLENA_MEDIA_PLAY, _STOP or _REWIND
  bool pause = false;                    // the stop is a pause

  // A pause alone is no order.
  static std::optional<TapeOrder> read(const UiRequests& r) {
    if (!r.eject_tape && !r.tape_seek_block && !r.tape_control) return std::nullopt;
    return TapeOrder{r.eject_tape, r.tape_seek_block, r.tape_control, r.tape_pause};
  }
  static void merge(UiRequests& older, const UiRequests& newer) {
    fold(older.eject_tape, newer.eject_tape);
    fold(older.tape_seek_block, newer.tape_seek_block);
    // A pause only means something with the stop it qualifies, so it never outlives it.
    if (newer.tape_control) {
      older.tape_control = newer.tape_control;
      older.tape_pause = newer.tape_pause;
    }
  }
};
struct NewTape : PlainCommand<MenuCommand::new_tape> {};
struct SaveTapeAs : PlainCommand<MenuCommand::save_tape_as> {};
struct ShowPictureSettings : PlainCommand<MenuCommand::picture_settings> {};
struct ShowTapeRecorder : PlainCommand<MenuCommand::tape_recorder> {};
struct InsertCartridge : Unit<&UiRequests::insert_cartridge> {};
struct EjectCartridge : Unit<&UiRequests::eject_cartridge> {};
struct ShowKeys : PlainCommand<MenuCommand::keys_help> {};
struct ShowAbout : PlainCommand<MenuCommand::about> {};
struct ReindexBios : PlainCommand<MenuCommand::reindex_bios> {};
struct ResetSettings : PlainCommand<MenuCommand::reset_settings> {};
struct CopyImage : PlainCommand<MenuCommand::copy_image> {};
struct ShowBasicProgram : PlainCommand<MenuCommand::load_basic_file> {};
struct StopTyping : PlainCommand<MenuCommand::stop_typing> {};
struct SaveBasicText : PlainCommand<MenuCommand::save_basic_text> {};
struct CopyListing : PlainCommand<MenuCommand::copy_listing> {};
struct ShowCheats : PlainCommand<MenuCommand::cheats> {};
struct Quit : PlainCommand<MenuCommand::exit> {};

}  // namespace ui_request

using UiRequest =
    std::variant<ui_request::SetPortDevice, ui_request::TogglePause, ui_request::AdvanceFrame, ui_request::SwapPorts,
                 ui_request::SetKeyboardMode, ui_request::ToggleMachineKeyboard, ui_request::Reset,
                 ui_request::PowerCycle, ui_request::PasteText, ui_request::PasteTextFile, ui_request::StepBack,
                 ui_request::ChooseStepBack, ui_request::OpenFile, ui_request::OpenRecent, ui_request::ToggleFullscreen,
                 ui_request::SetPreferences, ui_request::SetSoundOutput, ui_request::SelectSlot, ui_request::SaveState,
                 ui_request::LoadState, ui_request::SaveStateAs, ui_request::LoadStateFrom, ui_request::Screenshot,
                 ui_request::SetSpeed, ui_request::ShowHardware, ui_request::ConfigureInputs, ui_request::InsertTape,
                 ui_request::InsertDisk, ui_request::EjectDisk, ui_request::FlipDisk, ui_request::NewDisk,
                 ui_request::ToggleWriteProtect, ui_request::SaveDiskAs, ui_request::ListStep, ui_request::ListEntry,
                 ui_request::TapeOrder, ui_request::NewTape, ui_request::SaveTapeAs, ui_request::ShowPictureSettings,
                 ui_request::ShowTapeRecorder, ui_request::InsertCartridge, ui_request::EjectCartridge,
                 ui_request::ShowKeys, ui_request::ShowAbout, ui_request::ReindexBios, ui_request::ResetSettings,
                 ui_request::CopyImage, ui_request::ShowBasicProgram, ui_request::StopTyping, ui_request::SaveBasicText,
                 ui_request::CopyListing, ui_request::ShowCheats, ui_request::Quit>;

// Calls `visit.template operator()<T>()` for every request type, in the order they are
// carried out.
template <typename Visit>
void for_each_request_type(Visit&& visit) {
  [&]<typename... Ts>(std::type_identity<std::variant<Ts...>>) {
    (visit.template operator()<Ts>(), ...);
  }(std::type_identity<UiRequest>{});
}

// The request of type T that a record holds; empty when its field is not set.
template <typename T>
std::optional<T> read_request(const UiRequests& record) {
  if constexpr (requires { T::read(record); }) {
    return T::read(record);
  } else if constexpr (requires { T::command; }) {
    return record.asks(T::command) ? std::optional<T>(T{}) : std::nullopt;
  } else {
    const auto& value = record.*T::field;
    if (!value) return std::nullopt;
    if constexpr (std::same_as<std::remove_cvref_t<decltype(value)>, bool>) {
      return T{};
    } else {
      return T{*value};
    }
  }
}

// Folds the newer record's fields of request type T into the older record.
template <typename T>
void merge_request(UiRequests& older, const UiRequests& newer) {
  if constexpr (requires { T::merge(older, newer); }) {
    T::merge(older, newer);
  } else if constexpr (requires { T::command; }) {
    if (newer.asks(T::command)) older.ask(T::command);
  } else {
    ui_request::fold(older.*T::field, newer.*T::field);
  }
}

}  // namespace plena::frontend
