#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "cores/zx81_ace/zx81_ace_models.hpp"
#include "devices/floppy_drive.hpp"
#include "devices/start_up_typing.hpp"
#include "devices/tape_player.hpp"
#include "devices/typist.hpp"
#include "media/media_file.hpp"
#include "media/tape_block.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/cpu_reports.hpp"
#include "sdk/host_link.hpp"
#include "sdk/key_rows.hpp"
#include "sdk/media_units.hpp"
#include "sdk/plena_core.h"
#include "sdk/port_options.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::zx81_ace {

// One instance of the core: the operations the adapter forwards once it has checked the C
// arguments. Results the adapter copies out (units, devices, texts) stay valid until the
// next call of the same operation.
class Session : public sdk::MediaUnits<Session> {
 public:
  virtual ~Session() = default;

  virtual sdk::Result<void> reset(std::uint32_t kind) = 0;
  virtual sdk::Result<void> load_content(const sdk::ContentView& content) = 0;
  virtual sdk::Result<void> type_text(std::string_view text) = 0;
  virtual std::string typing_status() const = 0;
  virtual void typing_stop() = 0;

  // The one tape unit for the shared media operations, and its steps.
  using MediaTable = sdk::MediaTable<TapePlayer, devices::FloppyDrive, media::MediaFile>;
  static constexpr sdk::MediaRules media_rules{.position_no_unit = msg::position_no_unit,
                                               .save_no_unit = msg::save_no_unit,
                                               .tape_only_no_unit = sdk::msg::no_such_unit};
  virtual MediaTable media_table() const = 0;
  virtual sdk::Result<media::Tape> check_tape(std::string_view extension, const sdk::ContentView& content) const = 0;
  virtual sdk::Result<void> blank_tape(std::string_view extension) const = 0;
  virtual void insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension) = 0;
  virtual void eject_tape() = 0;
  virtual void play_tape() = 0;
  virtual void stop_tape() = 0;
  virtual void rewind_tape() = 0;
  virtual void seek_tape(std::uint32_t block) = 0;
  virtual sdk::Result<std::vector<std::uint8_t>> write_tape() = 0;
  virtual void tape_saved() = 0;
  virtual nlohmann::json tape_block_entry(const media::TapeBlock& block) const = 0;
  virtual bool run_frame() = 0;
  virtual void run_ticks(std::uint64_t ticks) = 0;
  virtual plena_video_frame video() const = 0;
  virtual plena_audio_buffer audio() const = 0;
  virtual sdk::Result<std::span<const plena_input_device>> input_devices() = 0;
  virtual sdk::Result<void> set_input(std::uint32_t port, const plena_input_state& state) = 0;
  virtual void load_state(sdk::StateReader& reader) = 0;
  virtual void save_state(sdk::StateWriter& writer) = 0;
  virtual void after_load_state() = 0;
  virtual std::string options() const = 0;
  virtual sdk::Result<bool> set_option(std::string_view id, const nlohmann::json& value) = 0;
  virtual void set_trace(plena_trace_fn fn, void* user) = 0;
  virtual std::string registers() const = 0;
  virtual sdk::Result<plena_memory_view> memory(std::uint32_t kind) = 0;
  virtual sdk::Result<std::uint8_t> peek(std::uint32_t address) const = 0;
  virtual sdk::Result<void> poke(std::uint32_t address, std::uint8_t value) = 0;

  // The adapter's name for set_trace.
  void trace(plena_trace_fn fn, void* user) { set_trace(fn, user); }

  sdk::MediaRecords media_records{};
};

// The session of one model: the machine and everything around it the host talks to.
template <class Model>
class ModelSession final : public Session {
 public:
  using Config = typename Model::Config;
  using Machine = typename Model::Machine;

  // Builds the machine, puts the ROM image (up to 8 KB) in, runs the power-on reset and
  // applies the definition's tape settings.
  ModelSession(Config&& config, sdk::HostLink host, std::span<const std::uint8_t> rom);

  sdk::Result<void> reset(std::uint32_t kind) override;
  sdk::Result<void> load_content(const sdk::ContentView& content) override;
  sdk::Result<void> type_text(std::string_view text) override;
  std::string typing_status() const override;
  void typing_stop() override;
  MediaTable media_table() const override;
  sdk::Result<media::Tape> check_tape(std::string_view extension, const sdk::ContentView& content) const override;
  sdk::Result<void> blank_tape(std::string_view extension) const override;
  void insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension) override {
    insert_tape_blocks(std::move(blocks), content, extension);
  }
  void eject_tape() override;
  void play_tape() override;
  void stop_tape() override;
  void rewind_tape() override;
  void seek_tape(std::uint32_t block) override;
  sdk::Result<std::vector<std::uint8_t>> write_tape() override;
  void tape_saved() override;
  nlohmann::json tape_block_entry(const media::TapeBlock& block) const override;
  bool run_frame() override;
  void run_ticks(std::uint64_t ticks) override;
  plena_video_frame video() const override;
  plena_audio_buffer audio() const override;
  sdk::Result<std::span<const plena_input_device>> input_devices() override;
  sdk::Result<void> set_input(std::uint32_t port, const plena_input_state& state) override;
  void load_state(sdk::StateReader& reader) override;
  void save_state(sdk::StateWriter& writer) override;
  void after_load_state() override;
  std::string options() const override;
  sdk::Result<bool> set_option(std::string_view id, const nlohmann::json& value) override;
  void set_trace(plena_trace_fn fn, void* user) override;
  std::string registers() const override;
  sdk::Result<plena_memory_view> memory(std::uint32_t kind) override;
  sdk::Result<std::uint8_t> peek(std::uint32_t address) const override;
  sdk::Result<void> poke(std::uint32_t address, std::uint8_t value) override;

  // Recomputes the keyboard rows from the host's keys, the typist and the joysticks.
  void apply_input();
  // Puts a read tape into the machine and names it in the unit.
  void insert_tape_blocks(media::Tape blocks, const sdk::ContentView& content, std::string_view extension);

  sdk::HostLink host;
  Config config;
  sdk::FastLoadReport fast_loading;
  std::unique_ptr<Machine> machine;
  Typist typist;
  // Ends when the ROM first waits for a key.
  StartUpTyping start_up;
  // Five seconds, long past either ROM's start: a machine that has not waited for a key by
  // then (blank or foreign ROMs) never will, and waiting text goes anyway.
  static constexpr std::uint32_t start_up_limit = 250;
  KeyCombo typing_keys;
  sdk::InputMap& input;
  std::vector<std::uint64_t> port_buttons;
  const KeyboardLayout* keyboard_layout;
  sdk::KeySet host_keys{};
  std::array<plena_input_device, sdk::max_joystick_ports + 1> device_list{};
  media::MediaFile tape_file;
  sdk::TraceOutput trace_output;

 private:
  void idle_typist();
  void feed_typist();
  sdk::Result<void> load_tape(const sdk::ContentView& content, std::string_view extension);
  sdk::Result<void> load_snapshot(const sdk::ContentView& content);
  void set_tape_flag(std::string_view id, bool on);
};

// The name in an Ace tape header (bytes 2 to 11): trailing spaces dropped, other bytes
// outside 32 to 126 shown as '?'.
std::string ace_header_name(std::span<const std::uint8_t> bytes);

// A warning for the host's log (request 1, level 2); dropped without a host.
void log_warning(const sdk::HostLink& host, const std::string& text);

// The Ace's tape check: a .tap opening with a Spectrum header is refused with
// wrong_machine (the host is told the machine), anything else goes to the Ace's readers.
sdk::Result<media::Tape> check_ace_tape(const sdk::HostLink& host, std::string_view extension,
                                        const sdk::ContentView& content);

extern template class ModelSession<Zx81Model>;
extern template class ModelSession<AceModel>;

using Zx81Session = ModelSession<Zx81Model>;
using AceSession = ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace
