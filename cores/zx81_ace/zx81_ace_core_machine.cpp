#include "cores/zx81_ace/zx81_ace_core_machine.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "devices/typing_status.hpp"
#include "sdk/key_rows.hpp"

namespace plena::cores::zx81_ace {

namespace {

template <class Model>
void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates) {
  static_cast<ModelSession<Model>*>(user)->trace_output.emit(*registers, tstates);
}

}  // namespace

void log_warning(const sdk::HostLink& host, const std::string& text) {
  plena_log_request request{PLENA_LOG_WARN, text.c_str(), text.size()};
  host.send(PLENA_HOST_LOG, &request);
}

template <class Model>
ModelSession<Model>::ModelSession(Config&& moved, sdk::HostLink link, std::span<const std::uint8_t> rom)
    : host(link),
      config(std::move(moved)),
      machine(std::make_unique<Machine>(config)),
      input(config.input_map),
      port_buttons(config.input_map.joysticks.size(), 0),
      keyboard_layout(config.keyboard_layout) {
  machine->rom.fill(0xFF);
  std::copy_n(rom.begin(), std::min(rom.size(), machine->rom.size()), machine->rom.begin());
  machine->reset();
  set_tape_flag("fast_load", config.fast_load);
  set_tape_flag("tape_auto_play", config.auto_play);
  set_tape_flag("tape_sound", config.tape_sound);
  apply_input();
}

template <class Model>
void ModelSession<Model>::idle_typist() {
  typist.stop();
  typing_keys = {};
}

template <class Model>
sdk::Result<void> ModelSession<Model>::reset(std::uint32_t kind) {
  if (kind == PLENA_RESET_POWER_CYCLE) {
    machine->reset();
  } else {
    machine->cpu.reset();
    // The key wait seen before the reset says nothing of the restarted ROM.
    machine->key_wait = machine->key_wait_last = false;
    if constexpr (!Model::ace) {
      machine->nmi_generator = false;
      machine->nmi_hsync = 0;
      machine->nmi_wait = 0;
    }
  }
  start_up.restart();
  idle_typist();
  apply_input();
  return {};
}

template <class Model>
sdk::Result<void> ModelSession<Model>::type_text(std::string_view text) {
  KeySequence sequence = text_to_keys(text, *keyboard_layout);
  if (sequence.keys.empty()) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::nothing_typable, Model::display_name)});
  }
  if (sequence.skipped > 0) {
    log_warning(host, fmt::format(msg::characters_skipped, sequence.skipped, Model::display_name));
  }
  // The ROM's key variables pace the keys; the frame counts only keep a repeated key apart
  // from one held.
  std::vector<KeyPress> keys = std::move(sequence.keys);
  for (KeyPress& key : keys) key.wait = 1;
  // Keys pressed before the ROM first waits for one are never read: a text given while the
  // machine starts waits for that moment, as boot keys do (and takes their place).
  if (start_up.starting) StartUpTyping::settle(keys);
  start_up.start_text(typist, std::move(keys), start_up.starting);
  // The keys held so far belong to the job this one replaces.
  typing_keys = {};
  apply_input();
  return {};
}

template <class Model>
std::string ModelSession<Model>::typing_status() const {
  return write_typing_status(text_status(start_up, typist, keyboard_layout, machine->tape.playing)).dump();
}

template <class Model>
void ModelSession<Model>::typing_stop() {
  start_up.stop_text(typist);
  typing_keys = {};
  apply_input();
}

template <class Model>
void ModelSession<Model>::feed_typist() {
  // A program reading the key variable matters only while typed keys wait for it.
  machine->watch_last_key(!typist.idle());
  if (typist.idle()) {
    if (!typing_keys.key1.empty() || !typing_keys.key2.empty()) {
      typing_keys = {};
      apply_input();
    }
    return;
  }
  // A waiting text has only the start to wait for. Then whoever reads the keyboard paces
  // each key: the ROM's own key variables, or a program's reads of the keys.
  KeyboardFacts facts = machine->keyboard_facts();
  // The typist's own keys held during the frame just run, apart from a host's or a joystick's.
  const std::array<std::string_view, 2> held{typing_keys.key1, typing_keys.key2};
  sdk::key_names_to_rows(held, *keyboard_layout, facts.held);
  typing_keys = typist.next_frame(start_up.ready(machine->key_wait_last, machine->key_wait_last), facts);
  apply_input();
}

template <class Model>
bool ModelSession<Model>::run_frame() {
  start_up.watch(machine->key_wait_last, start_up_limit);
  feed_typist();
  machine->run_frame();
  start_up.count_frame();
  if (machine->tape_created) {
    // The tape SAVE made is named as a blank one of the format the machine records.
    machine->tape_created = false;
    const std::string_view extension = Model::ace ? "tap" : "p81";
    auto name = sdk::request_medium_name(host, PLENA_MEDIA_TAPE, extension);
    tape_file = media::MediaFile{name.value_or(std::string()), std::string(extension), {}, 0};
  }
  const bool loading =
      machine->fast_load && (machine->tape.playing || (!typist.idle() && start_up.origin == TypingOrigin::boot_keys));
  return fast_loading.update(host, loading);
}

template <class Model>
void ModelSession<Model>::run_ticks(std::uint64_t ticks) {
  machine->run_ticks(ticks);
}

template <class Model>
plena_video_frame ModelSession<Model>::video() const {
  const Machine& m = *machine;
  return plena_video_frame{m.picture().data(),
                           m.width,
                           m.height,
                           m.width * 4,
                           PLENA_PIXEL_XRGB8888,
                           m.width * config.aspect_ratio / m.height};
}

template <class Model>
plena_audio_buffer ModelSession<Model>::audio() const {
  const std::span<const std::int16_t> samples = machine->samples();
  return plena_audio_buffer{samples.data(), static_cast<std::uint32_t>(samples.size()), 1, Machine::sample_rate};
}

template <class Model>
void ModelSession<Model>::set_trace(plena_trace_fn fn, void* user) {
  trace_output.fn = fn;
  trace_output.user = user;
  machine->cpu.trace_hook = fn != nullptr ? &trace_hook<Model> : nullptr;
  machine->cpu.trace_user = fn != nullptr ? this : nullptr;
}

template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace
