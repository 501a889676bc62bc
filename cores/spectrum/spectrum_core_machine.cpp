#include "cores/spectrum/spectrum_core_machine.hpp"

#include <array>

#include <fmt/format.h>

#include "cores/spectrum/spectrum_messages.hpp"
#include "sdk/cpu_reports.hpp"
#include "sdk/key_rows.hpp"
#include "sdk/messages.hpp"

namespace plena::cores::spectrum {

namespace {

void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates) {
  auto& owner = *static_cast<SpectrumCoreMachine*>(user);
  owner.trace_output.emit(*registers, tstates + owner.machine.frame_start);
}

}  // namespace

SpectrumCoreMachine::SpectrumCoreMachine(SpectrumConfig&& config, sdk::HostLink link)
    : host(link),
      machine(config),
      pixel_aspect(config.pixel_aspect),
      cartridge_extensions(std::move(config.cartridge_extensions)),
      snapshot_extensions(std::move(config.snapshot_extensions)),
      tape_extensions(std::move(config.tape_extensions)),
      disk_extensions(std::move(config.disk_extensions)),
      unknown_extensions(std::move(config.unknown_extensions)),
      tape_boot_keys(std::move(config.tape_boot_keys)),
      disk_boot_keys(std::move(config.disk_boot_keys)),
      disk_fast_load(config.disk_fast_load),
      disk_boot_trdos(config.disk_boot_trdos),
      input(std::move(config.input)),
      port_buttons(input.port_devices.size(), 0),
      port_positions(input.port_devices.size(), {-1, -1}),
      keyboard(config.keyboard),
      basic_dialect(config.basic_dialect) {}

void SpectrumCoreMachine::release_keys() {
  cancel_typing();
  // The BASIC job ends with the typing: a later status reports the text job again.
  basic_job = false;
  apply_input();
}

void SpectrumCoreMachine::switch_on() {
  machine.power_on();
  start_up.restart();
  trdos_start = false;
}

void SpectrumCoreMachine::reset(std::uint32_t kind) {
  if (kind == PLENA_RESET_POWER_CYCLE) {
    machine.power_on();
  } else {
    machine.reset();
  }
  start_up.restart();
  trdos_start = false;
  release_keys();
}

plena::KeyboardFacts SpectrumCoreMachine::keyboard_facts(const SpectrumTyperInput& input) const {
  plena::KeyboardFacts facts;
  // A program in RAM waiting on FLAGS waits for the keys the ROM's frame interrupt takes, by
  // the same handshake as the editor.
  facts.rom_waits = input.key_awaited || machine.ula.interrupt_key_wait_last;
  facts.forgot = input.key_forgotten;
  // A tape playing feeds a loader, the ROM's or one in RAM reading the port for its edges,
  // and the ROM's loader waits for its tape even with none playing: a key pressed then
  // breaks the load or is lost, and the program loaded reads the keys after it. A disk
  // controller at a command works for the DOS, which reads no keys between its commands.
  facts.busy = machine.tape.playing || machine.ula.tape_loader_read_last || disk_controller_busy();
  // A program waiting on the interrupt reads LAST_K as the handshake's last step, not as a
  // look at the keyboard of its own.
  if (!machine.ula.interrupt_key_wait_last)
    facts.program_read = plena::whole_rows(machine.ula.program_rows_last, 8, 0x1F);
  if (keyboard == nullptr) return facts;
  // The typist's own keys, apart from a host's or a joystick's on the same matrix.
  sdk::key_names_to_rows(held_keys, *keyboard, facts.held);
  // The loader waiting for a tape that does not play tests SPACE for BREAK on every edge it
  // looks for: a space of the text is read there as a person's is, and breaks the wait.
  // Any other key waits for the load, as for a machine at work.
  if (machine.ula.tape_loader_read_last && !machine.tape.playing && !disk_controller_busy()) {
    plena::KeyBits space{};
    constexpr std::array<std::string_view, 1> space_name = {"space"};
    sdk::key_names_to_rows(space_name, *keyboard, space);
    const plena::KeyCombo step = typist.keys_at_step();
    const std::array<std::string_view, 2> step_names = {step.key1, step.key2};
    plena::KeyBits wanted{};
    sdk::key_names_to_rows(step_names, *keyboard, wanted);
    if (wanted == space) {
      facts.busy = false;
      for (std::size_t row = 0; row < space.size(); ++row)
        facts.program_read[row] = static_cast<std::uint8_t>(facts.program_read[row] | space[row]);
    }
  }
  return facts;
}

bool SpectrumCoreMachine::disk_controller_busy() const {
  if (machine.fdc) {
    const auto& status = machine.fdc->fdc.main_status;
    return status.has(devices::Upd765::MainStatus::cb) || (status.bits & 0x0F) != 0;
  }
  if (machine.beta) return (machine.beta->controller.status() & std::to_underlying(devices::Wd17xx::Status::busy)) != 0;
  return false;
}

bool SpectrumCoreMachine::disk_busy() const {
  const std::uint64_t now = machine.frame_start + machine.cpu.tstates;
  const std::uint64_t recent = 25ull * machine.frame_length();
  if (machine.fdc) {
    const devices::Upd765Interface& disk = *machine.fdc;
    const bool motor = disk.drive_a.motor_on || (disk.drive_b && disk.drive_b->motor_on);
    return motor && disk.accessed && disk.last_access_at + recent > now;
  }
  if (machine.beta) {
    const Beta128& beta = *machine.beta;
    const bool motor = beta.drive_a.motor_on || beta.drive_b.motor_on;
    return motor && beta.last_access && *beta.last_access + recent > now;
  }
  return false;
}

bool SpectrumCoreMachine::fast_state() const {
  if (machine.fast_load && machine.tape.playing) {
    return true;
  }
  if (disk_fast_load && disk_busy()) {
    return true;
  }
  if (!typist.idle() && start_up.origin == TypingOrigin::boot_keys) {
    return boot_from_disk ? disk_fast_load : machine.fast_load;
  }
  if (basic_typer.active()) {
    return basic_fast;
  }
  return false;
}

void SpectrumCoreMachine::run_frame() {
  if (pending_program) {
    follow_pending_program();
  }
  // The watch costs its reads a compare, so it stands only while typed keys wait.
  machine.watch_last_key(!basic_typer.active() && !typist.idle());
  if (basic_typer.active()) {
    const KeyCombo keys = basic_typer.step(typer_input());
    held_keys = {keys.key1, keys.key2};
    apply_input();
  } else if (!typist.idle()) {
    // A text and the boot keys alike go as whoever reads the keyboard asks for them.
    const SpectrumTyperInput typed = typer_input();
    const KeyCombo keys = text_typer.step(typed, typist, keyboard_facts(typed));
    held_keys = {keys.key1, keys.key2};
    apply_input();
  } else if (!held_keys[0].empty() || !held_keys[1].empty()) {
    held_keys = {};
    apply_input();
  }
  const std::uint64_t frame = machine.frame;
  while (machine.frame == frame) {
    machine.step(machine.frame_length());
  }
  if (machine.tape_created) {
    machine.tape_created = false;
    tape_file = media::MediaFile{sdk::request_medium_name(host, PLENA_MEDIA_TAPE, "tap").value_or(""), "tap", {}, 0};
  }
  trdos_start = false;
  // A machine reading its disk (TR-DOS searching for "boot") is still starting.
  if (start_up.starting) {
    start_up.count_frame(!disk_controller_busy());
    start_up.watch(keys_awaited(), start_up_limit);
  }
  fast_report.update(host, fast_state());
}

void SpectrumCoreMachine::run_ticks(std::uint64_t ticks) {
  const std::uint64_t target = machine.frame_start + machine.cpu.tstates + ticks;
  while (machine.frame_start + machine.cpu.tstates < target) {
    machine.step(target - machine.frame_start);
  }
}

plena_video_frame SpectrumCoreMachine::video() const {
  const Ula& ula = machine.ula;
  return plena_video_frame{ula.pixels.data(),    ula.width,
                           ula.height,           ula.width * 4,
                           PLENA_PIXEL_XRGB8888, ula.width * pixel_aspect / ula.height};
}

plena_audio_buffer SpectrumCoreMachine::audio() const {
  const std::span<const std::int16_t> samples = machine.samples();
  const std::uint32_t channels = machine.ay && machine.ay->stereo() != 0 ? 2 : 1;
  return plena_audio_buffer{samples.data(), static_cast<std::uint32_t>(samples.size() / channels), channels,
                            machine.sample_rate};
}

sdk::Result<plena_memory_view> SpectrumCoreMachine::memory(std::uint32_t kind) {
  if (kind == PLENA_MEMORY_SYSTEM_RAM) {
    const std::span<std::uint8_t> ram = machine.ram();
    return plena_memory_view{ram.data(), ram.size()};
  }
  if (kind == PLENA_MEMORY_VIDEO) {
    return plena_memory_view{machine.memory.data() + machine.screen_offset, 6912};
  }
  return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::no_save_memory)});
}

void SpectrumCoreMachine::trace(plena_trace_fn fn, void* user) {
  trace_output.fn = fn;
  trace_output.user = user;
  machine.cpu.trace_hook = fn != nullptr ? &trace_hook : nullptr;
  machine.cpu.trace_user = fn != nullptr ? this : nullptr;
}

std::string SpectrumCoreMachine::registers() const {
  return sdk::registers_document(machine.cpu, machine.frame, machine.cpu.tstates);
}

sdk::Result<std::uint8_t> SpectrumCoreMachine::peek(std::uint32_t address) const {
  if (address > 0xFFFF) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(sdk::msg::peek_beyond)});
  }
  return machine.peek(static_cast<std::uint16_t>(address));
}

sdk::Result<void> SpectrumCoreMachine::poke(std::uint32_t address, std::uint8_t value) {
  if (address > 0xFFFF || !machine.page_writable[address >> 14]) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(sdk::msg::poke_not_ram)});
  }
  machine.memory[machine.page_offset[address >> 14] + (address & 0x3FFF)] = value;
  return {};
}

void SpectrumCoreMachine::install_mikroplus_rom(RomSpan image) {
  if (machine.has_mikroplus) {
    for (std::uint32_t bank = 0; bank < machine.rom_banks; ++bank) {
      const std::span<std::uint8_t> page = machine.rom_bank(bank);
      std::fill(page.begin(), page.end(), 0xFF);
      std::copy_n(image.data, std::min<std::size_t>(image.size, page.size()), page.begin());
    }
    machine.mikroplus_bits = 0;
    machine.mikroplus_active = true;
  }
  apply_input();
}

}  // namespace plena::cores::spectrum
