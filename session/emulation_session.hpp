#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "session/audio_ring.hpp"
#include "session/command_queue.hpp"
#include "session/core_host.hpp"
#include "session/event_queue.hpp"
#include "session/frame_buffers.hpp"
#include "session/input_block.hpp"
#include "session/load_rule.hpp"
#include "session/media_persistence.hpp"
#include "session/ram_search.hpp"
#include "session/rewind_history.hpp"
#include "session/session_command.hpp"
#include "session/session_config.hpp"
#include "session/session_event.hpp"
#include "session/typing_calls.hpp"
#include "session/video_frame.hpp"
#include "session/wake_signal.hpp"

namespace plena {

// One running machine. The constructor starts the emulation thread, the only thread
// that calls into the core; the interface talks to it through the two queues, takes
// frames and audio from the buffers, writes input under the input mutex and copies the
// two snapshots. The object must not move once constructed.
class alignas(64) EmulationSession {
 public:
  // Throws std::system_error when the thread cannot be started.
  explicit EmulationSession(SessionConfig config);
  ~EmulationSession();
  EmulationSession(const EmulationSession&) = delete;
  EmulationSession& operator=(const EmulationSession&) = delete;

  // Queues a copy of the command; false when the queue stayed full for the time-out.
  bool send(const SessionCommand& command, int64_t timeout_ms);
  std::vector<MediaUnitInfo> media_snapshot() const;
  TypingStatus typing_snapshot() const;
  // How many typing commands the machine has taken; once a command is counted, the typing
  // snapshot shows its job (running, or how it ended).
  std::uint64_t typing_jobs_taken() const;
  // The frames the machine has run so far, read at any time from any thread: the frames
  // published lag behind it by as long as their reader was held.
  std::uint64_t frames_run() const noexcept { return frames_run_shared_.load(std::memory_order_relaxed); }

 private:
  SessionConfig config_;

 public:
  // Rings whenever the emulation thread queues an event or appends audio: a reader of
  // both (the headless run) sleeps on it instead of polling.
  WakeSignal output_ready;
  CommandQueue commands;
  EventQueue events;
  FrameTripleBuffer frame_buffers;
  AudioRing audio_ring;
  std::mutex input_mutex;
  InputBlock input_block;

 private:
  // Frame loop (emulation thread).
  void thread_main(std::stop_token stop);
  void run_loop(const std::stop_token& stop);
  bool start_machine(CoreHost& host);
  void run_one_frame(CoreHost& host, const std::stop_token& stop);
  // The machine's frame at the speed chosen, for the window's keys; and whether a key the
  // person holds has had as many frames as the window has seen it held.
  void publish_frame_pace();
  bool key_hold_waits();
  // An option the definition declares but the core cannot set while it runs: one that is
  // applied to the definition when the machine is built.
  bool chosen_at_start(CoreHost& host, const std::string& id) const;
  // The start-up text and program, once their frame has come.
  void start_up_typing(CoreHost& host);
  // Follows the start-up program's job in a fresh typing status: a job that failed is
  // reported, and any job that ended lets the start-up text be typed.
  void follow_start_program(const TypingStatus& status);
  // Before a run given a number of frames ends: fails it when its start-up program or text
  // is not in yet.
  void check_start_up_typing_done(CoreHost& host);
  // The line on the log that names the keys of the start-up text nothing read, if any.
  void report_keys_unread(CoreHost& host);
  void apply_script_events(CoreHost& host);
  void run_frames_bookkeeping(CoreHost& host);
  void sync_media_and_status(CoreHost& host);
  // The units the window reads in the media snapshot.
  void store_media_units(std::vector<MediaUnitInfo> units);
  void poll_typing_status(CoreHost& host);
  void capture_rewind_point(CoreHost& host);
  void pace(CoreHost& host, const std::stop_token& stop);
  bool fetch_and_publish(const CoreHost& host);
  bool fetch_video(const CoreHost& host, VideoFrame& frame);
  // True when the ring dropped the frame's sound (an overrun).
  bool push_audio(const CoreHost& host, const std::stop_token& stop);
  // One frame at `speed` times the machine's rate by the wall clock: at a higher speed, and at
  // its own rate for frames whose sound was dropped, where a frame held up past one sleep
  // (`late_restarts`) starts the count again rather than catch up.
  void pace_by_clock(uint32_t speed, bool late_restarts);
  // The clock's count starts again from now (the sound or a free run paces the frame).
  void restart_pace() noexcept;
  static void forward_trace(void* user, const char* text, std::size_t length) noexcept;

  void report_error(SessionError error);
  void report_status(const CoreHost& host, plena_status status);
  void post(SessionEvent event) { events.push(std::move(event)); }
  void clear_rewind();

  // Commands (emulation thread); false only for Stop.
  bool handle_command(CoreHost& host, SessionCommand& command);
  bool on(CoreHost& host, commands::Pause&);
  bool on(CoreHost& host, commands::Resume&);
  bool on(CoreHost& host, commands::Reset& command);
  bool on(CoreHost& host, commands::TypeText& command);
  bool on(CoreHost& host, commands::BasicLoad& command);
  bool on(CoreHost& host, commands::TypingStop&);
  bool on(CoreHost& host, commands::BasicList&);
  bool on(CoreHost& host, commands::RunFrames& command);
  bool on(CoreHost& host, commands::LoadContent& command);
  bool on(CoreHost& host, commands::SaveState& command);
  bool on(CoreHost& host, commands::LoadState& command);
  bool on(CoreHost& host, commands::SetOption& command);
  bool on(CoreHost& host, commands::SetSpeed& command);
  bool on(CoreHost& host, commands::MediaInsert& command);
  bool on(CoreHost& host, commands::MediaEject& command);
  bool on(CoreHost& host, commands::MediaControl& command);
  bool on(CoreHost& host, commands::NewMedium& command);
  bool on(CoreHost& host, commands::SaveMediumAs& command);
  bool on(CoreHost& host, commands::MediaBlocks& command);
  bool on(CoreHost& host, commands::MediaSeek& command);
  bool on(CoreHost& host, commands::SetRewind& command);
  bool on(CoreHost& host, commands::RewindTo& command);
  bool on(CoreHost& host, commands::ListRewind&);
  bool on(CoreHost& host, commands::MemorySearchStart& command);
  bool on(CoreHost& host, commands::MemorySearchRefine& command);
  bool on(CoreHost& host, commands::MemorySearchReport&);
  bool on(CoreHost& host, commands::SetCheats& command);
  bool on(CoreHost& host, commands::PokeOnce& command);
  bool on(CoreHost& host, commands::Stop&);
  void basic_load_and_poll(CoreHost& host, const commands::BasicLoad& command);
  void apply_cheats(CoreHost& host, std::span<const CheatPoke> pokes);

  // Working copies, save memory, linked files, RAM search and cheat checks: the hooks
  // the frame loop and the commands call at their places.
  // `unit` is where the content goes, none when the core chooses.
  bool use_working_copy(CoreHost& host, Content& content, std::optional<uint32_t> unit);
  void content_placed(CoreHost& host, const std::string& name, std::optional<uint32_t> unit);
  // End of the session: everything written back, what cannot be is reported.
  void finish_media(CoreHost& host);
  void load_machine_save_memory(CoreHost& host);
  void sync_save_memory(CoreHost& host);
  void write_back_media(CoreHost& host, bool periodic);
  bool write_back_due(const std::vector<MediaUnitInfo>& units) const;
  void autosave_sram(CoreHost& host);
  void forget_unit(uint32_t unit, bool save_memory_too);
  void forget_all_units();
  std::optional<std::string> new_medium_name(const std::string& base, const std::string& extension);
  bool is_original_file(const std::string& medium_name, const std::filesystem::path& target) const;
  void install_file_services(HostContext& context);
  bool ram_search_step(CoreHost& host, const commands::MemorySearchRefine* refine, bool wide);
  void ram_search_report(CoreHost& host);
  std::vector<CheatPoke> validate_cheats(CoreHost& host, std::vector<CheatPoke> pokes);

  uint64_t script_cursor_ = 0;
  mutable std::mutex media_mutex_;
  std::vector<MediaUnitInfo> media_units_;
  mutable std::mutex typing_mutex_;
  TypingStatus typing_progress_;
  std::uint64_t typing_jobs_taken_ = 0;
  bool typing_polling_ = true;
  // A text handed by a TypeText command is still being typed: its status is looked at after
  // every frame, so that the window learns of its end in time to hand the next text over.
  bool text_job_followed_ = false;
  // The start-up program was handed to the core and its job has not ended yet.
  bool start_program_running_ = false;
  // The start-up program's text, kept to name the BASIC line of a line that failed.
  std::string start_program_text_;
  // The start-up text was handed to the core and may still be being typed.
  bool start_text_typed_ = false;
  bool paused_ = false;
  uint64_t run_frames_left_ = 0;
  bool run_frames_active_ = false;
  bool run_skip_audio_ = false;
  uint64_t after_load_frames_ = 1;
  uint64_t after_load_count_ = 0;
  bool load_seen_ = false;
  // Where each unit stood at the end of the previous frame: a medium read at once (a tape
  // block a ROM trap loads, the deck left stopped) moves without ever playing.
  std::vector<uint64_t> unit_positions_;
  LoadRule load_rule_;
  bool stop_after_load_ = false;
  uint64_t frames_run_ = 0;
  std::atomic<uint64_t> frames_run_shared_{0};
  bool unthrottled_ = false;
  bool unthrottled_loading_ = false;
  // The interface's ports hold a key of a machine keyboard.
  bool keys_held_ = false;
  // A write-back reports the file it wrote; the first file of a blank medium is no news.
  bool report_write_back_ = true;
  int64_t last_display_ns_ = 0;
  uint32_t speed_ = 1;
  uint64_t pace_frames_ = 0;
  int64_t pace_start_ns_ = 0;
  std::optional<RewindHistory> rewind_history_;
  VideoFrame thumbnail_frame_;
  std::vector<CheatPoke> active_cheats_;
  std::optional<MediaPersistence> media_;
  RamSearch ram_search_;
  std::jthread emulation_thread_;
};

}  // namespace plena
