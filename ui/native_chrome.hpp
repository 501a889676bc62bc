#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/input_editor.hpp"
#include "config/input_source.hpp"
#include "session/cheats.hpp"
#include "session/core_records.hpp"
#include "session/ram_search_records.hpp"
#include "session/rewind_list.hpp"
#include "ui/cheats_model.hpp"
#include "ui/keys_help.hpp"
#include "ui/machine_chooser_model.hpp"
#include "ui/menu_command.hpp"
#include "ui/tape_recorder_model.hpp"
#include "ui/tool_window_records.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

// A size in 96-DPI units.
struct VideoSize {
  int width = 0;
  int height = 0;

  bool operator==(const VideoSize&) const = default;
};

// Called on the main thread while an input dialog waits for a control: updates the
// gamepads and answers one sample per open gamepad.
using GamepadSampler = std::function<std::span<const config::GamepadSample>()>;

// The native window around the SDL window on Windows: frame, menus, toolbar, status
// bar and native dialogs. The window application shows the same interface model in it
// as in the drawn interface. The order of the operations is the order of its virtual
// table.
class NativeChrome {
 public:
  // The window application destroys the chrome after the SDL window living inside it.
  virtual ~NativeChrome() = default;
  // The video child window in which SDL makes its window.
  virtual void* native_handle() = 0;
  virtual void refresh(const UiModel& model) = 0;
  virtual UiRequests take_requests() = 0;
  virtual void set_title(std::string_view title) = 0;
  // The video area in 96-DPI units; nothing in full screen.
  virtual void fit_to_video(int width, int height) = 0;
  virtual VideoSize max_video_size() = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual void set_menu_visible(bool on) = 0;
  // Called while the user sizes or moves the frame, so that the picture keeps moving
  // inside the native modal loop.
  virtual void set_frame_callback(std::function<void()> callback) = 0;
  virtual bool is_active() = 0;
  virtual std::optional<MachineChoice> choose_machine(std::vector<MachineChooserEntry> entries,
                                                      std::string_view preselected, bool has_game,
                                                      bool first_choice) = 0;
  virtual std::optional<config::InputEditorResult> configure_inputs(const config::JoystickMappings& mappings,
                                                                    const config::PointerSettings& pointer,
                                                                    const config::InputBindings& bindings,
                                                                    std::size_t port_count,
                                                                    config::InputSettings settings,
                                                                    GamepadSampler sampler) = 0;
  virtual std::optional<std::uint64_t> step_back(const std::vector<RewindListEntry>& points) = 0;
  virtual void show_tape_recorder() = 0;
  virtual bool tape_recorder_open() = 0;
  virtual void set_tape_blocks(std::vector<MediaBlockInfo> blocks) = 0;
  virtual void set_tape_status(TapeStatus status) = 0;
  virtual TapeRecorderRequests take_tape_requests() = 0;
  virtual void show_picture_settings(PictureSettings values) = 0;
  virtual bool picture_settings_open() = 0;
  virtual void set_picture_settings(PictureSettings values) = 0;
  virtual PictureRequests take_picture_requests() = 0;
  virtual void show_basic_program() = 0;
  virtual bool basic_program_open() = 0;
  virtual void set_basic_file(std::string path) = 0;
  virtual void set_typing_status(BasicProgramStatus status) = 0;
  virtual BasicProgramRequests take_basic_requests() = 0;
  virtual void show_cheats(std::vector<Cheat> cheats, bool has_game) = 0;
  virtual bool cheats_open() = 0;
  virtual void refresh_cheats(RamSearchReport report) = 0;
  virtual CheatsModelRequests take_cheat_requests() = 0;
  virtual void show_keys(const std::vector<KeysHelpRow>& rows) = 0;
  virtual void show_about(std::string_view text) = 0;
};

}  // namespace plena::frontend
