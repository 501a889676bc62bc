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
#include "cores/cpc/cpc_messages.hpp"
#include "devices/start_up_typing.hpp"
#include "devices/typist.hpp"
#include "media/disk_image.hpp"
#include "media/media_file.hpp"
#include "media/tape_block.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/cpu_reports.hpp"
#include "sdk/host_link.hpp"
#include "sdk/key_rows.hpp"
#include "sdk/media_units.hpp"
#include "sdk/port_options.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::cpc {

// One instance of the core: the machine and everything the host sees around it.
class CpcCoreMachine : public sdk::MediaUnits<CpcCoreMachine> {
 public:
  CpcCoreMachine(CpcConfig definition, sdk::HostLink link);

  void reset(std::uint32_t kind);
  sdk::Result<void> load_content(const sdk::ContentView& content);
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
  // Puts the Plus menu's keys before the steps.
  std::vector<KeyPress> with_menu_keys(std::vector<KeyPress> steps);
  void type_boot_keys(std::vector<KeyPress> steps);
  // Stops the typing the core drives; the typist's key list stays.
  void drop_typing();
  bool fast_loading() const;

  // The media units for the shared media operations, and their steps.
  using MediaTable = sdk::MediaTable<TapePlayer, devices::FloppyDrive, media::MediaFile>;
  static constexpr sdk::MediaRules media_rules{.position_no_unit = msg::not_tape_or_disk,
                                               .save_no_unit = msg::save_no_unit,
                                               .save_cartridge = msg::cartridge_not_written,
                                               .tape_only_no_unit = sdk::msg::not_a_tape,
                                               .cartridge_orders = msg::cartridge_no_controls,
                                               .drive_orders = msg::disk_has_no_player,
                                               .cartridge_position = false};
  MediaTable media_table() const;
  sdk::Result<media::Tape> check_tape(std::string_view extension, const sdk::ContentView& content) const;
  sdk::Result<void> blank_tape(std::string_view extension) const;
  void eject_tape();
  void play_tape();
  void stop_tape();
  void rewind_tape() { machine->rewind_tape(); }
  void seek_tape(std::uint32_t block);
  sdk::Result<std::vector<std::uint8_t>> write_tape() const;
  void tape_saved() { machine->tape_modified = false; }
  // The firmware keeps the motor on while it waits for a block it can read: a tape that ran
  // out under it has not been loaded.
  bool tape_driven() const { return machine->tape_motor_running(); }
  nlohmann::json tape_block_entry(const media::TapeBlock& block) const;
  sdk::Result<media::DiskImage> read_disk(std::string_view extension, const sdk::ContentView& content) const;
  sdk::Result<std::vector<std::uint8_t>> blank_disk(std::string_view extension) const;
  void eject_disk(unsigned drive);
  void protect_disk(unsigned drive, bool on) { machine->set_write_protect(drive, on); }
  void set_disk_side(unsigned drive, bool side_b) { machine->set_disk_side(drive, side_b ? 1 : 0); }
  sdk::Result<std::vector<std::uint8_t>> write_disk(unsigned drive) const;
  void disk_saved(unsigned drive);
  void eject_cartridge();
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
  // Ends when the firmware first scans the keyboard.
  StartUpTyping start_up;
  // Five seconds, long past any firmware's start: a machine that has not scanned its whole
  // keyboard by then (a game cartridge, blank ROMs) never will, and waiting text goes anyway.
  static constexpr std::uint32_t start_up_limit = 250;
  bool answer_tape_prompt = false;
  std::uint32_t tape_prompt_frames = 0;
  // A copy of the held step: its names view the layout's constant tables, never the
  // typist's list, which a new job replaces.
  KeyCombo typing_keys;
  // Whole keyboard scans, and asks for a key that found none, since typing_keys last
  // changed.
  std::uint32_t typed_scans = 0;
  std::uint32_t typed_polls = 0;
  std::uint32_t typed_filed = 0;
  // Something asked the firmware for a key during the last frame (watched while typing).
  bool polled_last_frame = false;
  // What the keyboard showed during the frame just run, for the typist.
  KeyboardFacts keyboard_facts() const;
  // The firmware has taken the keys held: two scans saw them, or it filed and read them.
  bool typed_taken() const;
  // The disk controller at a command or a drive seeking, as its main status shows.
  bool disk_controller_busy() const;
  // The drive's motor on and its last access less than half a second ago.
  bool disk_at_work() const;
  std::vector<std::uint64_t> port_buttons;
  const KeyboardLayout* keyboard_layout = nullptr;
  sdk::KeySet host_keys{};
  bool disk_fast_load = true;
  bool tape_fast_load = true;
  media::MediaFile tape_file;
  std::array<media::MediaFile, 2> disk_files;
  std::array<plena_input_device, sdk::max_joystick_ports + 1> device_list{};
  sdk::MediaRecords media_records{};
  sdk::TraceOutput trace_output;

 private:
  // Drive 0 or 1 of a machine that has it.
  devices::FloppyDrive& floppy(unsigned drive) const;
  sdk::Result<void> load_snapshot(const sdk::ContentView& content);
  sdk::Result<void> load_tape(const sdk::ContentView& content, std::string_view extension);
  sdk::Result<void> load_disk(const sdk::ContentView& content, std::string_view extension);
  sdk::Result<void> refuse_content(const sdk::ContentView& content, std::string_view extension);
};

void trace_hook(void* user, const chips::Z80Registers* registers, std::uint64_t tstates);

}  // namespace plena::cores::cpc
