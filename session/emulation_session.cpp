#include "session/emulation_session.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "devices/program_lines.hpp"
#include "sdk/state_file.hpp"
#include "session/frame_image.hpp"
#include "session/frame_steps.hpp"
#include "session/pacing.hpp"
#include "session/queue_clock.hpp"
#include "session/session_messages.hpp"
#include "session/two_call.hpp"
#include "session/typing_calls.hpp"

namespace plena {

namespace {

constexpr int64_t paused_wait_ms = 50;
constexpr uint32_t thumbnail_side = 128;

// The host hands the instance out and the session takes it back through the table,
// also while an exception unwinds the thread.
class InstanceGuard {
 public:
  explicit InstanceGuard(CoreHost& host) : host_(host) {}
  ~InstanceGuard() {
    if (host_.instance != nullptr) host_.core->table->destroy(host_.instance);
    host_.instance = nullptr;
  }
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

 private:
  CoreHost& host_;
};

bool same_unit(const MediaUnitInfo& a, const MediaUnitInfo& b) {
  return a.kind == b.kind && a.label == b.label && a.medium_name == b.medium_name && a.loaded == b.loaded &&
         a.modified == b.modified && a.sides == b.sides && a.side == b.side && a.write_protected == b.write_protected &&
         a.position == b.position && a.length == b.length && a.active == b.active;
}

bool same_units(const std::vector<MediaUnitInfo>& a, const std::vector<MediaUnitInfo>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_unit(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

EmulationSession::EmulationSession(SessionConfig config)
    : config_(std::move(config)),
      events(session_queue_limit, &output_ready),
      audio_ring(&output_ready),
      paused_(config_.start_paused),
      emulation_thread_([this](std::stop_token stop) { thread_main(std::move(stop)); }) {}

EmulationSession::~EmulationSession() {
  emulation_thread_.request_stop();
  // With a full queue the Stop is lost; the stop request ends the loop instead.
  commands.push(commands::Stop{}, 0);
  if (emulation_thread_.joinable()) {
    emulation_thread_.request_stop();
    emulation_thread_.join();
  }
}

bool EmulationSession::send(const SessionCommand& command, int64_t timeout_ms) {
  return commands.push(command, timeout_ms);
}

std::vector<MediaUnitInfo> EmulationSession::media_snapshot() const {
  std::lock_guard lock(media_mutex_);
  return media_units_;
}

TypingStatus EmulationSession::typing_snapshot() const {
  std::lock_guard lock(typing_mutex_);
  return typing_progress_;
}

std::uint64_t EmulationSession::typing_jobs_taken() const {
  std::lock_guard lock(typing_mutex_);
  return typing_jobs_taken_;
}

void EmulationSession::report_error(SessionError error) {
  if (error.output_lost || error.file_unusable) {
    // A write that failed but that a later one may still land is only a detail: if it never
    // lands, the end of the run reports the loss once, with the same cause (the window's
    // bar shows the failure at once).
    config_.logger.log(error.retried ? LogLevel::debug : LogLevel::error, session_msg::output_lost_log, error.message);
  } else {
    config_.logger.error(session_msg::report_log, error.message, error_kind_name(static_cast<uint32_t>(error.kind)));
  }
  error.logged = true;
  post(events::ErrorReported{std::move(error)});
}

void EmulationSession::report_status(const CoreHost& host, plena_status status) {
  if (auto checked = host.check_core_result(status); !checked) report_error(std::move(checked.error()));
}

void EmulationSession::clear_rewind() {
  if (rewind_history_) rewind_history_->clear();
}

void EmulationSession::thread_main(std::stop_token stop) {
  try {
    run_loop(stop);
    return;
  } catch (const std::exception& e) {
    report_error(SessionError{ErrorKind::internal, fmt::format(session_msg::thread_exception, e.what()), {}});
  } catch (...) {
    report_error(SessionError{ErrorKind::internal, std::string(session_msg::thread_exception_unknown), {}});
  }
  post(events::SessionEnded{});
}

void EmulationSession::forward_trace(void* user, const char* text, std::size_t length) noexcept {
  auto* session = static_cast<EmulationSession*>(user);
  try {
    if (session->config_.trace_sink) session->config_.trace_sink(std::string_view(text, length));
  } catch (...) {
    // A trace line that cannot be written must not stop the machine.
  }
}

void EmulationSession::run_loop(const std::stop_token& stop) {
  if (config_.core == nullptr || config_.definition == nullptr) {
    report_error(SessionError{ErrorKind::invalid_argument, std::string(session_msg::no_core_or_machine), {}});
    post(events::SessionEnded{});
    return;
  }
  HostContext context = make_host_context(config_.logger, config_.bios_folder, config_.saves_folder,
                                          config_.states_folder, config_.pixel_formats);
  context.rom_images = config_.rom_images;
  install_file_services(context);

  auto created = CoreHost::create(*config_.core, config_.definition->id, config_.document, &context);
  if (!created) {
    report_error(std::move(created.error()));
    post(events::SessionEnded{});
    return;
  }
  CoreHost host = *created;
  InstanceGuard guard(host);
  if (!start_machine(host)) {
    post(events::SessionEnded{});
    return;
  }

  publish_frame_pace();
  bool running = true;
  while (running) {
    if (stop.stop_requested()) break;
    while (running) {
      auto command = commands.pop();
      if (!command) break;
      running = handle_command(host, *command);
      sync_media_and_status(host);
    }
    if (!running) break;
    if (paused_) {
      if (!commands.wait(paused_wait_ms)) continue;
      if (auto command = commands.pop()) {
        running = handle_command(host, *command);
        sync_media_and_status(host);
      }
      continue;
    }
    if (key_hold_waits()) {
      // The window has not yet seen the person hold the key that long.
      commands.wait(1);
      continue;
    }
    run_one_frame(host, stop);
  }

  finish_media(host);
  post(events::SessionEnded{});
}

bool EmulationSession::chosen_at_start(CoreHost& host, const std::string& id) const {
  const auto& declared = config_.definition->options;
  if (std::none_of(declared.begin(), declared.end(), [&](const MachineOption& option) { return option.id == id; })) {
    return false;
  }
  // The definition declares it, but the running core does not list it among the options
  // it changes: the option reshapes the machine through the definition before it is built.
  const auto listed = fetch_core_text(
      [&](char* buffer, std::size_t* length) { return host.core->table->options(host.instance, buffer, length); });
  if (!listed) return true;
  const nlohmann::json runtime = parse_core_json(*listed);
  if (!runtime.is_array()) return true;
  return std::none_of(runtime.begin(), runtime.end(), [&](const nlohmann::json& option) {
    return option.is_object() && option.contains("id") && option["id"] == id;
  });
}

bool EmulationSession::start_machine(CoreHost& host) {
  if (config_.input_script) {
    for (const auto& [id, value] : config_.input_script->options) {
      if (auto set = host.set_option(id, value); !set) {
        if (chosen_at_start(host, id)) {
          report_error(SessionError{set.error().kind, fmt::format(session_msg::option_chosen_at_start, id), {}});
        } else {
          report_error(std::move(set.error()));
        }
      }
    }
  }
  if (config_.initial_content) {
    if (!use_working_copy(host, *config_.initial_content, std::nullopt)) return false;
    if (auto loaded = host.load_content(*config_.initial_content); !loaded) {
      media_->content_refused(config_.initial_content->name);
      report_error(std::move(loaded.error()));
      return false;
    }
    content_placed(host, config_.initial_content->name, std::nullopt);
  }
  load_machine_save_memory(host);
  if (config_.trace_sink) report_status(host, host.core->table->trace(host.instance, &forward_trace, this));

  const std::optional<AudioFormat> audio = host.context->audio_format;
  audio_ring.set_format(audio ? audio->sample_rate : 0, audio ? audio->channels : 0, config_.audio_latency_ms);

  std::vector<InputDeviceInfo> devices;
  if (auto listed = host.input_devices()) {
    devices = std::move(*listed);
  } else {
    report_error(std::move(listed.error()));
  }
  sync_media_and_status(host);
  if (config_.rewind_enabled) {
    rewind_history_.emplace(rewind_period(config_.definition->refresh_hz), config_.rewind_budget);
  }
  post(events::MachineStarted{audio_ring.sample_rate(), audio_ring.channels(), audio_ring.target_fill(),
                              host.context->video_geometry.value_or(VideoGeometry{}), std::move(devices)});
  return true;
}

void EmulationSession::run_one_frame(CoreHost& host, const std::stop_token& stop) {
  if (frames_run_ >= config_.type_at_frame) start_up_typing(host);
  for (SessionError& error : plena::apply_input(host, input_block, input_mutex, &keys_held_))
    report_error(std::move(error));
  apply_script_events(host);
  if (!active_cheats_.empty()) apply_cheats(host, active_cheats_);

  if (auto ran = host.check_core_result(host.core->table->run_frame(host.instance)); !ran) {
    report_error(std::move(ran.error()));
    paused_ = true;
    post(events::Paused{});
    return;
  }
  ++frames_run_;
  frames_run_shared_.store(frames_run_, std::memory_order_relaxed);
  if (rewind_history_) {
    ++rewind_history_->frame_counter;
    if (rewind_history_->frame_counter % rewind_history_->period() == 0) capture_rewind_point(host);
  }
  if (frames_run_ % 10 == 0) {
    sync_media_and_status(host);
    autosave_sram(host);
  } else if (text_job_followed_) {
    poll_typing_status(host);
  }
  pace(host, stop);
  if (run_frames_active_) run_frames_bookkeeping(host);
}

void EmulationSession::start_up_typing(CoreHost& host) {
  // The program goes first and the text after its job: a program load cancels whatever is
  // being typed, and the text is often the command that runs the program.
  if (config_.basic_program) {
    commands::BasicLoad load;
    load.program = std::move(config_.basic_program->text);
    load.options = config_.basic_program->options;
    config_.basic_program.reset();
    start_program_text_ = load.program;
    if (auto loaded = plena::basic_load(host, load.program, load.options); !loaded) {
      report_error(std::move(loaded.error()));
    } else {
      start_program_running_ = true;
    }
    poll_typing_status(host);
    // Without a typing status the job cannot be followed; the text then goes at once.
    if (!typing_polling_) start_program_running_ = false;
  }
  if (!config_.type_text.empty() && !start_program_running_) {
    const std::string text = std::exchange(config_.type_text, std::string());
    if (auto typed = host.type_text(text); !typed) {
      report_error(std::move(typed.error()));
    } else {
      start_text_typed_ = true;
    }
  }
}

namespace {

SessionError start_up_error(std::string_view message) {
  SessionError error{ErrorKind::invalid_argument, std::string(message), {}};
  error.start_up = true;
  return error;
}

// The same, found when the frames asked for ran out.
SessionError run_end_error(std::string_view message) {
  SessionError error = start_up_error(message);
  error.at_run_end = true;
  return error;
}

// Why a job that still runs waits, as its core tells it: the machine is not at its prompt,
// or stopped taking keys (with the line); none when more frames would do.
const TypingIssue* waiting_cause(const TypingStatus& status) {
  const auto cause = std::find_if(status.issues.begin(), status.issues.end(), [](const TypingIssue& issue) {
    return issue.code == TypingIssueCode::not_at_prompt || issue.code == TypingIssueCode::no_response;
  });
  return cause != status.issues.end() ? &*cause : nullptr;
}

std::string_view waiting_reason(const TypingIssue& cause) {
  return cause.code == TypingIssueCode::not_at_prompt ? session_msg::reason_not_at_prompt
                                                      : session_msg::reason_no_response;
}

}  // namespace

void EmulationSession::check_start_up_typing_done(CoreHost& host) {
  report_keys_unread(host);
  if (start_program_running_ && typing_polling_) {
    const auto status = plena::typing_status(host);
    if (status && status->outcome == TypingOutcome::running) {
      if (const TypingIssue* cause = waiting_cause(*status)) {
        report_error(run_end_error(fmt::format(session_msg::start_program_failed, waiting_reason(*cause))));
        return;
      }
    }
  }
  if (config_.basic_program || start_program_running_) {
    report_error(run_end_error(session_msg::start_program_cut));
    return;
  }
  if (!config_.type_text.empty()) {
    report_error(run_end_error(session_msg::start_text_cut));
    return;
  }
  if (!start_text_typed_ || !typing_polling_) return;
  auto status = plena::typing_status(host);
  if (!status || status->program || status->outcome != TypingOutcome::running) return;
  const TypingIssue* cause = waiting_cause(*status);
  if (cause == nullptr) {
    report_error(run_end_error(session_msg::start_text_cut));
  } else if (cause->line != 0) {
    report_error(run_end_error(fmt::format(session_msg::start_text_failed_line, waiting_reason(*cause), cause->line)));
  } else {
    report_error(run_end_error(fmt::format(session_msg::start_text_failed, waiting_reason(*cause))));
  }
}

void EmulationSession::report_keys_unread(CoreHost& host) {
  if (!start_text_typed_ || !typing_polling_) return;
  const auto status = plena::typing_status(host);
  if (!status || status->program || status->keys_unread == 0) return;
  if (status->keys_unread == 1) {
    config_.logger.warn(session_msg::start_text_key_unread);
  } else {
    config_.logger.warn(session_msg::start_text_keys_unread, status->keys_unread);
  }
}

void EmulationSession::follow_start_program(const TypingStatus& status) {
  if (!start_program_running_ || status.outcome == TypingOutcome::running) return;
  start_program_running_ = false;
  // A job that went through to its end without some lines (the machine rejected them, or
  // they could not be read) did not load the program given either.
  const auto dropped = std::find_if(status.issues.begin(), status.issues.end(),
                                    [](const TypingIssue& issue) { return issue.code != TypingIssueCode::character; });
  const bool failed = status.outcome == TypingOutcome::failed ||
                      (status.outcome == TypingOutcome::stopped && !status.issues.empty()) ||
                      (status.outcome == TypingOutcome::done && dropped != status.issues.end());
  if (!failed) return;
  // The text typed after the program was meant for it (often the RUN): without the whole
  // program it is not typed.
  config_.type_text.clear();
  std::string_view reason = session_msg::reason_other;
  std::uint64_t line = 0;
  if (!status.issues.empty()) {
    const TypingIssue& cause = status.outcome == TypingOutcome::done ? *dropped : status.issues.back();
    line = cause.line;
    switch (cause.code) {
      case TypingIssueCode::not_at_prompt: reason = session_msg::reason_not_at_prompt; break;
      case TypingIssueCode::memory: reason = session_msg::reason_memory; break;
      case TypingIssueCode::no_response: reason = session_msg::reason_no_response; break;
      case TypingIssueCode::character: reason = session_msg::reason_character; break;
      case TypingIssueCode::line_number:
        // The detail is the number's digits: all zeros is below the lowest line.
        reason = !cause.detail.empty() && cause.detail.find_first_not_of('0') == std::string::npos
                     ? session_msg::reason_line_number_zero
                     : session_msg::reason_line_number;
        break;
      case TypingIssueCode::syntax:
        // A core that knows why gives the reason itself.
        reason = cause.detail.empty() ? session_msg::reason_syntax : std::string_view(cause.detail);
        break;
      case TypingIssueCode::escape: reason = session_msg::reason_escape; break;
      case TypingIssueCode::number: reason = session_msg::reason_number; break;
      case TypingIssueCode::line_too_long: reason = session_msg::reason_line_too_long; break;
      default: break;
    }
  }
  std::optional<std::uint32_t> basic_line;
  for (const NumberedLine& text_line : split_text_lines(start_program_text_)) {
    if (text_line.source_line == line) basic_line = read_line_number(text_line.text);
  }
  const std::string message = line == 0 ? fmt::format(session_msg::start_program_failed, reason)
                              : basic_line
                                  ? fmt::format(session_msg::start_program_failed_basic_line, reason, *basic_line, line)
                                  : fmt::format(session_msg::start_program_failed_line, reason, line);
  report_error(start_up_error(message));
}

void EmulationSession::apply_script_events(CoreHost& host) {
  if (!config_.input_script) return;
  const auto& events_list = config_.input_script->events;
  while (script_cursor_ < events_list.size() && events_list[script_cursor_].frame <= frames_run_) {
    plena_input_state state = events_list[script_cursor_].state;
    report_status(host, host.core->table->set_input(host.instance, events_list[script_cursor_].port, &state));
    ++script_cursor_;
  }
}

void EmulationSession::run_frames_bookkeeping(CoreHost& host) {
  bool idle_done = false;
  if (stop_after_load_) {
    const plena_core_api& table = *host.core->table;
    uint32_t count = 0;
    const plena_status listed = table.media_list(host.instance, nullptr, &count);
    bool active = false;
    if ((listed == PLENA_STATUS_OK || listed == PLENA_STATUS_BUFFER_TOO_SMALL) && count > 0) {
      // A unit that moved since the previous frame was active as well, even if it never ran.
      const bool known = unit_positions_.size() == count;
      unit_positions_.resize(count);
      for (uint32_t unit = 0; unit < count; ++unit) {
        plena_media_position position{};
        if (table.media_position(host.instance, unit, &position) != PLENA_STATUS_OK) continue;
        const bool moved = known && position.position != unit_positions_[unit];
        unit_positions_[unit] = position.position;
        // Every unit is looked at: each follows its own loads from frame to frame.
        if (load_rule_.counts(host, unit, position, moved, frames_run_)) active = true;
      }
    }
    if (active) {
      load_seen_ = true;
      after_load_count_ = 0;
    } else {
      if (load_seen_ && after_load_count_ < after_load_frames_) ++after_load_count_;
      idle_done = load_seen_ && after_load_count_ >= after_load_frames_;
    }
  }
  --run_frames_left_;
  if (idle_done || run_frames_left_ == 0) {
    check_start_up_typing_done(host);
    run_frames_active_ = false;
    run_skip_audio_ = false;
    stop_after_load_ = false;
    paused_ = true;
    post(events::RunFramesDone{frames_run_, idle_done});
  }
}

void EmulationSession::sync_media_and_status(CoreHost& host) {
  poll_typing_status(host);
  sync_save_memory(host);
  auto listed = host.media_list();
  if (!listed) return;
  if (write_back_due(*listed)) {
    write_back_media(host, true);
    listed = host.media_list();
    if (!listed) return;
  }
  store_media_units(std::move(*listed));
}

void EmulationSession::store_media_units(std::vector<MediaUnitInfo> units) {
  std::lock_guard lock(media_mutex_);
  if (!same_units(units, media_units_)) media_units_ = std::move(units);
}

void EmulationSession::poll_typing_status(CoreHost& host) {
  if (!typing_polling_) return;
  auto status = plena::typing_status(host);
  if (!status) {
    typing_polling_ = false;
    if (status.error().kind != ErrorKind::unsupported) report_error(std::move(status.error()));
    return;
  }
  follow_start_program(*status);
  if (status->outcome != TypingOutcome::running) text_job_followed_ = false;
  std::lock_guard lock(typing_mutex_);
  if (*status != typing_progress_) typing_progress_ = std::move(*status);
}

void EmulationSession::capture_rewind_point(CoreHost& host) {
  auto state = host.save_state();
  if (!state) {
    // A core without states answers the same on every point: rewind just stays off,
    // with nothing to tell the user on each run.
    if (state.error().kind == ErrorKind::unsupported) {
      rewind_history_.reset();
      return;
    }
    report_error(
        SessionError{state.error().kind, fmt::format(session_msg::rewind_save_failed, state.error().message), {}});
    rewind_history_.reset();
    return;
  }
  auto compressed = sdk::compress_bytes(*state);
  if (!compressed) {
    report_error(SessionError{ErrorKind::internal, std::string(session_msg::rewind_compress_failed), {}});
    rewind_history_.reset();
    return;
  }
  Thumbnail thumbnail;
  if (fetch_video(host, thumbnail_frame_))
    thumbnail = downscale_frame(thumbnail_frame_, thumbnail_side, thumbnail_side);
  rewind_history_->push(std::move(*compressed), state->size(), std::move(thumbnail));
}

bool EmulationSession::fetch_video(const CoreHost& host, VideoFrame& frame) {
  if (auto fetched = plena::fetch_video(host, frames_run_, frame); !fetched) {
    report_error(std::move(fetched.error()));
    return false;
  }
  return true;
}

bool EmulationSession::fetch_and_publish(const CoreHost& host) {
  if (!fetch_video(host, frame_buffers.back_frame())) return false;
  frame_buffers.publish();
  return true;
}

bool EmulationSession::push_audio(const CoreHost& host, const std::stop_token& stop) {
  const auto wait_ms = static_cast<uint32_t>(std::min<uint64_t>(config_.audio_full_waits, UINT32_MAX));
  auto pushed = plena::push_audio(host, audio_ring, wait_ms, stop, {});
  if (!pushed) {
    report_error(std::move(pushed.error()));
    return false;
  }
  if (pushed->overrun) post(events::AudioOverrun{pushed->dropped});
  return pushed->overrun;
}

void EmulationSession::restart_pace() noexcept {
  pace_frames_ = 0;
  pace_start_ns_ = steady_now_ns();
}

void EmulationSession::pace_by_clock(uint32_t speed, bool late_restarts) {
  ++pace_frames_;
  const uint64_t target = pace_target_ns(config_.definition->refresh_hz, pace_frames_, speed);
  const int64_t now = steady_now_ns();
  // A frame held up for longer than one sleep (by the waits for room before the overrun, or
  // by a busy host) starts the count again: catching up would be running free.
  if (late_restarts && (target == 0 || now - pace_start_ns_ > static_cast<int64_t>(target) + longest_pace_sleep_ns)) {
    restart_pace();
    return;
  }
  sleep_steady_ns(pace_delay_ns(target, now - pace_start_ns_));
}

void EmulationSession::publish_frame_pace() {
  const double hz = config_.definition->refresh_hz;
  const double period = hz > 0.0 ? 1e9 / hz : static_cast<double>(default_frame_period_ns);
  const std::lock_guard lock(input_mutex);
  input_block.frame_ns = speed_ == 0 ? 0 : static_cast<int64_t>(period / speed_);
}

bool EmulationSession::key_hold_waits() {
  const std::lock_guard lock(input_mutex);
  return input_block.hold_waits();
}

void EmulationSession::pace(CoreHost& host, const std::stop_token& stop) {
  // A key a person holds lasts for the machine as long as it does for the person: the free
  // run of a load waits while one is down, or the machine would take it for hundreds of
  // frames and repeat it.
  const bool fast_loading = config_.fast_load_turbo && host.context->fast_loading && !keys_held_;
  const bool unthrottled = run_unthrottled(run_frames_active_, speed_, fast_loading);
  const bool loading = unthrottled && speed_ == 1;
  if (unthrottled != unthrottled_ || loading != unthrottled_loading_) {
    unthrottled_ = unthrottled;
    unthrottled_loading_ = loading;
    last_display_ns_ = 0;
    // The window tells a load from a drive's own work by what the units do as the free run
    // starts: it reads them as they are now, not as the last round of ten frames left them.
    if (auto listed = host.media_list()) store_media_units(std::move(*listed));
    post(events::ThrottleChanged{unthrottled, loading});
  }
  if (!unthrottled) {
    fetch_and_publish(host);
    if (run_skip_audio_ || audio_ring.channels() == 0) return;
    if (push_audio(host, stop)) {
      // While the ring drops, nobody reading it paces the machine any more (the sound device
      // stalled, or reads too slowly): the wall clock does, at the machine's own rate.
      pace_by_clock(1, true);
    } else {
      restart_pace();
    }
    return;
  }
  const int64_t now = steady_now_ns();
  if (now - last_display_ns_ >= display_interval_ns) {
    last_display_ns_ = now;
    fetch_and_publish(host);
  }
  if (speed_ < 2 || fast_loading) {
    restart_pace();
    return;
  }
  pace_by_clock(speed_, false);
}

}  // namespace plena
