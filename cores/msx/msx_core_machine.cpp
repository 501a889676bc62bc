#include "cores/msx/msx_core_machine.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cores/msx/msx_messages.hpp"

namespace plena::cores::msx {

namespace {

sdk::CoreError unsupported(std::string text) { return sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::move(text)}; }

sdk::CoreError media_not_built(std::string_view operation) {
  return unsupported(fmt::format(msg::media_not_built, operation));
}

void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates) {
  static_cast<MsxCoreMachine*>(user)->trace_output.emit(*registers, tstates);
}

}  // namespace

MsxCoreMachine::MsxCoreMachine(MsxConfig definition, sdk::HostLink link)
    : host(link), config(std::move(definition)), machine(std::make_unique<MsxMachine>(config)) {}

sdk::Result<void> MsxCoreMachine::reset(std::uint32_t kind) {
  if (kind == PLENA_RESET_POWER_CYCLE) {
    machine->power_on();
  } else {
    machine->reset();
  }
  return {};
}

sdk::Result<void> MsxCoreMachine::load_content(const sdk::ContentView&) {
  return std::unexpected(media_not_built("load_content"));
}
sdk::Result<void> MsxCoreMachine::media_insert(std::uint32_t, const sdk::ContentView&) {
  return std::unexpected(media_not_built("media_insert"));
}
sdk::Result<void> MsxCoreMachine::media_eject(std::uint32_t) { return std::unexpected(media_not_built("media_eject")); }
sdk::Result<plena_media_position> MsxCoreMachine::media_position(std::uint32_t) const {
  return std::unexpected(media_not_built("media_position"));
}
sdk::Result<void> MsxCoreMachine::media_control(std::uint32_t, std::uint32_t) {
  return std::unexpected(media_not_built("media_control"));
}
sdk::Result<std::vector<std::uint8_t>> MsxCoreMachine::media_save(std::uint32_t) {
  return std::unexpected(media_not_built("media_save"));
}

void MsxCoreMachine::run_frame() {
  machine->run_frame();
  // Only the tape and the disk load fast; neither is built yet, so loading is never
  // reported to the host.
}

plena_video_frame MsxCoreMachine::video() const {
  const VideoChip& vdp = machine->vdp;
  const std::uint32_t width = vdp.width();
  const std::uint32_t height = vdp.height();
  return plena_video_frame{vdp.frame(), width, height, width * 4, PLENA_PIXEL_XRGB8888,
                           width * config.pixel_aspect / height};
}

plena_audio_buffer MsxCoreMachine::audio() const {
  const auto samples = machine->audio();
  return plena_audio_buffer{samples.data(), static_cast<std::uint32_t>(samples.size()), 1, MsxMachine::sample_rate};
}

void MsxCoreMachine::save_state(sdk::StateWriter&) const {}

void MsxCoreMachine::load_state(sdk::StateReader&) {}

sdk::Result<plena_memory_view> MsxCoreMachine::memory(std::uint32_t) {
  return std::unexpected(unsupported(std::string(msg::memory_not_built)));
}

sdk::Result<bool> MsxCoreMachine::set_option(std::string_view, const nlohmann::json&) {
  return std::unexpected(sdk::CoreError{PLENA_STATUS_OPTION_INVALID, std::string(msg::options_not_built)});
}

void MsxCoreMachine::trace(plena_trace_fn fn, void* user) {
  trace_output.fn = fn;
  trace_output.user = user;
  machine->cpu.trace_hook = fn != nullptr ? &trace_hook : nullptr;
  machine->cpu.trace_user = fn != nullptr ? this : nullptr;
}

std::string MsxCoreMachine::registers() const {
  const chips::Z80<MsxBus>& cpu = machine->cpu;
  const std::uint8_t slots = (machine->ppi.control & 0x10) != 0 ? 0 : machine->ppi.latch_a;
  const nlohmann::json out = {
      {"af", cpu.af},   {"bc", cpu.bc}, {"de", cpu.de},     {"frame", machine->frame}, {"frame_tstate", machine->frame_tstate()},
      {"hl", cpu.hl},   {"i", cpu.i},   {"iff1", cpu.iff1}, {"im", cpu.im},           {"ix", cpu.ix},
      {"iy", cpu.iy},   {"pc", cpu.pc}, {"r", cpu.r},       {"slots", slots},          {"sp", cpu.sp},
  };
  return out.dump();
}

sdk::Result<std::uint8_t> MsxCoreMachine::peek(std::uint32_t address) const {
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
