/*
 * Carries the running machine's settings between the configuration layers, the tool windows and
 * the session. Loading reads the machine's layer and then the game's, while a change travels back
 * as a saved patch, a command through post or a choice left in answers_. In each frame
 * refresh_tool_windows hands the windows the present state, and take_tool_window_answers then
 * collects what they ask for. The methods share content_.current(), which says what runs, and
 * settings_, whose game profile decides in input_scope where an input order is saved.
 * load_machine_settings therefore has to run before the cheats are loaded or an input order is
 * saved.
 */
#include "frontend/machine_settings.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "devices/program_lines.hpp"
#include "frontend/loop_rules.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::frontend {

namespace {

// In nanoseconds, like the steady_ns() differences it is compared with: half a second between two
// periodic search reports.
constexpr std::int64_t search_report_interval_ns = 500'000'000;

// The option's value in force for this run: the chosen one, else the definition's default.
std::optional<bool> machine_flag(const RunInfo& run, std::string_view id) {
  if (!run.definition) return std::nullopt;
  for (const MachineOption& option : run.definition->options) {
    if (option.id != id) continue;
    const auto chosen = run.option_values.find(option.id);
    // A chosen value hides the default even when it is not a boolean: a chosen "auto" over a
    // default of true gives no value, not true. An empty result thus covers no definition, an
    // unknown id and an option that is not a switch.
    const nlohmann::json& value = chosen != run.option_values.end() ? chosen->second : option.default_value;
    if (value.is_boolean()) return value.get<bool>();
    return std::nullopt;
  }
  return std::nullopt;
}

// Walks the definition's options for the id and gives the label in the current interface language;
// the text is empty when there is no definition or no such option. The result owns its characters,
// so it does not depend on the table afterwards.
std::string option_label(const RunInfo& run, std::string_view id, const TranslationTable& table) {
  if (!run.definition) return {};
  for (const MachineOption& option : run.definition->options) {
    if (option.id == id) return std::string(translate(table, option.label, current_ui_language()));
  }
  return {};
}

}  // namespace

std::vector<CheatPoke> cheat_pokes(const std::vector<Cheat>& list, std::uint8_t mode) {
  std::vector<CheatPoke> pokes;
  for (const Cheat& cheat : list) {
    // Both conditions must hold. With an enabled frame cheat, a disabled frame cheat and an
    // enabled once cheat, asking for cheat_mode_frame gives one poke.
    if (cheat.enabled && cheat.mode == mode)
      pokes.push_back(CheatPoke{cheat.address, cheat.wide ? std::uint8_t{1} : std::uint8_t{0}, cheat.value});
  }
  return pokes;
}

// Nearly everything is held by reference, so the arguments must outlive this object. Keeping the
// reference to the unique_ptr, not the pointer inside it, lets a replaced drawn front end be seen
// here without being passed again.
MachineSettings::MachineSettings(Launcher& launcher, WindowSettings& settings, MachineInput& input,
                                 const ContentRun& content, DialogAnswers& answers, const TapeDeck& tape_deck,
                                 HostWindow& host_window, const std::unique_ptr<ImGuiUi>& ui, WindowServices& services)
    : launcher_(launcher),
      settings_(settings),
      input_(input),
      content_(content),
      answers_(answers),
      tape_deck_(tape_deck),
      host_window_(host_window),
      ui_(ui),
      tools_(host_window.chrome_slot(), ui),
      services_(services) {}

void MachineSettings::load_machine_settings() {
  // Forgotten first, so that neither the early return below nor content without a checksum leaves
  // the previous game's profile in force.
  settings_.forget_game_profile();
  if (!content_.current().definition) {
    input_.forget_settings();
    return;
  }
  const ConfigLayer system =
      launcher_.load_config(ConfigTarget{ConfigScope::system, content_.current().definition->id, {}});
  // Stays empty when the content has no checksum; the reads below then fall back to the machine's
  // layer by themselves.
  ConfigLayer game;
  if (const auto crc = content_.current().content_crc32) {
    const ConfigTarget target{ConfigScope::game, content_.current().definition->id, crc};
    game = launcher_.load_config(target);
    settings_.find_game_profile(content_.current().definition->id, crc);
  }
  config::PadKeyMap pad_keys;
  config::read_input_mappings(system.input, pad_keys);
  // Read second into the same map, so that the game's keys are laid over the machine's and not the
  // reverse.
  read_input_mappings(game.input, pad_keys);
  // The game's mode counts before the machine's. When neither layer names one, the optional is
  // empty, compares unequal to character, and the keyboard works by position.
  const std::optional<config::KeyboardMode> mode = config::read_keyboard_mode(game.input)
                                                       ? config::read_keyboard_mode(game.input)
                                                       : config::read_keyboard_mode(system.input);
  // A stored false is still a setting: if the game's layer says false and the machine's says true,
  // the ports are not swapped. Only when both are silent does the final false apply.
  input_.take_settings(
      std::move(pad_keys),
      config::read_swap_ports(game.input).value_or(config::read_swap_ports(system.input).value_or(false)),
      mode == config::KeyboardMode::character);
}

void MachineSettings::change_machine_option(const std::string& option, bool value) {
  if (!content_.current().definition) return;
  ConfigScope scope = ConfigScope::system;
  if (const auto crc = content_.current().content_crc32) {
    const ConfigLayer game =
        launcher_.load_config(ConfigTarget{ConfigScope::game, content_.current().definition->id, crc});
    if (game.options.is_object() && game.options.contains(option)) scope = ConfigScope::game;
  }
  MachineChoice choice;
  choice.machine_id = content_.current().definition->id;
  choice.scope = scope;
  choice.option_values[option] = value;
  // No layer is written here. The choice, with its scope and this single option value, is left for
  // whoever takes the dialog answers.
  answers_.set_machine_choice(std::move(choice));
}

// Wraps the given part as {"input": ...} and saves it as a patch to one layer. Nothing is written
// without a definition or a configuration store. The value is moved into the patch, so the
// caller's copy is used up.
bool MachineSettings::save_machine_input(ConfigScope scope, nlohmann::json input) {
  if (!content_.current().definition || !launcher_.config) return false;
  nlohmann::json patch = {{"input", std::move(input)}};
  // The name goes only into a game's layer, and an empty one is left out of the patch.
  if (scope == ConfigScope::game && !content_.current().display_name.empty())
    patch["name"] = content_.current().display_name;
  const ConfigTarget target{scope, content_.current().definition->id, content_.current().content_crc32};
  auto saved = launcher_.config->save(target, patch);
  if (!saved) {
    services_.show_error(format_text(current_ui_text(UiText::config_not_saved), path_message_text(saved.error().path),
                                     saved.error().message));
    return false;
  }
  return true;
}

// The user's preferences are applied in every case, even with no machine running. The pad keys
// belong to a machine and are saved apart from them, only when there is something to write.
void MachineSettings::apply_machine_settings(const config::InputEditorResult& result) {
  config::UiPreferences next = settings_.preferences();
  next.input = result.mappings;
  next.pointer = result.pointer;
  next.shortcuts = result.bindings;
  services_.apply_preferences(std::move(next));
  nlohmann::json pad_keys = config::write_input_mappings(result.loaded_pad_keys, result.pad_keys);
  if (pad_keys.is_null() || pad_keys.empty() || !content_.current().definition) return;
  // A save_scope of 2 selects the game's layer; any other value falls to the machine's.
  const ConfigScope scope = result.save_scope == 2 ? ConfigScope::game : ConfigScope::system;
  // Loading again after a successful save makes the running input use both layers together, not
  // just the part that was edited.
  if (save_machine_input(scope, std::move(pad_keys))) load_machine_settings();
}

void MachineSettings::load_profile_cheats() {
  settings_.load_cheats(content_.current().definition, content_.current().content_crc32);
  // Sent even when the list is empty, so that the session also hears of a profile without frame
  // cheats. The once cheats below use another command and are sent only if there are some.
  post(commands::SetCheats{cheat_pokes(settings_.cheats(), cheat_mode_frame)});
  if (auto once = cheat_pokes(settings_.cheats(), cheat_mode_once); !once.empty())
    post(commands::PokeOnce{std::move(once)});
  if (tools_.cheats_open()) show_cheats();
}

void MachineSettings::show_cheats() {
  tools_.show_cheats(settings_.cheats(), settings_.game_profile_active());
  post(commands::MemorySearchReport{});
  // Notes the time of the report just asked for, so that the periodic one in
  // take_tool_window_answers waits a full interval from here.
  settings_.search_reported(steady_ns());
}

// Pushes the present state into the windows and takes nothing back. The tape and BASIC parts are
// built only while their windows are open; without a session the tape status is an empty one.
void MachineSettings::refresh_tool_windows(const EmulationSession* session) {
  if (tools_.tape_recorder_open()) {
    TapeStatus status = session ? tape_deck_.status(session->media_snapshot()) : TapeStatus{};
    if (status.has_recorder) {
      const RunInfo& run = content_.current();
      // The order of the five values must match the labels below. The second and fourth are user
      // preferences, not machine options, so their labels are left empty.
      status.options = {machine_flag(run, "fast_load"), settings_.preferences().tape_autoload,
                        machine_flag(run, "tape_auto_play"), settings_.preferences().tape_detailed,
                        machine_flag(run, "tape_sound")};
      status.option_labels = {option_label(run, "fast_load", launcher_.translations),
                              {},
                              option_label(run, "tape_auto_play", launcher_.translations),
                              {},
                              option_label(run, "tape_sound", launcher_.translations)};
    }
    tools_.set_tape_status(status);
  }
  tools_.follow_picture_settings(PictureSettings{settings_.preferences().brightness, settings_.preferences().contrast,
                                                 settings_.preferences().saturation, settings_.preferences().gamma});
  if (tools_.basic_program_open()) {
    BasicProgramStatus status;
    // Offering BASIC takes a named dialect and a keyboard map as well as a definition, since the
    // program is entered as typing.
    status.has_basic = content_.current().definition && !content_.current().definition->basic_dialect.empty() &&
                       input_.has_keyboard_map();
    if (session) status.typing = session->typing_snapshot();
    tools_.set_typing_status(status);
  }
}

// Takes the answers in a fixed order: cheats, tape recorder, picture, BASIC. For the tape
// recorder, a changed machine option is handed on before the remaining requests go to carry_out.
void MachineSettings::take_tool_window_answers(const EmulationSession* session, const RequestSink& carry_out) {
  take_cheat_requests();
  if (const TapeRecorderRequests tape = tools_.take_tape_requests(); tape != TapeRecorderRequests{}) {
    const TapePanelAnswer answer = answer_tape_panel(tape, settings_.preferences());
    if (answer.machine_option) change_machine_option(answer.machine_option->first, answer.machine_option->second);
    carry_out(answer.requests);
  }
  take_picture_requests();
  take_basic_requests(session);

  // After 300 ms nothing is sent; after 500 ms a new report is asked for. The time is noted before
  // posting and whatever post returns, so a report that could not be sent is tried again only
  // after another interval. The wait of 0 replaces the default one, as this runs every frame.
  if (tools_.cheats_open() && steady_ns() - settings_.last_search_report_ns() >= search_report_interval_ns) {
    settings_.search_reported(steady_ns());
    post(commands::MemorySearchReport{}, 0);
  }
}

void MachineSettings::take_cheat_requests() {
  CheatsModelRequests requests = tools_.take_cheat_requests();
  // The request holds a number, of which 1 becomes true and any other value false.
  if (requests.new_search) post(commands::MemorySearchStart{*requests.new_search == 1});
  if (requests.refine) {
    post(commands::MemorySearchRefine{requests.refine->mode, static_cast<std::int32_t>(requests.refine->value)});
  }
  if (requests.cheats) {
    // The new list is stored first because the command below is built from settings_.cheats(). It
    // takes effect in any case, but is written to disk only while a game profile is active.
    settings_.take_cheats(std::move(*requests.cheats));
    post(commands::SetCheats{cheat_pokes(settings_.cheats(), cheat_mode_frame)});
    if (settings_.game_profile_active() && content_.current().definition) {
      auto saved = settings_.save_cheats(content_.current().definition->id, content_.current().content_crc32);
      if (!saved) {
        services_.show_error(format_text(current_ui_text(UiText::config_not_saved),
                                         path_message_text(saved.error().path), saved.error().message));
      }
    }
  }
  // These are the pokes the window itself asked for; the list's own once cheats are sent by
  // load_profile_cheats.
  if (!requests.pokes.empty()) post(commands::PokeOnce{std::move(requests.pokes)});
}

void MachineSettings::take_picture_requests() {
  const auto [values, save] = tools_.take_picture_requests();
  // New values show at once without being saved. Saving is a separate request and comes after
  // them, so that it includes values arriving in the same answer.
  if (values) {
    settings_.set_picture(*values);
    host_window_.adjust_colour(settings_.preferences());
  }
  if (save) settings_.save_preferences();
}

void MachineSettings::take_basic_requests(const EmulationSession* session) {
  BasicProgramRequests taken = tools_.take_basic_requests();
  if (taken.browse) services_.open_file_dialog(FileDialogPurpose::BasicProgramFile, 0);
  if (taken.load && session) {
    std::filesystem::path path;
    // The conversion throws on text it cannot turn into a path, which becomes an error text here
    // instead of leaving the frame.
    try {
      path = cli::utf8_to_wide(taken.load->file_path);
    } catch (const std::exception& error) {
      services_.show_error(format_text(current_ui_text(UiText::text_unreadable), error.what()));
      return;
    }
    auto bytes = read_file(path, text_file_limit);
    if (!bytes) {
      services_.show_error(format_text(current_ui_text(UiText::text_unreadable), bytes.error().message));
    } else {
      std::string text = decode_text(*bytes);
      // Counted before the text is moved into the command, because the status text still needs the
      // number afterwards. A count of zero sends nothing.
      const std::size_t lines = split_text_lines(text).size();
      if (lines == 0) {
        services_.show_error(current_ui_string(UiText::no_text));
      } else if (post(commands::BasicLoad{std::move(text), taken.load->options})) {
        services_.show_status(format_text(
            current_ui_text(number_form(lines, UiText::basic_program_sent, UiText::basic_program_one_line)), lines));
      } else {
        services_.show_error(current_ui_string(UiText::not_sent));
      }
    }
  }
  if (taken.stop && session) {
    services_.show_status(current_ui_string(post(commands::TypingStop{}) ? UiText::typing_stopped : UiText::not_sent));
  }
}

void MachineSettings::show_picture_settings() {
  const config::UiPreferences& p = settings_.preferences();
  tools_.show_picture_settings(PictureSettings{p.brightness, p.contrast, p.saturation, p.gamma});
}

void MachineSettings::set_keyboard_mode(bool by_character) {
  if (!input_.has_keyboard_map() || !content_.current().definition) return;
  // The mode changes for the running machine before it is saved, so a failed save costs only the
  // stored setting.
  input_.set_keyboard_by_character(by_character);
  services_.show_status(
      format_text(current_ui_text(UiText::keyboard_mode),
                  current_ui_text(by_character ? UiText::keyboard_by_character : UiText::keyboard_by_position)));
  save_machine_input(input_scope(), nlohmann::json{{"keyboard_mode", by_character ? "character" : "position"}});
}

void MachineSettings::swap_ports() {
  // The call in the condition does the swap itself and reports whether it could, so it must run
  // once only and after the definition check. The new state is then read back and saved.
  if (!content_.current().definition || !input_.swap_ports()) {
    services_.show_error(format_text(current_ui_text(UiText::no_joystick_port), 2));
    return;
  }
  save_machine_input(input_scope(), nlohmann::json{{"swap_ports", input_.ports_swapped()}});
}

void MachineSettings::cycle_joystick(std::uint32_t port) {
  if (!input_.has_device_port(port)) {
    services_.show_error(format_text(current_ui_text(UiText::no_joystick_port), port + 1));
    return;
  }
  // Ports count from 0 here and from 1 in texts and names. A port without a next device asks for
  // nothing.
  if (const auto next = input_.next_device(port)) request_port_device(port, *next);
}

void MachineSettings::request_port_device(std::uint64_t port, std::string device_id) {
  // Port 0 becomes "joystick1" and port 1 "joystick2".
  input_.request_device(fmt::format("joystick{}", port + 1), nlohmann::json(std::move(device_id)));
}

void MachineSettings::configure_inputs() {
  // The editor gets four ports at most: a machine with six still passes 4, one with two passes 2.
  const std::size_t ports = std::min<std::size_t>(input_.joystick_ports().size(), 4);
  const config::UiPreferences& p = settings_.preferences();
  const bool game = settings_.game_profile_active();
  if (NativeChrome* chrome = host_window_.chrome()) {
    // The native capture dialog's modal loop pumps no SDL events: the sampler updates the pads.
    GamepadSampler sampler = [this] { return input_.poll_gamepads(); };
    auto result = chrome->configure_inputs(p.input, p.pointer, p.shortcuts, ports, input_.input_settings(game),
                                           std::move(sampler));
    // No result changes nothing. The drawn editor in the other branch only opens here, so its
    // answer has to reach apply_machine_settings later.
    if (result) apply_machine_settings(*result);
  } else if (ui_) {
    ui_->input_state = config::InputEditor(p.input, p.pointer, ports, input_.input_settings(game), p.shortcuts);
  }
}

void MachineSettings::save_sound_output(bool tv) {
  const MachineDefinition* definition = content_.current().definition;
  if (!definition) return;
  // The machine's own output is passed along so that the writer can tell a real setting from the
  // default. This method only writes the machine's layer; start_machine reads it back when it sets
  // up the audio.
  const config::SoundOutput own = definition->tv_audio ? config::SoundOutput::tv : config::SoundOutput::none;
  const nlohmann::json patch =
      config::write_sound_output(tv ? config::SoundOutput::tv : config::SoundOutput::none, own);
  std::expected<void, ConfigSaveError> saved;
  if (launcher_.config) saved = launcher_.config->save(ConfigTarget{ConfigScope::system, definition->id, {}}, patch);
  if (saved) {
    services_.show_status(format_text(current_ui_text(UiText::sound_output_for_machine),
                                      current_ui_text(tv ? UiText::tv_speaker : UiText::unfiltered)));
  } else {
    services_.show_error(format_text(current_ui_text(UiText::config_not_saved), path_message_text(saved.error().path),
                                     saved.error().message));
  }
}

}  // namespace plena::frontend
