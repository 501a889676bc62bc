/*
 * Gives the adapter one abstract interface over both machines, so code holding a Session needs no
 * knowledge of the model behind it. Running, typing, input, state, options and debugging are pure
 * virtual calls that a model's session fills in. Tape work goes through the MediaUnits base, which
 * is given this class as its template argument and finds here a table, a set of messages and the
 * single steps. Operations that can be refused return a Result.
 */
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "devices/floppy_drive.hpp"
#include "devices/tape_player.hpp"
#include "media/media_file.hpp"
#include "media/tape_block.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/media_units.hpp"
#include "sdk/plena_core.h"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::zx81_ace {

// One instance of the core: the operations the adapter forwards once it has checked the C
// arguments. Results the adapter copies out (units, devices, texts) stay valid until the
// next call of the same operation.
class Session : public sdk::MediaUnits<Session> {
 public:
  virtual ~Session() = default;

  // PLENA_RESET_POWER_CYCLE resets the whole machine. Any other kind restarts the CPU and leaves
  // RAM as it was. Both kinds drop text still being typed.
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
  // Const, and the place to refuse a tape: insert_tape takes the blocks returned here and has no
  // way to report an error.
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
  // Typed keys are fed before the machine runs, so a key chosen for a frame is held during that
  // same frame.
  virtual bool run_frame() = 0;
  virtual void run_ticks(std::uint64_t ticks) = 0;
  virtual plena_video_frame video() const = 0;
  virtual plena_audio_buffer audio() const = 0;
  virtual sdk::Result<std::span<const plena_input_device>> input_devices() = 0;
  virtual sdk::Result<void> set_input(std::uint32_t port, const plena_input_state& state) = 0;
  virtual void load_state(sdk::StateReader& reader) = 0;
  virtual void save_state(sdk::StateWriter& writer) = 0;
  // Must follow load_state, which leaves raw values in the machine and the typist.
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

}  // namespace plena::cores::zx81_ace
