#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_config.hpp"
#include "cores/spectrum/spectrum_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "cores/spectrum/spectrum_models.hpp"
#include "cores/spectrum/spectrum_typer.hpp"
#include "devices/start_up_typing.hpp"
#include "devices/typist.hpp"
#include "media/disk_image.hpp"
#include "media/media_file.hpp"
#include "media/tape_block.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/cpu_reports.hpp"
#include "sdk/host_link.hpp"
#include "sdk/input_map.hpp"
#include "sdk/media_units.hpp"
#include "sdk/port_options.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::spectrum {

// The flag of a medium record that must be written back (a new blank disk).
inline constexpr std::uint32_t medium_modified = sdk::medium_modified;
// What every disk read passes: no index marks, the copy-protection layouts recognised.
inline constexpr media::DiskReadOptions disk_read_options{false, true};

// What the BASIC typer looks at each frame.
struct TyperObservation {
  std::uint8_t mode = 0;
  std::uint8_t flags = 0;
  std::uint8_t flags2 = 0;
  std::uint8_t err_nr = 0;
  bool editor128 = false;
  bool at_prompt = false;
  bool line_empty = true;
  std::uint64_t cursor = 0;
  std::uint64_t line_length = 0;
  std::uint8_t editor_byte = 0;
  bool editor_byte_valid = false;
};

// The per-instance object of the Spectrum core.
class SpectrumCoreMachine : public sdk::MediaUnits<SpectrumCoreMachine> {
 public:
  SpectrumCoreMachine(SpectrumConfig&& config, sdk::HostLink host);

  void reset(std::uint32_t kind);
  // The machine powered on afresh, its start to come again.
  void switch_on();
  sdk::Result<void> load_content(const sdk::ContentView& content);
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

  void apply_input();

  // Medium steps shared by content loading and the media units.
  void typing_reset();
  sdk::Result<void> insert_cartridge(const sdk::ContentView& content);
  void eject_cartridge();
  sdk::Result<media::Tape> check_tape(std::string_view extension, const sdk::ContentView& content) const;
  void insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension);
  void insert_disk(unsigned drive, media::DiskImage image, const sdk::ContentView& content, bool modified);
  void eject_disk(unsigned drive);
  struct LinkedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  std::optional<LinkedFile> request_linked_file(const std::string& name) const;
  void log_warning(std::string_view text) const;

  // The media units for the shared media operations, and their steps.
  using MediaTable = sdk::MediaTable<TapePlayer, devices::FloppyDrive, media::MediaFile>;
  static constexpr sdk::MediaRules media_rules{.position_no_unit = msg::position_no_unit,
                                               .save_no_unit = msg::save_no_unit,
                                               .save_cartridge = sdk::msg::save_no_disk,
                                               .tape_only_no_unit = sdk::msg::not_a_tape,
                                               .cartridge_orders = msg::cartridge_no_orders,
                                               .drive_orders = msg::disk_has_no_player};
  MediaTable media_table() const;
  sdk::Result<void> blank_tape(std::string_view extension) const;
  void eject_tape();
  void play_tape() { machine.play_tape(); }
  void stop_tape() { machine.stop_tape(); }
  void rewind_tape() { machine.rewind_tape(); }
  void seek_tape(std::uint32_t block) { machine.seek_tape(block); }
  sdk::Result<std::vector<std::uint8_t>> write_tape() const;
  void tape_saved() { machine.tape_written = false; }
  // The ROM's loader still waits for a signal: the load has not ended, even past the
  // tape's last block.
  bool tape_driven() const { return machine.tape.inserted && machine.in_rom_loader(); }
  nlohmann::json tape_block_entry(const media::TapeBlock& block) const;
  sdk::Result<media::DiskImage> read_disk(std::string_view extension, const sdk::ContentView& content) const;
  sdk::Result<std::vector<std::uint8_t>> blank_disk(std::string_view extension) const;
  void protect_disk(unsigned drive, bool on);
  void set_disk_side(unsigned drive, bool side_b) { machine.set_disk_side(drive, side_b); }
  sdk::Result<std::vector<std::uint8_t>> write_disk(unsigned drive) const;
  void disk_saved(unsigned drive);
  void install_mikroplus_rom(RomSpan image);
  bool fast_state() const;
  TyperObservation observe() const;
  SpectrumTyperInput typer_input() const;
  // The ROM waits in its key loop for a key, BASIC's editor, a menu or an INPUT alike.
  bool rom_awaits_key() const;
  // What the keyboard showed during the last frame: the ROM's key wait, the rows a program
  // read itself, the keys held, a tape or disk at work.
  plena::KeyboardFacts keyboard_facts(const SpectrumTyperInput& input) const;

  // Keyboard and BASIC program operations.
  sdk::Result<void> type_text(std::string_view text);
  sdk::Result<void> basic_load(std::string_view program, std::string_view options_json);
  sdk::Result<std::string> basic_list() const;
  std::string typing_status() const;
  void typing_stop();
  void inject_program(std::span<const TypedLine> lines, bool new_program, bool basic128, TypingStatus& status);
  // The machine waits at its BASIC prompt, ready for a program written into memory.
  bool at_basic_prompt(bool basic128) const;
  // The editor waits for keys at its prompt, BASIC's or TR-DOS's command line (which is the
  // 48K editor called from TR-DOS).
  bool editor_waits(bool basic128) const;
  bool editor_called_from_trdos() const;
  // The word at ERR_SP plus an offset, through the current mapping.
  std::uint16_t error_stack_word(std::uint16_t offset) const;
  // The 128K start menu is on the screen, taking keys.
  bool start_menu_shown() const;
  // A prompt or the start menu takes keys: the machine is done starting.
  bool keys_awaited() const;
  // The disk interface is reading or writing a disk (its motor on and a recent access), the
  // pauses between its commands included: fast loading runs through them. Typing asks the
  // controller instead, which tells the DOS at work.
  bool disk_busy() const;
  // The disk controller runs a command (or its drives seek) now.
  bool disk_controller_busy() const;
  // A program given before the machine has run starts it in BASIC instead of TR-DOS.
  void cancel_trdos_start();
  void start_basic_job(std::string_view program, const TypingOptions& options);
  std::optional<std::vector<TypedLine>> read_program(std::string_view program, const TypingOptions& options,
                                                     bool basic128, bool to_128k_editor, TypingStatus& status);
  bool to_128k_editor() const;
  // Once per frame while a program waits for the prompt: loads it there, or gives up.
  void follow_pending_program();
  bool program_fits(std::span<const TypedLine> lines, bool new_program, bool basic128, bool typed) const;
  // The 128K editor is in charge of the keyboard.
  bool editor128() const;

  // The BASIC RAM view: addresses of the program area mapped to RAM whatever is paged.
  std::optional<std::uint64_t> basic_ram_offset(std::uint32_t address) const;
  std::optional<std::vector<std::uint8_t>> read_ram(std::uint32_t first, std::uint32_t end) const;
  void poke_ram(std::uint32_t address, std::uint8_t value);
  std::optional<std::uint64_t> sysvar_offset(std::uint32_t address) const;
  std::optional<std::uint16_t> sysvar(std::uint16_t address) const;
  void set_sysvar(std::uint16_t address, std::uint16_t value);
  void relocate_sysvar(std::uint16_t address, std::uint16_t old_e_line, std::uint16_t new_e_line);

  sdk::HostLink host;
  sdk::FastLoadReport fast_report;
  SpectrumMachine machine;
  double pixel_aspect;
  std::vector<std::string> cartridge_extensions;
  std::vector<std::string> snapshot_extensions;
  std::vector<std::string> tape_extensions;
  std::vector<std::string> disk_extensions;
  std::vector<std::string> unknown_extensions;
  std::vector<KeyPress> tape_boot_keys;
  std::vector<KeyPress> disk_boot_keys;
  bool disk_fast_load;
  bool disk_boot_trdos;
  // The machine stands at its power-on with TR-DOS paged in by a disk, to run its "boot".
  bool trdos_start = false;
  Typist typist;
  // Boot keys run fast as their medium does: a disk's, or else a tape's.
  bool boot_from_disk = false;
  // Ends when a prompt or the start menu first takes keys.
  StartUpTyping start_up;
  // Five seconds without disk activity, long past the ROM's start: a program that has not
  // shown a prompt by then (a cartridge game) may never, and waiting text goes anyway.
  static constexpr std::uint32_t start_up_limit = 250;
  std::array<std::string_view, 2> held_keys{};
  sdk::InputMap input;
  std::vector<std::uint64_t> port_buttons;
  std::vector<std::pair<std::int16_t, std::int16_t>> port_positions;
  const KeyboardLayout* keyboard;
  std::optional<BasicDialect> basic_dialect;
  SpectrumTyper basic_typer;
  // A text from type_text, typed key by key as the ROM takes them.
  SpectrumTextTyper text_typer;
  // A program to write into memory once the typer has brought the machine to its prompt.
  struct PendingProgram {
    std::string text;
    TypingOptions options;
    std::uint32_t frames = 0;
  };
  std::optional<PendingProgram> pending_program;
  // 30 seconds at 50 Hz: past that the machine is not on its way to the prompt.
  static constexpr std::uint32_t pending_program_frames = 1500;
  bool basic_job = false;
  bool basic_fast = false;
  std::array<std::uint8_t, 32> host_keys{};
  std::array<plena_input_device, sdk::max_joystick_ports + 1> input_device_list{};
  media::MediaFile tape_file;
  media::MediaFile disk_a_file;
  media::MediaFile disk_b_file;
  std::string cartridge_name;
  sdk::MediaRecords media_records{};
  sdk::TraceOutput trace_output;

 private:
  void start_typing(const std::vector<KeyPress>& keys, bool from_disk);
  sdk::Result<void> load_snapshot(const sdk::ContentView& content, std::string_view extension);
  sdk::Result<void> load_tape(const sdk::ContentView& content, std::string_view extension);
  void power_on_for_medium();
  sdk::Result<void> load_disk(const sdk::ContentView& content, std::string_view extension);
  media::MediaFile& disk_file(unsigned drive) { return drive == 0 ? disk_a_file : disk_b_file; }
  void release_keys();
  void cancel_typing();
};

}  // namespace plena::cores::spectrum
