/*
 * Connects the host to the machine: it restarts it, swaps cartridges, advances it one frame at a
 * time and hands out picture, sound, registers and memory. A frame first settles the keys being
 * typed, then runs the machine, then acts on what happened, such as a request for a tape. Resets
 * and cartridge changes end alike: the machine restarts, `machine_started` follows, and typing is
 * cancelled last.
 */
#include "cores/msx/msx_core_machine.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cores/msx/msx_messages.hpp"

namespace plena::cores::msx {

namespace {

// `user` must be the object that `trace` registered, since the cast has no check.
void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates) {
  static_cast<MsxCoreMachine*>(user)->trace_output.emit(*registers, tstates);
}

}  // namespace

// `definition` is moved from at once, so everything after it reads `config`.
MsxCoreMachine::MsxCoreMachine(MsxConfig definition, sdk::HostLink link)
    : host(link),
      config(std::move(definition)),
      machine(std::make_unique<MsxMachine>(config)),
      keyboard(config.keyboard),
      port_states(config.input.joysticks.size(), 0) {
  tape_fast_load = config.tape_fast_load;
  disk_fast_load = config.disk_fast_load;
  // A TMS9929A draws 313 lines a frame (50 Hz); the other chips 262 (60 Hz).
  typist.set_frames_per_second(config.tms.pal != 0 ? 50 : 60);
  apply_input();
}

sdk::Result<void> MsxCoreMachine::reset(std::uint32_t kind) {
  if (kind == PLENA_RESET_POWER_CYCLE) {
    machine->power_on();
  } else {
    machine->reset();
  }
  machine_started();
  cancel_typing();
  return {};
}

sdk::Result<void> MsxCoreMachine::insert_cartridge(std::size_t slot, const sdk::ContentView& content) {
  // The range test must come first, because it guards the index into a two-element array.
  if (slot > 1 || config.cartridge_slots[slot].present == 0) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::no_such_slot, content.name)});
  }
  std::vector<std::uint8_t> image(content.bytes.begin(), content.bytes.end());
  // Identification has to precede the load, which takes the image away by move.
  const media::MsxRomIdentity identity = media::identify_msx_rom(image);
  auto loaded = machine->load_cartridge(slot, std::move(image), identity);
  if (!loaded) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format("{}: {}", content.name, loaded.error())});
  }
  const CartridgeSlot& inserted = machine->cartridges[slot];
  sdk::send_log(host, PLENA_LOG_INFO,
                fmt::format(msg::cartridge_inserted, content.name, mapper_name(inserted.kind),
                            identity.by_crc ? msg::by_crc : std::string_view{}));
  // Reached only after a successful load, so a refused image neither renames the slot nor restarts
  // the machine.
  cartridge_names[slot] = std::string(content.name);
  machine->power_on();
  machine_started();
  cancel_typing();
  return {};
}

void MsxCoreMachine::eject_cartridge(std::size_t slot) {
  // An empty slot returns early, so ejecting nothing does not restart a running machine.
  if (slot > 1 || !machine->cartridges[slot].has_image()) {
    return;
  }
  machine->cartridges[slot].clear();
  cartridge_names[slot].clear();
  machine->power_on();
  machine_started();
  cancel_typing();
}
void MsxCoreMachine::run_frame() {
  start_up.watch(machine->prompts > 0 || program_reads_keys(), start_up_limit);
  if (typist.idle() && boot_next < boot_lines.size() && machine->prompts > boot_prompts) {
    boot_prompts = machine->prompts;
    start_up.start_boot(typist, boot_lines[boot_next], TypistStart::now);
    ++boot_next;
  }
  if (!typist.idle()) {
    typist_step();
  } else if (!typed_keys[0].empty() || !typed_keys[1].empty()) {
    // The typist has finished but its last keys are still held. Clearing them and applying the
    // input once lets go of them before the frame runs; later idle frames skip this.
    typed_keys = {};
    apply_input();
  }
  machine->run_frame();
  watch_keyboard();
  if (machine->tape_requested) {
    // Cleared before asking the host, so one request leads to one question. Without an answer the
    // tape record has an empty name, but still the "cas" extension needed for writing.
    machine->tape_requested = false;
    const auto name = sdk::request_medium_name(host, PLENA_MEDIA_TAPE, "cas");
    tape_file = media::MediaFile{name.value_or(std::string()), "cas", {}, 0};
  }
  start_up.count_frame();
  fast_load_report.update(host, fast_loading());
}

// Tape speed-up also covers the boot keys and any boot lines still waiting, so it does not drop
// out between them. The disk counts only while its interface reports a motor on.
bool MsxCoreMachine::fast_loading() const {
  if (tape_fast_load && (machine->tape.playing || (!typist.idle() && start_up.origin == TypingOrigin::boot_keys) ||
                         boot_next < boot_lines.size())) {
    return true;
  }
  return disk_fast_load && machine->disk != nullptr && machine->disk->motor_on();
}

plena_video_frame MsxCoreMachine::video() const {
  const VideoChip& vdp = machine->vdp;
  const std::uint32_t width = vdp.width();
  const std::uint32_t height = vdp.height();
  // Four bytes a pixel give the row length, and the last value is the shape of the whole picture:
  // 256 by 192 with square pixels gives 1024 bytes and 1.33.
  return plena_video_frame{
      vdp.frame(), width, height, width * 4, PLENA_PIXEL_XRGB8888, width * config.pixel_aspect / height};
}

plena_audio_buffer MsxCoreMachine::audio() const {
  const auto samples = machine->audio();
  return plena_audio_buffer{samples.data(), static_cast<std::uint32_t>(samples.size()), 1, MsxMachine::sample_rate};
}

void MsxCoreMachine::trace(plena_trace_fn fn, void* user) {
  trace_output.fn = fn;
  trace_output.user = user;
  // Without a callback the hook is null too, so the CPU has nothing to call. Otherwise it holds
  // this object's address, which must stay valid while tracing.
  machine->cpu.trace_hook = fn != nullptr ? &trace_hook : nullptr;
  machine->cpu.trace_user = fn != nullptr ? this : nullptr;
}

std::string MsxCoreMachine::registers() const {
  const chips::Z80<MsxBus>& cpu = machine->cpu;
  // Bit 4 of the PPI control makes port A an input, so its latch no longer selects slots and 0 is
  // reported: control 0x82 shows the latch, 0x92 shows 0.
  const std::uint8_t slots = (machine->ppi.control & 0x10) != 0 ? 0 : machine->ppi.latch_a;
  const nlohmann::json out = {
      {"af", cpu.af},
      {"bc", cpu.bc},
      {"de", cpu.de},
      {"frame", machine->frame},
      {"frame_tstate", machine->frame_tstate()},
      {"hl", cpu.hl},
      {"i", cpu.i},
      {"iff1", cpu.iff1},
      {"im", cpu.im},
      {"ix", cpu.ix},
      {"iy", cpu.iy},
      {"pc", cpu.pc},
      {"r", cpu.r},
      {"slots", slots},
      {"sp", cpu.sp},
  };
  return out.dump();
}

sdk::Result<std::uint8_t> MsxCoreMachine::peek(std::uint32_t address) const {
  // Refused rather than wrapped: the cast below would turn 0x10000 into address 0.
  if (address > 0xFFFF) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::peek_range)});
  }
  return machine->peek(static_cast<std::uint16_t>(address));
}

sdk::Result<void> MsxCoreMachine::poke(std::uint32_t address, std::uint8_t value) {
  if (address > 0xFFFF) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::poke_range)});
  }
  machine->poke(static_cast<std::uint16_t>(address), value);
  return {};
}

}  // namespace plena::cores::msx
