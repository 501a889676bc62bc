/*
 * Carries out the commands sent to a running session, with one overload of on() per record, chosen
 * by visiting the variant. A handler calls the core through the host and answers with an event, or
 * reports an error when a step fails; a failed command still returns true, as Stop alone returns
 * false. Handlers that replace or remove a medium first write modified media back, then forget
 * what was held for the unit, and bind a working copy only once the core has accepted the new
 * medium. Changing media or loading a state file also clears the rewind history.
 */
#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "sdk/state_file.hpp"
#include "session/emulation_session.hpp"
#include "session/media_messages.hpp"
#include "session/media_port.hpp"
#include "session/queue_clock.hpp"
#include "session/session_messages.hpp"
#include "util/ascii.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"

namespace plena {

namespace {

// 512 MiB, the limit given to read_file for a state file.
constexpr uint64_t state_file_limit = 0x20000000;
constexpr uint32_t memory_kind_ram = 2;

}  // namespace

// The record is passed by reference and a handler may move data out of it, as SetCheats does with
// its pokes, so the command is not to be used again afterwards.
bool EmulationSession::handle_command(CoreHost& host, SessionCommand& command) {
  return std::visit([this, &host](auto& record) { return on(host, record); }, command);
}

// Run control.

bool EmulationSession::on(CoreHost&, commands::Pause&) {
  paused_ = true;
  post(events::Paused{});
  return true;
}

bool EmulationSession::on(CoreHost&, commands::Resume&) {
  // A counted run that a pause cut goes on with the frames it had left: a window run given a
  // number of frames still ends when the user paused it on the way.
  paused_ = false;
  // Time spent paused must not count against the frames due, so the frame count and its anchor
  // start afresh together.
  pace_frames_ = 0;
  pace_start_ns_ = steady_now_ns();
  post(events::Resumed{});
  return true;
}

// A count of 0 changes nothing, not even a pause. Any other count replaces the run under way and
// ends the pause.
bool EmulationSession::on(CoreHost& host, commands::RunFrames& command) {
  if (command.frames == 0) return true;
  run_frames_left_ = command.frames;
  run_frames_active_ = true;
  run_skip_audio_ = command.skip_audio;
  // Cleared first, so a run without the option does not inherit the rule of the run before it.
  stop_after_load_ = false;
  if (command.stop_after_load) {
    after_load_frames_ = std::max<uint64_t>(*command.stop_after_load, 1);
    after_load_count_ = 0;
    load_seen_ = false;
    // What an earlier run noted is dropped, so the watch for a load starts from nothing.
    unit_positions_.clear();
    load_rule_.start(host);
    stop_after_load_ = true;
  }
  paused_ = false;
  return true;
}

bool EmulationSession::on(CoreHost&, commands::SetSpeed& command) {
  speed_ = command.speed;
  // The frames counted so far were due at the old speed. At 20 ms a frame, 100 frames are due
  // after 1 s at speed 2 but after 0.5 s at speed 4, so the anchor is set anew.
  pace_frames_ = 0;
  pace_start_ns_ = steady_now_ns();
  publish_frame_pace();
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::Reset& command) {
  report_status(host, host.core->table->reset(host.instance, command.kind));
  return true;
}

bool EmulationSession::on(CoreHost&, commands::Stop&) { return false; }

// Typing and BASIC.

bool EmulationSession::on(CoreHost& host, commands::TypeText& command) {
  if (auto typed = host.type_text(command.text); !typed) {
    report_error(std::move(typed.error()));
  } else {
    text_job_followed_ = true;
  }
  // A job may end between two looks of the window at the snapshot; the count tells it that
  // the snapshot it reads is of this job or a later one.
  poll_typing_status(host);
  // The count rises only after the poll, so whoever sees the new count finds a snapshot no older
  // than this job. Refused text is counted too.
  const std::lock_guard lock(typing_mutex_);
  ++typing_jobs_taken_;
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::BasicLoad& command) {
  basic_load_and_poll(host, command);
  return true;
}

void EmulationSession::basic_load_and_poll(CoreHost& host, const commands::BasicLoad& command) {
  if (auto loaded = plena::basic_load(host, command.program, command.options); !loaded) {
    report_error(std::move(loaded.error()));
  }
  poll_typing_status(host);
}

bool EmulationSession::on(CoreHost& host, commands::TypingStop&) {
  report_status(host, host.core->table->typing_stop(host.instance));
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::BasicList&) {
  if (auto listing = host.basic_list()) {
    post(events::BasicListing{std::move(*listing)});
  } else {
    report_error(std::move(listing.error()));
  }
  return true;
}

// Content and machine state.

bool EmulationSession::on(CoreHost& host, commands::LoadContent& command) {
  // Written back while the core still holds the media, and before the working copy is opened, so
  // that opening the same medium again can find its latest bytes.
  write_back_media(host, false);
  forget_all_units();
  // On false the reason has been reported already, and the rewind history is still whole.
  if (!use_working_copy(host, command.content, std::nullopt)) return true;
  // Dropped before the core is asked, so the points are gone even when the load fails; MediaInsert
  // drops them only on success.
  clear_rewind();
  if (auto loaded = host.load_content(command.content)) {
    content_placed(host, command.content.name, std::nullopt);
    post(events::ContentLoaded{});
  } else {
    // Lets go of the copy opened above, which would otherwise stay held for a medium that is in no
    // unit.
    media_->content_refused(command.content.name);
    report_error(std::move(loaded.error()));
  }
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::SaveState& command) {
  auto state = host.save_state();
  if (!state) {
    report_error(std::move(state.error()));
    return true;
  }
  sdk::StateFile header;
  // LoadState compares this id before it hands a state to the core.
  header.machine_id = config_.definition->id;
  header.core_version = host.core->version;
  auto file = sdk::write_state_file(header, *state);
  if (!file) {
    report_error(SessionError{ErrorKind::internal, std::move(file.error()), {}});
    return true;
  }
  if (auto written = write_file(command.path, *file); !written) {
    report_error(SessionError{ErrorKind::internal, file_error_text(written.error()), {}});
    return true;
  }
  post(events::StateSaved{command.path});
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::LoadState& command) {
  auto bytes = read_file(command.path, state_file_limit);
  if (!bytes) {
    report_error(SessionError{ErrorKind::internal, std::move(bytes.error().message), {}});
    return true;
  }
  auto file = sdk::read_state_file(*bytes);
  if (!file) {
    report_error(SessionError{ErrorKind::state_incompatible, std::move(file.error()), {}});
    return true;
  }
  // Checked before the core sees any of the state, so a file of another machine leaves the running
  // one untouched. The core version in the header is not compared here.
  if (file->machine_id != config_.definition->id) {
    report_error(SessionError{
        ErrorKind::state_incompatible,
        fmt::format(session_msg::state_of_other_machine, printable_excerpt(file->machine_id), config_.definition->id),
        {}});
    return true;
  }
  const plena_status status = host.core->table->load_state(host.instance, file->state.data(), file->state.size());
  if (auto loaded = host.check_core_result(status); !loaded) {
    report_error(std::move(loaded.error()));
    return true;
  }
  // The points belong to the run before the load. They go only once the core has taken the state,
  // so a refused file costs no history.
  clear_rewind();
  fetch_and_publish(host);
  post(events::StateLoaded{command.path});
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::SetOption& command) {
  if (auto set = host.set_option(command.id, command.value)) {
    post(events::OptionSet{command.id, *set});
  } else {
    report_error(std::move(set.error()));
  }
  return true;
}

// Media.

bool EmulationSession::on(CoreHost& host, commands::MediaInsert& command) {
  write_back_media(host, false);
  forget_unit(command.unit, true);
  if (!use_working_copy(host, command.content, command.unit)) return true;
  if (auto inserted = host.media_insert(command.unit, command.content)) {
    // Binding comes after the insertion, since only then does the unit hold the medium its copy
    // belongs to.
    content_placed(host, command.content.name, command.unit);
    clear_rewind();
  } else {
    media_->content_refused(command.content.name);
    report_error(std::move(inserted.error()));
  }
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::MediaEject& command) {
  // Has to come before the eject: afterwards the core no longer holds the medium to be saved.
  write_back_media(host, false);
  forget_unit(command.unit, false);
  if (auto ejected = host.check_core_result(host.core->table->media_eject(host.instance, command.unit))) {
    clear_rewind();
  } else {
    report_error(std::move(ejected.error()));
  }
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::MediaControl& command) {
  const plena_status status = host.core->table->media_control(host.instance, command.unit, command.order);
  // Protection is remembered only when the core accepted the order, so the record agrees with the
  // drive. The status is reported below for each order, accepted or not.
  if (status == PLENA_STATUS_OK &&
      (command.order == PLENA_MEDIA_PROTECT_ON || command.order == PLENA_MEDIA_PROTECT_OFF)) {
    HostMediaPort port(host);
    media_->remember_protection(command.unit, command.order == PLENA_MEDIA_PROTECT_ON, port);
  }
  report_status(host, status);
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::MediaSeek& command) {
  report_status(host, host.core->table->media_seek(host.instance, command.unit, uint64_t{command.block}));
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::NewMedium& command) {
  auto units = host.media_list();
  if (!units) {
    report_error(std::move(units.error()));
    return true;
  }
  // Tested before anything is written back or forgotten; it also guards the index below.
  if (command.unit >= units->size()) {
    report_error(
        SessionError{ErrorKind::invalid_argument, fmt::format(session_msg::new_medium_no_unit, command.unit), {}});
    return true;
  }
  const uint32_t kind = (*units)[command.unit].kind;
  write_back_media(host, false);
  forget_unit(command.unit, false);
  // The command's own name comes first, then the session's name for the kind; whatever is not a
  // tape takes the disk name.
  const std::string& base = !command.base_name.empty() ? command.base_name
                            : kind == PLENA_MEDIA_TAPE ? config_.new_tape_name
                                                       : config_.new_disk_name;
  Content blank;
  blank.kind = kind;
  auto name = new_medium_name(base, command.extension);
  // The core has not been called to insert anything yet, so the old medium is still in the unit
  // when this fails.
  if (!name) {
    report_error(SessionError{ErrorKind::invalid_argument, fmt::format(messages::invalid_name, command.extension), {}});
    return true;
  }
  blank.name = std::move(*name);
  if (auto inserted = host.media_insert(command.unit, blank); !inserted) {
    report_error(std::move(inserted.error()));
    return true;
  }
  content_placed(host, blank.name, command.unit);
  clear_rewind();
  // A blank medium the core already counts as modified reaches its file at once; nothing
  // the machine wrote is in it yet, so there is nothing to report.
  report_write_back_ = false;
  write_back_media(host, false);
  // Switched on again so that later write-backs are reported; a return added between the two
  // assignments would leave them silent.
  report_write_back_ = true;
  return true;
}

// Exports the unit's medium to a chosen file. An empty or unknown unit, or a path that is the
// medium's original file, is answered with an outcome in the event instead of an error, and
// nothing is written then.
bool EmulationSession::on(CoreHost& host, commands::SaveMediumAs& command) {
  using events::SaveAsOutcome;
  auto units = host.media_list();
  if (!units) {
    report_error(std::move(units.error()));
    return true;
  }
  if (command.unit >= units->size() || (*units)[command.unit].loaded == 0) {
    post(events::MediumSavedAs{command.unit, command.path, SaveAsOutcome::nothing_inserted});
    return true;
  }
  const std::string medium_name = (*units)[command.unit].medium_name;
  if (is_original_file(medium_name, command.path)) {
    post(events::MediumSavedAs{command.unit, command.path, SaveAsOutcome::original_file});
    return true;
  }
  write_back_media(host, false);
  auto bytes = host.media_save(command.unit);
  if (!bytes) {
    report_error(std::move(bytes.error()));
    return true;
  }
  if (auto written = write_file(command.path, *bytes); !written) {
    report_error(SessionError{ErrorKind::internal, file_error_text(written.error()), {}});
    return true;
  }
  config_.logger.info(session_msg::saved_as, medium_name, path_message_text(command.path));
  post(events::MediumSavedAs{command.unit, command.path, SaveAsOutcome::saved});
  return true;
}

// The event is posted even when the listing fails, with no blocks and after the error, so a
// waiting caller still gets its answer. The position stays 0 when the unit cannot be found.
bool EmulationSession::on(CoreHost& host, commands::MediaBlocks& command) {
  std::vector<MediaBlockInfo> blocks;
  if (auto listed = host.media_blocks(command.unit)) {
    blocks = std::move(*listed);
  } else {
    report_error(std::move(listed.error()));
  }
  uint64_t position = 0;
  if (auto units = host.media_list(); units && command.unit < units->size()) position = (*units)[command.unit].position;
  post(events::MediaBlocksReady{command.unit, std::move(blocks), position});
  return true;
}

// Rewind.

bool EmulationSession::on(CoreHost&, commands::SetRewind& command) {
  // Switching off discards the points. Switching on twice keeps the history already there.
  if (!command.enabled) {
    rewind_history_.reset();
  } else if (!rewind_history_) {
    rewind_history_.emplace(rewind_period(config_.definition->refresh_hz), config_.rewind_budget);
  }
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::RewindTo& command) {
  // The answer when rewind is off, no point exists or the id is unknown; the machine is left
  // alone.
  const events::Rewound not_done{0, false};
  if (!rewind_history_ || rewind_history_->points().empty()) {
    post(not_done);
    return true;
  }
  RewindHistory& history = *rewind_history_;
  // Kept from before the jump, because find sets the counter back and the age in the answer is
  // measured from here.
  const uint64_t counter = history.frame_counter;
  uint64_t id = 0;
  if (command.point) {
    id = *command.point;
  } else {
    const auto& points = history.points();
    // Going back to a point under half a period old would hardly move the machine, so the one
    // before it is taken if it exists. With a period of 50 and the last point at frame 500,
    // counter 520 gives 20 < 25 and picks the earlier point, while 525 picks the last.
    const bool just_taken =
        points.size() >= 2 && counter - std::min(counter, points.back().frame) < history.period() / 2;
    id = just_taken ? points[points.size() - 2].id : points.back().id;
  }
  const RewindPoint* point = history.lookup(id);
  if (point == nullptr) {
    post(not_done);
    return true;
  }

  // The newer points are dropped only once the machine has taken the older state, so a
  // damaged point or a refused state leaves the history as it was.
  constexpr uint64_t max32 = std::numeric_limits<uint32_t>::max();
  std::vector<uint8_t> state;
  // Both sizes must fit in 32 bits before a buffer is allocated and the stream inflated.
  bool inflated = point->state.size() <= max32 && point->raw_size <= max32;
  if (inflated) {
    state.resize(point->raw_size);
    inflated = sdk::uncompress_bytes(point->state, state);
  }
  if (!inflated) {
    report_error(SessionError{ErrorKind::internal, std::string(session_msg::rewind_point_damaged), {}});
    return true;
  }
  const plena_status status = host.core->table->load_state(host.instance, state.data(), state.size());
  if (auto loaded = host.check_core_result(status); !loaded) {
    report_error(std::move(loaded.error()));
    return true;
  }
  const uint64_t point_frame = point->frame;
  history.find(id);
  fetch_and_publish(host);
  // With the counter at 620, a point at frame 500 and a period of 50, the age is (120 + 25) / 50 =
  // 2.
  post(events::Rewound{rewind_age(counter, point_frame, history.period()), true});
  return true;
}

bool EmulationSession::on(CoreHost&, commands::ListRewind&) {
  // With rewind off an empty list is posted, so the request is answered either way.
  post(events::RewindList{rewind_history_ ? rewind_history_->list() : std::vector<RewindListEntry>{}});
  return true;
}

// RAM search and cheats.

bool EmulationSession::on(CoreHost& host, commands::MemorySearchStart& command) {
  // A null refine record stands for a new search, the step that sets the width; MemorySearchRefine
  // passes its record instead.
  ram_search_step(host, nullptr, command.wide);
  ram_search_report(host);
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::MemorySearchRefine& command) {
  ram_search_step(host, &command, false);
  ram_search_report(host);
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::MemorySearchReport&) {
  ram_search_report(host);
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::SetCheats& command) {
  active_cheats_ = validate_cheats(host, std::move(command.pokes));
  return true;
}

bool EmulationSession::on(CoreHost& host, commands::PokeOnce& command) {
  const std::vector<CheatPoke> pokes = validate_cheats(host, std::move(command.pokes));
  apply_cheats(host, pokes);
  return true;
}

// Writes into the core's RAM in list order, so of two pokes to one address the later one stays.
// Without a RAM view nothing is written or reported, and a poke beyond the RAM is skipped while
// the rest still apply.
void EmulationSession::apply_cheats(CoreHost& host, std::span<const CheatPoke> pokes) {
  if (pokes.empty()) return;
  // Fetched on each call, because the view holds only until the next call into the core.
  auto ram = host.memory(memory_kind_ram);
  if (!ram) return;
  const std::span<uint8_t> bytes = *ram;
  const uint64_t size = bytes.size();
  const bool big_endian = config_.definition->big_endian;
  for (const CheatPoke& poke : pokes) {
    const uint64_t a = poke.address;
    if (a >= size) continue;
    if (poke.wide == 0) {
      bytes[a] = static_cast<uint8_t>(poke.value);
      continue;
    }
    // A 16-bit value at the last byte is skipped whole, never half written. The subtraction cannot
    // wrap, as a is below size here.
    if (size - a < 2) continue;
    const auto high = static_cast<uint8_t>(poke.value >> 8);
    const auto low = static_cast<uint8_t>(poke.value);
    // 0x1234 is stored as 12 34 on a big-endian machine and as 34 12 otherwise, matching how
    // RamSearch reads a wide value.
    bytes[a] = big_endian ? high : low;
    bytes[a + 1] = big_endian ? low : high;
  }
}

}  // namespace plena
