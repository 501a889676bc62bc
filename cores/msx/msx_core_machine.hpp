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
#include "cores/msx/msx_messages.hpp"
#include "devices/start_up_typing.hpp"
#include "devices/typist.hpp"
#include "media/media_file.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/cpu_reports.hpp"
#include "sdk/host_link.hpp"
#include "sdk/key_rows.hpp"
#include "sdk/media_units.hpp"
#include "sdk/plena_core.h"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::msx {

// The program a disk starts: kind 0 nothing to type, 1 a BASIC program, 2 a binary; the
// name as NAME.EXT.
struct BootProgram {
  std::uint8_t kind = 0;
  std::string name;
};

// The first BASIC or binary file of the root directory, or nothing when the disk starts
// by itself (MSXDOS.SYS or AUTOEXEC.BAS).
BootProgram list_disk_files(const media::DiskImage& image);

// One instance of the core: the machine and what the host sees around it: input, typing,
// media, options, state and save memory.
class MsxCoreMachine : public sdk::MediaUnits<MsxCoreMachine> {
 public:
  MsxCoreMachine(MsxConfig definition, sdk::HostLink link);

  sdk::Result<void> reset(std::uint32_t kind);
  sdk::Result<void> load_content(const sdk::ContentView& content);
  void run_frame();
  void run_ticks(std::uint64_t ticks) { machine->run_ticks(ticks); }
  plena_video_frame video() const;
  plena_audio_buffer audio() const;
  std::span<const plena_input_device> input_devices();
  sdk::Result<void> set_input(std::uint32_t port, const plena_input_state& state);
  sdk::Result<void> type_text(std::string_view text);
  std::string typing_status() const;
  void typing_stop();

  // The matrix and the joystick-port bytes from the host's keys and ports and the typist.
  void apply_input();
  // Drops every typing job: the typist, its keys and the queued boot lines.
  void cancel_typing();
  // After a power-on or reset: the machine starts again, and who reads its keys is not known.
  void machine_started() {
    start_up.restart();
    forget_readers();
  }
  sdk::Result<void> insert_cartridge(std::size_t slot, const sdk::ContentView& content);
  void eject_cartridge(std::size_t slot);

  // The media units for the shared media operations, and their steps.
  using MediaTable = sdk::MediaTable<TapePlayer, devices::FloppyDrive, media::MediaFile>;
  // The drives read both sides of a disk with their two heads: none is ever turned over.
  static constexpr sdk::MediaRules media_rules{.position_no_unit = msg::position_not_media,
                                               .save_no_unit = msg::save_not_drive,
                                               .save_cartridge = msg::save_not_drive,
                                               .tape_only_no_unit = sdk::msg::not_a_tape,
                                               .cartridge_orders = msg::cartridge_no_controls,
                                               .drive_orders = msg::drive_only_protects,
                                               .drives_turn_over = false,
                                               .cartridge_position = false};
  MediaTable media_table() const;
  sdk::Result<media::Tape> check_tape(std::string_view extension, const sdk::ContentView& content) const;
  sdk::Result<void> blank_tape(std::string_view extension) const;
  void insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension);
  void eject_tape();
  void play_tape() { machine->press_play(true); }
  void stop_tape() { machine->press_play(false); }
  void rewind_tape() { machine->rewind_tape(); }
  void seek_tape(std::uint32_t block) { machine->seek_tape(block); }
  sdk::Result<std::vector<std::uint8_t>> write_tape() const;
  // Only once the host has written the saved medium does it count as saved.
  void tape_saved() { machine->tape_written = false; }
  nlohmann::json tape_block_entry(const media::TapeBlock& block) const;
  sdk::Result<media::DiskImage> read_disk(std::string_view extension, const sdk::ContentView& content) const;
  sdk::Result<std::vector<std::uint8_t>> blank_disk(std::string_view extension) const;
  void insert_disk(std::uint32_t drive, media::DiskImage image, const sdk::ContentView& content, bool blank);
  void eject_disk(std::uint32_t drive);
  void protect_disk(std::uint32_t drive, bool on) { machine->set_disk_protect(drive, on); }
  sdk::Result<std::vector<std::uint8_t>> write_disk(std::uint32_t drive) const;
  void disk_saved(std::uint32_t drive);
  bool has_tape() const noexcept;
  // The tape's lines typed one per return of the BIOS to its input prompt.
  void boot_content(std::vector<KeyLine> lines);
  void save_state(sdk::StateWriter& writer);
  void load_state(sdk::StateReader& reader);
  // The machine made safe, the typist's loaded position taken back when it still fits, the
  // boot lines dropped and the keyboard rebuilt from the host's input.
  void after_load_state();
  sdk::Result<plena_memory_view> memory(std::uint32_t kind);
  std::string options() const;
  sdk::Result<bool> set_option(std::string_view id, const nlohmann::json& value);
  void trace(plena_trace_fn fn, void* user);
  std::string registers() const;
  sdk::Result<std::uint8_t> peek(std::uint32_t address) const;
  sdk::Result<void> poke(std::uint32_t address, std::uint8_t value);

  sdk::HostLink host;
  MsxConfig config;
  sdk::FastLoadReport fast_load_report;
  bool tape_fast_load = true;
  bool disk_fast_load = true;
  std::unique_ptr<MsxMachine> machine;
  sdk::TraceOutput trace_output;

  // Input and typing.
  const KeyboardLayout* keyboard = nullptr;
  sdk::KeySet host_keys{};
  std::vector<std::uint64_t> port_states;
  Typist typist;
  // Ends when the BIOS first asks for keys at its input hook.
  StartUpTyping start_up;
  // Ten seconds, long past the BIOS's start to BASIC: a machine that has not asked for keys
  // by then (a game cartridge) never will at its hook, and waiting text goes anyway.
  static constexpr std::uint32_t start_up_limit = 600;
  std::array<std::string_view, 2> typed_keys{};
  // The BIOS key buffer's put pointer when the typed keys went down.
  std::uint16_t typed_put = 0;
  // The BIOS interrupt count after the last frame, and whether it moved during that frame.
  std::uint16_t last_jiffy = 0;
  bool interrupt_counted = false;
  // The key buffer's pointers after the last frame, and whether a key was taken from the
  // buffer during it.
  std::uint16_t last_put = 0;
  std::uint16_t last_get = 0;
  bool get_moved = false;
  // The input hook's count after the last frame, and whether the last frame reached it.
  std::uint32_t last_prompts = 0;
  bool prompted = false;
  std::vector<plena_input_device> device_list;
  // Lines typed when the BIOS asks for keys: each waits until the input hook has been
  // reached again since the previous one started.
  std::vector<KeyLine> boot_lines;
  std::uint64_t boot_next = 0;
  std::uint32_t boot_prompts = 0;

  // The content name of each cartridge slot's image; empty for an empty slot.
  std::array<std::string, 2> cartridge_names;
  media::MediaFile tape_file;
  std::array<media::MediaFile, 2> disk_files;
  sdk::MediaRecords media_records{};

 private:
  void typist_step();
  // What the keyboard showed during the frame just run, for the typist: from the BIOS's
  // keyboard variables and the rows read.
  KeyboardFacts keyboard_facts() const;
  // Counts the frames the BIOS interrupt has not run in, and sees whether a key was taken
  // from its buffer.
  void watch_keyboard();
  // Forgets who read the keyboard: after a reset or a new cartridge.
  void forget_readers();
  // The BIOS's keyboard variables as the frame just run left them, read back from memory
  // (after a loaded state, whose flags say the rest).
  void read_key_pointers();
  // A program has read the rows itself during the last frame.
  bool program_reads_keys() const noexcept { return machine->program_rows_read_last != 0; }
  void clear_cartridges();
  bool fast_loading() const;
};

}  // namespace plena::cores::msx
