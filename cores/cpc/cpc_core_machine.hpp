#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/cpc/cpc_config.hpp"
#include "cores/cpc/cpc_machine.hpp"
#include "devices/typist.hpp"
#include "media/disk_image.hpp"
#include "media/media_file.hpp"
#include "media/tape_block.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/cpu_reports.hpp"
#include "sdk/host_link.hpp"
#include "sdk/key_rows.hpp"
#include "sdk/port_options.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::cpc {

// The typing the core drives: boot keys wait for the machine, a typed text starts at once.
enum class TypingOrigin : std::uint8_t { boot_keys = 0, text = 1 };

// One instance of the core: the machine and everything the host sees around it.
class CpcCoreMachine {
 public:
  CpcCoreMachine(CpcConfig definition, sdk::HostLink link);

  void reset(std::uint32_t kind);
  sdk::Result<void> load_content(const sdk::ContentView& content);
  std::span<const plena_media_unit> media_list();
  sdk::Result<void> media_insert(std::uint32_t unit, const sdk::ContentView& content);
  sdk::Result<void> media_eject(std::uint32_t unit);
  sdk::Result<plena_media_position> media_position(std::uint32_t unit) const;
  sdk::Result<void> media_control(std::uint32_t unit, std::uint32_t order);
  sdk::Result<std::vector<std::uint8_t>> media_save(std::uint32_t unit);
  void media_saved(std::uint32_t unit);
  sdk::Result<std::string> media_blocks(std::uint32_t unit) const;
  sdk::Result<void> media_seek(std::uint32_t unit, std::uint32_t block);
  sdk::Result<void> type_text(std::string_view text);
  std::string typing_status() const;
  void typing_stop();
  void run_frame();
  void run_ticks(std::uint64_t ticks);
  plena_video_frame video() const;
  plena_audio_buffer audio() const;
  sdk::Result<std::span<const plena_input_device>> input_devices();
  sdk::Result<void> set_input(std::uint32_t port, const plena_input_state& state);
  void save_state(sdk::StateWriter& writer);
  void load_state(sdk::StateReader& reader);
  void after_load_state();
  sdk::Result<plena_memory_view> memory(std::uint32_t kind);
  std::string options() const;
  sdk::Result<void> set_option(std::string_view id, const nlohmann::json& value);
  void trace(plena_trace_fn fn, void* user);
  std::string registers() const;
  sdk::Result<std::uint8_t> peek(std::uint32_t address) const;
  sdk::Result<void> poke(std::uint32_t address, std::uint8_t value);

  // Helpers the operations share.
  void apply_input();
  void log_warning(std::string_view text) const;
  sdk::Result<void> insert_cartridge(const sdk::ContentView& content);
  sdk::Result<void> check_system_cartridge(const sdk::ContentView& content);
  sdk::CoreError check_snapshot_model(const sdk::ContentView& content) const;
  void insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension);
  void insert_disk(unsigned drive, media::DiskImage image, const sdk::ContentView& content, bool modified);
  std::vector<KeyPress> with_menu_keys(std::vector<KeyPress> steps) const;
  void type_boot_keys(std::vector<KeyPress> steps);
  // Stops the typing the core drives; the typist's key list stays.
  void drop_typing();
  bool fast_loading() const;
  // What a unit number names on this machine.
  enum class Unit { none, tape, disk_a, disk_b, cartridge };
  Unit unit_of(std::uint32_t unit) const;
  devices::FloppyDrive* drive_of(Unit unit) const;
  // Enter at the firmware's "press play" prompt while header blocks remain on the tape.
  void answer_prompt();

  sdk::HostLink host;
  std::string machine_id;
  CpcConfig config;
  sdk::FastLoadReport fast_report;
  std::unique_ptr<CpcMachine> machine;
  std::vector<std::uint8_t> system_cartridge;
  std::string system_cartridge_name;
  std::string cartridge_name;
  Typist typist;
  TypingOrigin typing_origin = TypingOrigin::boot_keys;
  bool answer_tape_prompt = false;
  std::uint32_t tape_prompt_frames = 0;
  // A copy of the held step: its names view the layout's constant tables, never the
  // typist's list, which a new job replaces.
  KeyCombo typing_keys;
  std::uint8_t typing_outcome = 0;
  std::vector<std::uint64_t> port_buttons;
  const KeyboardLayout* keyboard_layout = nullptr;
  sdk::KeySet host_keys{};
  bool disk_fast_load = true;
  bool tape_fast_load = true;
  media::MediaFile tape_file;
  std::array<media::MediaFile, 2> disk_files;
  std::array<plena_input_device, sdk::max_joystick_ports + 1> device_list{};
  std::array<plena_media_unit, 4> media_units{};
  sdk::TraceOutput trace_output;

 private:
  sdk::Result<void> load_snapshot(const sdk::ContentView& content);
  sdk::Result<void> load_tape(const sdk::ContentView& content, std::string_view extension);
  sdk::Result<void> load_disk(const sdk::ContentView& content, std::string_view extension);
  sdk::Result<void> refuse_content(const sdk::ContentView& content, std::string_view extension);
};

// The machine's part of an instance's state blocks.
void write_machine_state(CpcMachine& machine, sdk::StateWriter& writer);
void read_state(CpcMachine& machine, sdk::StateReader& reader);
void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates);

}  // namespace plena::cores::cpc
