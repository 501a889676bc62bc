#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/input_editor.hpp"
#include "config/ui_preferences.hpp"
#include "frontend/content_run.hpp"
#include "frontend/dialog_answers.hpp"
#include "frontend/file_dialogs.hpp"
#include "frontend/host_window.hpp"
#include "frontend/machine_input.hpp"
#include "frontend/tape_deck.hpp"
#include "frontend/tool_windows.hpp"
#include "frontend/window_services.hpp"
#include "frontend/window_settings.hpp"
#include "session/cheats.hpp"
#include "session/emulation_session.hpp"
#include "session/launcher.hpp"

namespace plena::frontend {

// The pokes of the enabled cheats of one mode, in list order.
std::vector<CheatPoke> cheat_pokes(const std::vector<Cheat>& list, std::uint8_t mode);

// The running machine's and game's settings as the configuration layers give them, the
// input orders that change them (keyboard mode, ports, devices, the input editor) and the
// tool windows that show and change them: the tape recorder's options, the picture, the
// BASIC program and the cheats. Their requests become commands to the machine, changed
// preferences and saved layers; none fails beyond a status text.
class MachineSettings {
 public:
  // The front ends are the window's, which may replace them; only reached through the
  // tool windows.
  MachineSettings(Launcher& launcher, WindowSettings& settings, MachineInput& input, const ContentRun& content,
                  DialogAnswers& answers, const TapeDeck& tape_deck, HostWindow& host_window,
                  const std::unique_ptr<ImGuiUi>& ui, WindowServices& services);
  MachineSettings(const MachineSettings&) = delete;
  MachineSettings& operator=(const MachineSettings&) = delete;

  ToolWindows& tools() noexcept { return tools_; }

  // The running machine's and game's input settings and game profile, from the layers.
  void load_machine_settings();
  // A machine option; it goes to the game's layer only when that layer sets it already.
  void change_machine_option(const std::string& option, bool value);
  // The "input" part of the machine's or game's layer; false (after saying why) when it
  // could not be saved.
  bool save_machine_input(ConfigScope scope, nlohmann::json input);
  // The input editor's answer: the user's preferences and the machine's pad keys.
  void apply_machine_settings(const config::InputEditorResult& result);
  // The game profile's cheats, sent to the machine and shown when the window is open.
  void load_profile_cheats();
  void show_cheats();
  void show_picture_settings();

  // The input orders: each is saved to the game's layer when a game profile is active,
  // else to the machine's.
  void set_keyboard_mode(bool by_character);
  void swap_ports();
  // The next device the port offers; the device waits for the session to confirm it.
  void cycle_joystick(std::uint32_t port);
  void request_port_device(std::uint64_t port, std::string device_id);
  // The input editor: the native dialog answers at once, the drawn one in a later frame.
  void configure_inputs();
  // The machine's sound output, kept for the machine; the machine's own output is no setting.
  void save_sound_output(bool tv);

  // The tool windows of one frame: shown as the machine is now (`session` when one runs),
  // then what they asked for carried out; what the tape recorder asks of the window goes to
  // `carry_out` in its turn, before the other windows' answers.
  using RequestSink = std::function<void(const UiRequests& requests)>;
  void refresh_tool_windows(const EmulationSession* session);
  void take_tool_window_answers(const EmulationSession* session, const RequestSink& carry_out);
  void take_cheat_requests();
  void take_basic_requests(const EmulationSession* session);

 private:
  bool post(SessionCommand command, std::int64_t wait_ms = WindowServices::default_wait_ms) {
    return services_.post(std::move(command), wait_ms);
  }
  ConfigScope input_scope() const { return settings_.game_profile_active() ? ConfigScope::game : ConfigScope::system; }
  void take_picture_requests();

  Launcher& launcher_;
  WindowSettings& settings_;
  MachineInput& input_;
  const ContentRun& content_;
  DialogAnswers& answers_;
  const TapeDeck& tape_deck_;
  HostWindow& host_window_;
  const std::unique_ptr<ImGuiUi>& ui_;
  ToolWindows tools_;
  WindowServices& services_;
};

}  // namespace plena::frontend
