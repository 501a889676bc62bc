#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/msx/msx_config.hpp"
#include "cores/msx/msx_machine.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/cpu_reports.hpp"
#include "sdk/host_link.hpp"
#include "sdk/plena_core.h"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::msx {

// One instance of the core: the machine and what the host sees around it. Media, typing,
// input, options, state and save memory are not built yet and answer as a machine
// without them.
class MsxCoreMachine {
 public:
  MsxCoreMachine(MsxConfig definition, sdk::HostLink link);

  sdk::Result<void> reset(std::uint32_t kind);
  sdk::Result<void> load_content(const sdk::ContentView& content);
  std::span<const plena_media_unit> media_list() const { return {}; }
  sdk::Result<void> media_insert(std::uint32_t unit, const sdk::ContentView& content);
  sdk::Result<void> media_eject(std::uint32_t unit);
  sdk::Result<plena_media_position> media_position(std::uint32_t unit) const;
  sdk::Result<void> media_control(std::uint32_t unit, std::uint32_t order);
  sdk::Result<std::vector<std::uint8_t>> media_save(std::uint32_t unit);
  void run_frame();
  void run_ticks(std::uint64_t ticks) { machine->run_ticks(ticks); }
  plena_video_frame video() const;
  plena_audio_buffer audio() const;
  std::span<const plena_input_device> input_devices() const { return {}; }
  sdk::Result<void> set_input(std::uint32_t, const plena_input_state&) { return {}; }
  void save_state(sdk::StateWriter& writer) const;
  void load_state(sdk::StateReader& reader);
  sdk::Result<plena_memory_view> memory(std::uint32_t kind);
  std::string options() const { return "[]"; }
  sdk::Result<bool> set_option(std::string_view id, const nlohmann::json& value);
  void trace(plena_trace_fn fn, void* user);
  std::string registers() const;
  sdk::Result<std::uint8_t> peek(std::uint32_t address) const;
  sdk::Result<void> poke(std::uint32_t address, std::uint8_t value);

  sdk::HostLink host;
  MsxConfig config;
  bool fast_loading_reported = false;
  std::unique_ptr<MsxMachine> machine;
  sdk::TraceOutput trace_output;
};

}  // namespace plena::cores::msx
