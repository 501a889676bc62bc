#include "frontend/machine_input.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "config/host_keyboard_layout.hpp"
#include "defs/ui_language.hpp"
#include "devices/typed_text.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/host_input.hpp"
#include "frontend/loop_rules.hpp"

namespace plena::frontend {

namespace {

constexpr std::size_t max_joystick_ports = 4;
constexpr std::uint8_t device_kind_lightgun = 4;
constexpr std::uint32_t input_kind_keyboard = 2;

constexpr std::array<UiText, config::focus_key_count> focus_key_texts = {
    UiText::keys_scroll_lock, UiText::keys_print_screen, UiText::keys_menu, UiText::keys_pause, UiText::keys_end};

std::string focus_key_name(config::FocusKey key) {
  const auto index = static_cast<std::size_t>(key);
  return std::string(current_ui_text(focus_key_texts[index < focus_key_texts.size() ? index : 0]));
}

// ImGui's capture wishes, read in the drawn interface's own context.
struct CaptureWishes {
  bool mouse = false;
  bool keyboard = false;
};

std::string utf8_text(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// Shift, Ctrl, Alt and GUI on either side, which go to the machine with the key they modify.
bool modifier_scancode(std::uint16_t scancode) {
  return scancode >= first_modifier_scancode && scancode < first_modifier_scancode + 8;
}

// The machine keys of one entry of a layout's character or editing key table.
config::MachineKeySet layout_entry_keys(const KeyboardLayout& layout, const LayoutCharacter& entry) {
  config::MachineKeySet keys{};
  for (const std::string_view name : {entry.first_key, entry.second_key}) {
    if (const auto index = find_key_index(layout, name)) config::set_machine_key(keys, *index);
  }
  return keys;
}

// The character (or the control character of an editing key) whose keys on the machine are
// exactly `keys`, as the machine's typing would press it; none when no entry is.
std::optional<char32_t> typed_form(const KeyboardLayout& layout, const config::MachineKeySet& keys) {
  if (keys == config::MachineKeySet{}) return std::nullopt;
  for (const auto table : {layout.characters, layout.editing_keys}) {
    for (const LayoutCharacter& entry : table) {
      if (layout_entry_keys(layout, entry) != keys) continue;
      // The typing presses a character by the first entry the table has for it.
      const LayoutCharacter* typed = find_layout_character(layout, entry.code_point);
      if (typed == nullptr) typed = find_editing_key(layout, entry.code_point);
      if (typed != nullptr && layout_entry_keys(layout, *typed) == keys) return entry.code_point;
    }
  }
  return std::nullopt;
}

CaptureWishes capture_wishes(const ImGuiUi& ui) {
  if (!ui.ready()) return {};
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ui.context());
  const ImGuiIO& io = ImGui::GetIO();
  const CaptureWishes wishes{io.WantCaptureMouse, io.WantCaptureKeyboard};
  ImGui::SetCurrentContext(previous);
  return wishes;
}

}  // namespace

bool ui_wants_mouse(const ImGuiUi* ui) { return ui && capture_wishes(*ui).mouse; }
bool ui_wants_keyboard(const ImGuiUi* ui) { return ui && capture_wishes(*ui).keyboard; }

bool ui_takes_event(ImGuiUi* ui, const SDL_Event& event) {
  if (!ui || !ui->ready()) return false;
  ui->process_event(event);
  const CaptureWishes wishes = capture_wishes(*ui);
  switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL: return wishes.mouse;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
    case SDL_EVENT_TEXT_INPUT: return wishes.keyboard;
    default: return false;
  }
}

MachineInput::MachineInput(const config::UiPreferences& preferences, Logger& logger, WindowServices& services)
    : preferences_(preferences), logger_(logger), services_(services) {}

void MachineInput::forget_machine(SDL_Window* window) {
  capture_mouse(false, window);
  forget_ports();
  forget_typing_queue();
  queued_keys_.clear();
  held_back_.clear();
  machine_types_text_ = false;
}

void MachineInput::forget_typing_queue() { typing_queue_.clear(); }

void MachineInput::forget_ports() {
  keyboard_port_.reset();
  host_keyboard_map_.reset();
  router_.set_keyboard_focus(false);
  keyboard_layout_ = nullptr;
  joystick_ports_.clear();
}

void MachineInput::take_definition(const nlohmann::json& document) {
  auto section = parse_input_section(document);
  input_section_ = section ? std::move(*section) : InputSection{};
  joystick_table_ = find_joystick_table(input_section_.joystick_table);
  port_device_ids_ = input_section_.port_devices;
  for (auto& ids : port_device_ids_) {
    if (!ids.empty()) ids.emplace_back("none");
  }
  joystick_device_ids_ = input_section_.joysticks;
  joystick_device_overrides_.assign(joystick_device_ids_.size(), std::nullopt);
}

void MachineInput::take_ports(std::span<const InputDeviceInfo> devices) {
  forget_ports();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const std::uint32_t kind = devices[i].kind;
    if (kind == 0) continue;
    if (kind == input_kind_keyboard) {
      if (!keyboard_port_) keyboard_port_ = static_cast<std::uint32_t>(i);
    } else if (joystick_ports_.size() < max_joystick_ports) {
      joystick_ports_.push_back(static_cast<std::uint32_t>(i));
    }
  }
  router_.reset_ports(joystick_ports_.size());
  router_.set_key_timing(key_timing(input_section_.keyboard));
  if (keyboard_port_) build_keyboard_map();
}

void MachineInput::build_keyboard_map() {
  keyboard_layout_ = find_keyboard_layout(input_section_.keyboard);
  const config::HostKeyboardLayout* host = config::host_keyboard_layout(input_section_.keyboard);
  if (!keyboard_layout_ || !host) {
    logger_.log(LogLevel::warn, fmt::runtime(msg::no_keyboard_map), input_section_.keyboard);
    return;
  }
  host_keyboard_map_.emplace(*keyboard_layout_, *host);
  router_.set_keyboard_focus(input_section_.keyboard_focus);
}

void MachineInput::forget_settings() {
  router_.forget_keyboard();
  router_.forget_joysticks();
  resolved_pad_keys_.reset();
  pad_key_sets_ = config::PadKeyMap{};
  router_.set_ports_swapped(false);
  keyboard_by_character_ = false;
  forget_typing_queue();
}

void MachineInput::take_settings(config::PadKeyMap pad_keys, bool swap_ports, bool by_character) {
  router_.forget_keyboard();
  router_.forget_joysticks();
  resolved_pad_keys_.reset();
  pad_key_sets_ = std::move(pad_keys);
  router_.set_ports_swapped(swap_ports);
  keyboard_by_character_ = by_character;
  if (!by_character) forget_typing_queue();
  if (host_keyboard_map_) {
    host_keyboard_map_->set_mode(keyboard_by_character_ ? config::KeyboardMode::character
                                                        : config::KeyboardMode::position);
  }
  if (keyboard_layout_ && keyboard_port_) {
    auto resolved = resolve_pad_keys(pad_key_sets_, *keyboard_layout_);
    if (!resolved.empty()) resolved_pad_keys_ = std::move(resolved);
  }
}

void MachineInput::set_keyboard_by_character(bool on) {
  if (!host_keyboard_map_) return;
  keyboard_by_character_ = on;
  if (!on) forget_typing_queue();
  host_keyboard_map_->set_mode(on ? config::KeyboardMode::character : config::KeyboardMode::position);
}

bool MachineInput::mouse_can_be_captured() const {
  const std::optional<std::uint32_t> port = mouse_port();
  const std::vector<std::uint8_t> kinds = port_device_kinds();
  return port && *port < kinds.size() && mouse_capturable(kinds[*port]);
}

void MachineInput::capture_mouse(bool on, SDL_Window* window) {
  if (on == router_.mouse_captured()) return;
  if (!window) {
    router_.set_mouse_captured(false);
    return;
  }
  if (on && !mouse_can_be_captured()) return;
  if (!SDL_SetWindowRelativeMouseMode(window, on)) {
    logger_.log(LogLevel::warn, fmt::runtime(msg::mouse_capture_failed), on ? "capturar" : "soltar", SDL_GetError());
    return;
  }
  router_.set_mouse_captured(on);
  services_.show_status(std::string(current_ui_text(on ? UiText::input_mouse_captured : UiText::input_mouse_released)));
}

void MachineInput::handle_event(const SDL_Event& event, SDL_Window* window) {
  switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION: router_.add_mouse_motion(event.motion.xrel, event.motion.yrel); break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
      if (event.button.button == SDL_BUTTON_MIDDLE && mouse_can_be_captured()) {
        capture_mouse(!router_.mouse_captured(), window);
      }
      break;
    case SDL_EVENT_GAMEPAD_ADDED:
      if (const auto name = router_.add_gamepad(event.gdevice.which)) {
        services_.show_status(format_text(current_ui_text(UiText::gamepad_connected), *name));
      }
      break;
    case SDL_EVENT_GAMEPAD_REMOVED: router_.remove_gamepad(event.gdevice.which); break;
    case SDL_EVENT_WINDOW_FOCUS_LOST: capture_mouse(false, window); break;
    default: break;
  }
}

std::optional<std::string> MachineInput::queued_text(const SDL_KeyboardEvent& key) const {
  // Control with a key is the machine's own control key, pressed where it is.
  if (!keyboard_layout_ || control_combination(key.mod)) return std::nullopt;
  // With Shift, a key the machine's keyboard has by position (Space, Enter) is that key with
  // the machine's shift, as the keyboard reads it: BREAK on the Spectrum and the Ace, the
  // ZX81's FUNCTION.
  if ((key.mod & SDL_KMOD_SHIFT) != 0 && host_keyboard_map_) {
    const auto rows = host_keyboard_map_->rows();
    const auto row =
        std::ranges::find(rows, static_cast<std::uint16_t>(key.scancode), &config::HostKeyboardMap::Row::scancode);
    if (row != rows.end() && !row->by_character && !row->shift_key) return std::nullopt;
  }
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  const char32_t character = enter ? U'\n' : typed_character(key.scancode, key.mod);
  // A key without a character (the cursor keys, DELETE, BREAK) or one the machine's typing
  // lacks is pressed on the machine's keyboard. The typing takes what it types from a text
  // (the Spectrum's extended mode symbols too).
  if (character == 0 || !typed_by_machine(*keyboard_layout_, character)) return std::nullopt;
  return utf8_text(character);
}

std::optional<std::string> MachineInput::queued_editing_key(const SDL_KeyboardEvent& key) const {
  // With a modifier the key is another one (SHIFT with a cursor key moves the CPC's copy
  // cursor), pressed where it is.
  if (!keyboard_layout_ || (key.mod & (SDL_KMOD_SHIFT | SDL_KMOD_CTRL | SDL_KMOD_ALT | SDL_KMOD_GUI)) != 0) {
    return std::nullopt;
  }
  char32_t code = 0;
  switch (key.scancode) {
    case SDL_SCANCODE_BACKSPACE: code = typed_delete; break;
    case SDL_SCANCODE_RIGHT: code = typed_cursor_right; break;
    case SDL_SCANCODE_LEFT: code = typed_cursor_left; break;
    case SDL_SCANCODE_UP: code = typed_cursor_up; break;
    case SDL_SCANCODE_DOWN: code = typed_cursor_down; break;
    default: return std::nullopt;
  }
  if (find_editing_key(*keyboard_layout_, code) == nullptr) return std::nullopt;
  return utf8_text(code);
}

void MachineInput::key_down(const SDL_KeyboardEvent& key) {
  if (!host_keyboard_map_) return;
  const auto scancode = static_cast<std::uint16_t>(key.scancode);
  if (keyboard_by_character_) {
    // Esc is a key of some machines (the CPC's break): it reaches them while nothing waits.
    if (key.scancode == SDL_SCANCODE_ESCAPE && !typing_queue_.empty()) {
      typing_queue_.clear();
      queued_keys_.push_back(QueuedKey{scancode, std::nullopt});
      const bool sent = services_.post(commands::TypingStop{});
      services_.show_status(current_ui_string(sent ? UiText::typing_stopped : UiText::not_sent));
      return;
    }
    // An editing key (DELETE, the cursor keys) takes its turn in the queue as a character
    // does, and the machine's typing presses it with its own handshake: pressed at once it
    // would meet the last characters' keys, or the machine's wait after them, whenever the
    // host's pace has the queue just emptied. Held, it repeats at the host's pace.
    const DirectKey pressed{scancode, held_modifier_keys(key.mod), typed_character(key.scancode, key.mod),
                            control_combination(key.mod)};
    if (std::optional<std::string> text = queued_text(key)) {
      typing_queue_.add(std::move(*text), pressed);
      queued_keys_.push_back(QueuedKey{scancode, std::nullopt});
      return;
    }
    if (std::optional<std::string> text = queued_editing_key(key)) {
      typing_queue_.add(*text, pressed);
      queued_keys_.push_back(QueuedKey{scancode, TypingQueue::Entry(std::move(*text))});
      return;
    }
    // Any other key is for the machine's keyboard itself; the modifier keys go with the key
    // they modify. One that presses the very keys of a character or an editing key is typed
    // by the machine's typing as that one is, waiting or not: the machine then holds it
    // for one press in its own time, while a press held through the host's passes lasts
    // as long as a busy host is late and the machine repeats it. The others, while typed
    // characters wait, take their turn behind them, since the machine's typing keeps the
    // host's keys off its keyboard and a key pressed meanwhile would be lost.
    if (!modifier_scancode(scancode)) {
      std::optional<TypingQueue::Entry> entry;
      if (auto text = direct_key_text(pressed)) {
        typing_queue_.add(*text, pressed);
        entry = std::move(*text);
      } else if (!typing_queue_.empty()) {
        typing_queue_.add(pressed);
        entry = pressed;
      }
      if (entry) {
        queued_keys_.push_back(QueuedKey{scancode, std::move(*entry)});
        return;
      }
    }
  }
  const DirectKey direct{scancode, held_modifier_keys(key.mod), typed_character(key.scancode, key.mod),
                         control_combination(key.mod)};
  // The machine's typing of a text keeps the host's keys off its keyboard: a key pressed
  // meanwhile (by position, or one with no character and nothing queued before it) is pressed
  // once the text has ended, after those held back before it.
  if (!modifier_scancode(scancode) && (machine_types_text_ || !held_back_.empty())) {
    held_back_.push_back(HeldBackKey{direct, key.timestamp, 0});
    return;
  }
  press_for_machine(direct, key.timestamp);
}

void MachineInput::press_for_machine(const DirectKey& key, std::uint64_t at_ns) {
  // Position mode reads the keyboard state in the input pass; character mode remembers
  // what the key typed. Either way the press is kept for the machine until it has had a
  // frame, since the state alone misses a key that is up again before the next pass.
  if (keyboard_by_character_) host_keyboard_map_->key_event(key.scancode, key.character, key.control);
  if (keyboard_port_) router_.key_pressed(key.scancode, key.modifiers, at_ns);
}

void MachineInput::release_held_back(bool text_running) {
  machine_types_text_ = text_running;
  if (text_running || !host_keyboard_map_) return;
  // A key let go during the text is pressed for as long as the person held it; one still
  // down is held from now on, as long as the person holds it.
  for (const HeldBackKey& held : held_back_) {
    press_for_machine(held.key, held.released_ns != 0 ? held.pressed_ns : 0);
    if (held.released_ns != 0 && !router_.key_released(held.key.scancode, held.released_ns))
      host_keyboard_map_->key_released(held.key.scancode);
  }
  held_back_.clear();
}

void MachineInput::key_repeated(const SDL_KeyboardEvent& key) {
  if (!host_keyboard_map_ || !keyboard_by_character_ || typing_queue_.waiting() != 0) return;
  const auto queued = std::ranges::find(queued_keys_, static_cast<std::uint16_t>(key.scancode), &QueuedKey::scancode);
  if (queued == queued_keys_.end() || !queued->repeat) return;
  std::visit([this](const auto& entry) { typing_queue_.add(entry); }, *queued->repeat);
}

void MachineInput::key_up(std::uint16_t scancode, std::uint64_t at_ns) {
  const auto held_back = std::ranges::find_if(
      held_back_, [&](const HeldBackKey& held) { return held.key.scancode == scancode && held.released_ns == 0; });
  if (held_back != held_back_.end()) {
    held_back->released_ns = at_ns != 0 ? at_ns : SDL_GetTicksNS();
    // Known only by its release, the press lasts the least a tap lasts.
    if (held_back->pressed_ns == 0) held_back->pressed_ns = held_back->released_ns;
    return;
  }
  if (const auto queued = std::ranges::find(queued_keys_, scancode, &QueuedKey::scancode);
      queued != queued_keys_.end()) {
    queued_keys_.erase(queued);
    return;
  }
  if (host_keyboard_map_ && !router_.key_released(scancode, at_ns)) host_keyboard_map_->key_released(scancode);
}

std::optional<std::string> MachineInput::direct_key_text(const DirectKey& key) const {
  if (!host_keyboard_map_ || !keyboard_layout_) return std::nullopt;
  // The keys the map would press for it, worked out on a copy so that nothing is held.
  config::HostKeyboardMap map = *host_keyboard_map_;
  map.key_event(key.scancode, key.character, key.control);
  std::array<bool, keyboard_state_limit> host{};
  if (key.scancode < host.size()) host[key.scancode] = true;
  for (unsigned bit = 0; bit < 8; ++bit) {
    if ((key.modifiers >> bit & 1) != 0) host[first_modifier_scancode + bit] = true;
  }
  const std::optional<char32_t> code = typed_form(*keyboard_layout_, map.machine_keys(host));
  if (!code) return std::nullopt;
  return utf8_text(*code);
}

void MachineInput::press_direct_key(const DirectKey& key) {
  if (!host_keyboard_map_ || !keyboard_port_) return;
  // Pressed and let go at once: the machine holds a tap for as long as its ROM needs to
  // read it as one press, with every key up after it.
  host_keyboard_map_->key_event(key.scancode, key.character, key.control);
  router_.key_pressed(key.scancode, key.modifiers);
  router_.key_released(key.scancode);
}

void MachineInput::update(ImGuiUi* ui, SDL_Window* window, bool window_active, const PictureLayout& picture,
                          EmulationSession* session) {
  const std::span<const config::GamepadSample> pads = router_.sample_gamepads();
  const bool capturing = ui && ui->input_state.open && ui->input_state.capturing;
  int count = 0;
  const bool* state = SDL_GetKeyboardState(&count);
  const std::span<const bool> keyboard = state != nullptr && count > 0
                                             ? std::span<const bool>(state, static_cast<std::size_t>(count))
                                             : std::span<const bool>();
  const TypingOutcome outcome = session ? session->typing_snapshot().outcome : TypingOutcome::none;
  release_held_back(outcome == TypingOutcome::running);
  // A key whose press went to the typing queue is the queue's while it is held, and one
  // held back behind the machine's text waits for it.
  std::span<const bool> machine_keyboard = keyboard;
  if ((!queued_keys_.empty() || !held_back_.empty()) && !keyboard.empty()) {
    const std::size_t size = std::min(keyboard.size(), keyboard_state_limit);
    std::copy_n(keyboard.begin(), size, queued_keys_state_.begin());
    for (const QueuedKey& queued : queued_keys_) {
      if (queued.scancode < size) queued_keys_state_[queued.scancode] = false;
    }
    for (const HeldBackKey& held : held_back_) {
      if (held.key.scancode < size) queued_keys_state_[held.key.scancode] = false;
    }
    machine_keyboard = std::span<const bool>(queued_keys_state_.data(), size);
  }
  const bool ui_keyboard = ui_wants_keyboard(ui);
  const bool ui_mouse = ui_wants_mouse(ui);
  if (capturing && ui) ui->input_state.capture_key(keyboard, pads);

  // Release check: the device went, the window went to the background, or the drawn
  // interface took the keyboard or the mouse.
  if (router_.mouse_captured()) {
    if (!mouse_can_be_captured() || !window_active || ui_keyboard || ui_mouse) capture_mouse(false, window);
  }

  const std::vector<std::uint8_t> kinds = port_device_kinds();
  InputPassSources sources;
  sources.keyboard_port = keyboard_port_;
  sources.joystick_ports = joystick_ports_;
  sources.port_kinds = kinds;
  sources.mouse_port = mouse_port();
  sources.capturing = capturing;
  sources.keyboard = ui_keyboard ? std::span<const bool>() : machine_keyboard;
  sources.keyboard_map = host_keyboard_map_ ? &*host_keyboard_map_ : nullptr;
  sources.resolved_pad_keys = resolved_pad_keys_ ? &*resolved_pad_keys_ : nullptr;
  sources.pad_keys = &pad_key_sets_;
  sources.mappings = &preferences_.input;
  sources.bindings = &preferences_.shortcuts;
  sources.pointer = &preferences_.pointer;
  sources.picture = picture;
  float x = 0;
  float y = 0;
  sources.mouse.buttons = SDL_GetMouseState(&x, &y);
  if (!router_.mouse_captured() && window && SDL_GetMouseFocus() == window && !ui_mouse)
    sources.mouse.position = std::pair{x, y};
  if (!session) {
    router_.drop_mouse_motion();
    return;
  }
  router_.pass(sources, session->input_block, session->input_mutex,
               host_keyboard_map_ ? &*host_keyboard_map_ : nullptr);
  // A key pressed for the machine's keyboard, by the person or by the queue in its turn, has
  // the keyboard until it is up again: the machine's typing keeps the host's keys off it.
  if (keyboard_by_character_) {
    if (router_.key_taps_waiting()) return;
    const std::lock_guard lock(session->input_mutex);
    if (session->input_block.timed_pending()) return;
  }
  const std::uint64_t jobs_taken = session->typing_jobs_taken();
  const TypingStatus typing = session->typing_snapshot();
  // A character whose key nothing the machine's typing knows has read for a while (a DOS's
  // question, a game's own reads, a loader's BREAK test) is the person's key all the same:
  // it goes as that key, pressed where the machine reads its keyboard, as by position.
  if (typing.outcome == TypingOutcome::running && typing.unheard) {
    if (const std::optional<DirectKey> key = typing_queue_.take_unheard(jobs_taken)) {
      services_.post(commands::TypingStop{});
      press_direct_key(*key);
      return;
    }
  }
  auto entry = typing_queue_.take(jobs_taken, typing.outcome);
  if (!entry) return;
  if (const auto* key = std::get_if<DirectKey>(&*entry)) {
    press_direct_key(*key);
  } else if (!services_.post(commands::TypeText{std::get<std::string>(*entry)})) {
    typing_queue_.give_back(std::move(*entry));
  }
}

void MachineInput::toggle_keyboard() {
  if (!host_keyboard_map_) return;
  router_.set_keyboard_focus(!router_.keyboard_focus());
  router_.forget_keyboard();
  services_.show_status(
      format_text(current_ui_text(router_.keyboard_focus() ? UiText::machine_keyboard_on : UiText::shortcuts_on),
                  focus_key_name(preferences_.shortcuts.focus_key)));
}

bool MachineInput::swap_ports() {
  if (joystick_ports_.size() < 2) return false;
  router_.set_ports_swapped(!router_.ports_swapped());
  router_.forget_joysticks();
  services_.show_status(
      std::string(current_ui_text(router_.ports_swapped() ? UiText::ports_swapped : UiText::ports_unswapped)));
  return true;
}

std::vector<std::uint8_t> MachineInput::port_device_kinds() const {
  std::vector<std::uint8_t> kinds;
  kinds.reserve(joystick_device_ids_.size());
  for (const std::string& id : joystick_device_ids_) {
    std::uint8_t kind = 0;
    if (joystick_table_) {
      for (const JoystickDevice& device : joystick_table_->devices) {
        if (device.id == id) {
          kind = static_cast<std::uint8_t>(device.device);
          break;
        }
      }
    }
    kinds.push_back(kind);
  }
  return kinds;
}

std::optional<std::uint32_t> MachineInput::mouse_port() const {
  const std::vector<std::uint8_t> kinds = port_device_kinds();
  const std::size_t n = std::min(joystick_ports_.size(), kinds.size());
  const std::uint8_t setting = preferences_.pointer.mouse_port;
  if (setting >= 1 && setting <= n) return setting - 1u;
  if (setting == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (kinds[i] != 0) return static_cast<std::uint32_t>(i);
    }
  }
  return std::nullopt;
}

bool MachineInput::light_gun_aimed() const {
  const std::optional<std::uint32_t> port = mouse_port();
  const std::vector<std::uint8_t> kinds = port_device_kinds();
  return port && *port < kinds.size() && kinds[*port] == device_kind_lightgun && !router_.mouse_captured();
}

void MachineInput::hide_cursor(bool hidden) {
  if (hidden) {
    if (!cursor_hidden_) cursor_hidden_ = SDL_HideCursor();
  } else if (cursor_hidden_) {
    cursor_hidden_ = !SDL_ShowCursor();
  }
}

bool MachineInput::has_device_port(std::uint32_t port) const {
  return joystick_table_ && port < joystick_device_ids_.size() && port < joystick_device_overrides_.size();
}

std::optional<std::string> MachineInput::next_device(std::uint32_t port) const {
  if (!has_device_port(port) || port >= port_device_ids_.size()) return std::nullopt;
  const auto& override_id = joystick_device_overrides_[port];
  const std::string& current = override_id ? *override_id : joystick_device_ids_[port];
  return step_in_list(port_device_ids_[port], current, 1);
}

void MachineInput::device_requested(std::uint32_t port, std::string id) {
  if (port < joystick_device_overrides_.size()) joystick_device_overrides_[port] = std::move(id);
}

std::optional<std::string> MachineInput::requested_device(std::uint32_t port) const {
  return port < joystick_device_overrides_.size() ? joystick_device_overrides_[port] : std::nullopt;
}

void MachineInput::forget_device_requests() {
  for (auto& pending : joystick_device_overrides_) pending.reset();
}

void MachineInput::device_option_set(std::string_view option) {
  const auto port = joystick_option_port(option);
  if (!port || *port - 1 >= joystick_device_overrides_.size()) return;
  auto& pending = joystick_device_overrides_[*port - 1];
  if (!pending) return;
  const std::string device = std::move(*pending);
  pending.reset();
  joystick_device_ids_[*port - 1] = device;
  std::string name;
  if (joystick_table_) {
    const JoystickDevice* found = nullptr;
    for (const JoystickDevice& entry : joystick_table_->devices) {
      if (entry.id == device) found = &entry;
    }
    name = found ? std::string(found->label) : std::string(current_ui_text(UiText::no_device));
  }
  services_.show_status(format_text(current_ui_text(UiText::port_device), *port, name));
}

config::InputSettings MachineInput::input_settings(bool game_profile) const {
  config::InputSettings settings;
  settings.layout = keyboard_port_ ? keyboard_layout_ : nullptr;
  settings.pad_keys = pad_key_sets_;
  settings.game_profile = game_profile;
  return settings;
}

void MachineInput::describe(UiModel& model) const {
  if (joystick_table_) {
    for (const std::vector<std::string>& ids : port_device_ids_) {
      std::vector<PortDevice> devices;
      for (const std::string& id : ids) {
        const JoystickDevice* found = nullptr;
        for (const JoystickDevice& entry : joystick_table_->devices) {
          if (entry.id == id) found = &entry;
        }
        devices.push_back(
            PortDevice{id, found ? std::string(found->label) : std::string(current_ui_text(UiText::no_device))});
        if (found && mouse_capturable(static_cast<std::uint8_t>(found->device))) model.pointer_device_offered = true;
      }
      model.port_devices.push_back(std::move(devices));
    }
  }
  model.port_selection = joystick_device_ids_;
  model.port_count = joystick_ports_.size();
  model.ports_swapped = router_.ports_swapped();
  const bool character_keyboard = host_keyboard_map_.has_value();
  model.keyboard_by_character = character_keyboard && keyboard_by_character_;
  model.typing_queued = typing_queue_.size();
  model.can_type = character_keyboard;
  model.machine_keyboard = router_.keyboard_focus();
  if (character_keyboard) {
    if (const config::HostKeyboardLayout* host = config::host_keyboard_layout(input_section_.keyboard)) {
      for (auto& [pc, machine] : config::build_key_legend(*host))
        model.key_legends.push_back({std::move(pc), std::move(machine)});
    }
  }
}

void MachineInput::request_device(std::string option, nlohmann::json value) {
  const std::optional<std::uint32_t> port = joystick_option_port(option);
  const bool device = value.is_string();
  std::string id = device ? value.get<std::string>() : std::string();
  const bool posted = services_.post(commands::SetOption{std::move(option), std::move(value)});
  if (port && posted && device) device_requested(*port - 1, std::move(id));
}

}  // namespace plena::frontend
