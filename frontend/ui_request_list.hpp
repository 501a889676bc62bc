#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/ui_preferences.hpp"
#include "ui/menu_command.hpp"

namespace plena::frontend {

// One thing the interface asks of the window application. The position of each record in
// UiRequest is the order in which a frame's requests are carried out: a later one sees
// what the earlier ones did.
namespace ui_request {

struct SetPortDevice {
  std::uint64_t port = 0;
  std::string device_id;
};
struct TogglePause {};
struct AdvanceFrame {};
struct SwapPorts {};
struct SetKeyboardMode {
  bool by_character = false;
};
struct ToggleMachineKeyboard {};
struct Reset {};
struct PowerCycle {};
struct PasteText {};
struct PasteTextFile {};
struct StepBack {};
struct ChooseStepBack {};
struct OpenFile {};
struct OpenRecent {
  std::string path;  // UTF-8
};
struct ToggleFullscreen {};
struct SetPreferences {
  UiPreferences preferences;  // complete
};
struct SetSoundOutput {
  std::uint8_t output = 0;  // 0 unfiltered, 1 TV speaker
};
struct SelectSlot {
  std::uint32_t slot = 1;
};
struct SaveState {};
struct LoadState {};
struct SaveStateAs {};
struct LoadStateFrom {};
struct Screenshot {};
struct SetSpeed {
  std::uint32_t speed = 1;
};
struct ShowHardware {};
struct ConfigureInputs {};
struct InsertTape {};
// Disk drives and cartridge slots are named by their position among the units of their kind.
struct InsertDisk {
  std::uint64_t ordinal = 0;
};
struct EjectDisk {
  std::uint64_t ordinal = 0;
};
struct FlipDisk {
  std::uint64_t ordinal = 0;
};
struct NewDisk {
  std::uint64_t ordinal = 0;
};
struct ToggleWriteProtect {
  std::uint64_t ordinal = 0;
};
struct SaveDiskAs {
  std::uint64_t ordinal = 0;
};
struct ListStep {
  std::int32_t step = 0;
};
struct ListEntry {
  std::uint64_t entry = 0;
};
// The tape deck's orders of one frame travel together: whether the deck counts as paused
// afterwards depends on all of them.
struct TapeOrder {
  bool eject = false;
  std::optional<std::uint32_t> seek_block;
  std::optional<std::uint32_t> control;  // tape_control_play, _stop or _rewind
  bool pause = false;                    // the stop is a pause
};
struct NewTape {};
struct SaveTapeAs {};
struct ShowPictureSettings {};
struct ShowTapeRecorder {};
struct InsertCartridge {
  std::uint64_t ordinal = 0;
};
struct EjectCartridge {
  std::uint64_t ordinal = 0;
};
struct ShowKeys {};
struct ShowAbout {};
struct ReindexBios {};
struct ResetSettings {};
struct CopyImage {};
struct ShowBasicProgram {};
struct StopTyping {};
struct SaveBasicText {};
struct CopyListing {};
struct ShowCheats {};
struct Quit {};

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

// The requests a frame's record holds, one per field that is set, in the order they are
// carried out.
std::vector<UiRequest> request_list(const UiRequests& record);

}  // namespace plena::frontend
