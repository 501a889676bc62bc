/*
 * Drives a whole emulation session from outside: each test starts one with a config, and most then
 * send commands and wait for the events that answer them. Results are read from the collected
 * events, from the newest published frame or from trace lines. Waiting for an event comes before
 * checking its effects, because the session works while the test goes on. Where a test must show
 * that nothing happens, it sleeps briefly and looks again.
 */
#include <filesystem>

#include "sdk/state_file.hpp"
#include "session/session_fixture.hpp"
#include "support/temp_dir.hpp"
#include "util/file_io.hpp"

namespace plena::test {
namespace {

// Compared with the numbers seen_kinds() returns, so they have to follow any renumbering of the
// events.
constexpr std::size_t kind_started = 0, kind_error = 1, kind_paused = 4, kind_ended = 18;

TEST_F(SessionTest, WithoutCoreOrMachineTheSessionEndsAtOnce) {
  for (int missing = 0; missing < 2; ++missing) {
    SessionConfig config = make_config();
    if (missing == 0) {
      config.core = nullptr;
    } else {
      config.definition = nullptr;
    }
    start(std::move(config));
    ASSERT_TRUE(wait_for<events::SessionEnded>());
    EXPECT_EQ(seen_kinds(), (std::vector<std::size_t>{kind_error, kind_ended}));
    const auto error = seen_of<events::ErrorReported>().at(0).error;
    EXPECT_EQ(error.kind, ErrorKind::invalid_argument);
    EXPECT_EQ(error.message, "sesion sin core o sin maquina");
    // The list of kinds is compared exactly, so the next round needs an empty one. The session
    // goes first so that it cannot add events after the clear.
    session.reset();
    seen.clear();
  }
}

TEST_F(SessionTest, StartFailuresEndTheSessionWithoutMachineStarted) {
  struct Case {
    nlohmann::json document;
    std::optional<std::string> content_name;
    std::string message;
  };
  const Case cases[] = {
      {{{"create_error", "definicion: /video: falta"}}, std::nullopt, "definicion: /video: falta"},
      {nlohmann::json::object(), "mal.nada", "contenido no reconocido: 'mal.nada'"},
  };
  for (const Case& c : cases) {
    SessionConfig config = make_config(c.document);
    if (c.content_name) config.initial_content = Content{0, *c.content_name, {1, 2, 3}, {}};
    start(std::move(config));
    ASSERT_TRUE(wait_for<events::SessionEnded>());
    EXPECT_EQ(seen_kinds(), (std::vector<std::size_t>{kind_error, kind_ended}));
    EXPECT_EQ(seen_of<events::ErrorReported>().at(0).error.message, c.message);
    session.reset();
    seen.clear();
  }
  // The log is shared with the session's logging, hence the lock. Its last entry belongs to the
  // second case and adds the error kind's name in parentheses to the message.
  std::lock_guard lock(log_mutex);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().first, LogLevel::error);
  EXPECT_EQ(log.back().second, "emulacion: contenido no reconocido: 'mal.nada' (content_unrecognized)");
}

TEST_F(SessionTest, MachineStartedCarriesTheAnnouncedFormats) {
  start(make_config({{"audio", {44100, 2}}, {"geometry", true}}));
  ASSERT_TRUE(wait_for<events::MachineStarted>());
  EXPECT_EQ(seen_kinds(), (std::vector<std::size_t>{kind_started}));  // typing status unsupported: silent
  const auto started = seen_of<events::MachineStarted>().at(0);
  EXPECT_EQ(started.sample_rate, 44100u);
  EXPECT_EQ(started.channels, 2u);
  // 150 ms of sound counted in single samples: 44100 * 150 / 1000 is 6615 per channel, and two
  // channels make 13230.
  EXPECT_EQ(started.target_fill, 2u * (44100u * 150u / 1000u));
  EXPECT_EQ(started.geometry.width, 4u);
  ASSERT_EQ(started.input_devices.size(), 1u);
  EXPECT_EQ(started.input_devices[0].id, "keyboard");
}

// Each typing command counts once the machine has taken it, also one its core cannot type:
// the window learns from the count that what it handed went in, however soon its job ended.
TEST_F(SessionTest, TypingCommandsAreCountedOnceTaken) {
  start(make_config());
  ASSERT_TRUE(wait_for<events::MachineStarted>());
  EXPECT_EQ(session->typing_jobs_taken(), 0u);
  send(commands::TypeText{"a"});
  send(commands::TypeText{"b"});
  // The count is polled, up to 500 looks 10 ms apart, so about five seconds pass before the test
  // gives up.
  for (int look = 0; look < 500 && session->typing_jobs_taken() < 2; ++look)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(session->typing_jobs_taken(), 2u);
}

TEST_F(SessionTest, RunFramesRunsExactlyThatManyAndPublishesTheLast) {
  start(make_config());
  const auto done = run_frames(5);
  EXPECT_EQ(done.frames, 5u);
  EXPECT_FALSE(done.load_end);
  ASSERT_TRUE(session->frame_buffers.take_newest());
  const VideoFrame& frame = session->frame_buffers.front_frame();
  EXPECT_EQ(frame.frame, 5u);
  ASSERT_EQ(frame.pixels.size(), 32u);
  EXPECT_EQ(frame.pixels[0], 5);
  // Paused again: nothing more is published.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(session->frame_buffers.has_new_frame());
  // The frame number goes on from the earlier run: 5 + 3 = 8, not 3.
  EXPECT_EQ(run_frames(3).frames, 8u);
}

// The Pause works as a marker: commands are taken in order, so once Paused arrives the RunFrames
// of zero has been dealt with, and the absence of a frame and of RunFramesDone means something.
TEST_F(SessionTest, RunFramesOfZeroLeavesAPausedMachinePaused) {
  start(make_config());
  send(commands::RunFrames{0, false, std::nullopt});
  send(commands::Pause{});
  ASSERT_TRUE(wait_for<events::Paused>());
  EXPECT_FALSE(session->frame_buffers.has_new_frame());
  EXPECT_TRUE(seen_of<events::RunFramesDone>().empty());
}

TEST_F(SessionTest, AFailingRunFramePausesUntilResume) {
  start(make_config({{"fail_run_at", 3}}));
  send(commands::RunFrames{10, false, std::nullopt});
  ASSERT_TRUE(wait_for<events::Paused>());
  const auto kinds = seen_kinds();
  ASSERT_GE(kinds.size(), 3u);
  // The error is reported just before the pause it causes.
  EXPECT_EQ(kinds[kinds.size() - 2], kind_error);
  EXPECT_EQ(seen_of<events::ErrorReported>().at(0).error.message, "run_frame: fallo de prueba");
  EXPECT_TRUE(seen_of<events::RunFramesDone>().empty());
  // Empties the buffers first, so that a new frame seen after the sleep could only come from a
  // machine still running. The loop ends on frame 3, the failing one, which was published all the
  // same.
  while (session->frame_buffers.take_newest()) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(session->frame_buffers.has_new_frame());
  EXPECT_EQ(session->frame_buffers.front_frame().frame, 3u);
  // A new RunFrames replaces the broken one.
  EXPECT_EQ(run_frames(2).frames, 5u);
}

// A counted run cut by a pause (here the pause a failing frame makes; a user's pause in a
// window run given a number of frames is the same) goes on with the frames it had left when
// resumed, and ends: resuming must not turn it into a run without end.
TEST_F(SessionTest, ResumeGoesOnWithTheCountedRunAPauseCut) {
  start(make_config({{"fail_run_at", 3}}));
  send(commands::RunFrames{10, false, std::nullopt});
  ASSERT_TRUE(wait_for<events::Paused>());
  send(commands::Resume{});
  ASSERT_TRUE(wait_for<events::RunFramesDone>());
  // Three frames ran before the cut and seven after it, and the total reported is the 10 first
  // asked for.
  EXPECT_EQ(seen_of<events::RunFramesDone>().back().frames, 10u);
  // Done, the machine stands still again.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  while (session->frame_buffers.take_newest()) {
  }
  EXPECT_EQ(session->frame_buffers.front_frame().frame, 10u);
}

// The count of 100 is only an upper limit here. After the tape's activity two idle frames are
// enough, so the run ends at frame 7, and load_end tells this ending from a count that ran out.
TEST_F(SessionTest, StopAfterLoadEndsSoManyIdleFramesAfterTheTapeStopped) {
  start(make_config({{"tape_active", {3, 6}}}));
  const auto done = run_frames(100, 2);
  EXPECT_EQ(done.frames, 7u);
  EXPECT_TRUE(done.load_end);
}

// The tape never becomes active, so a wait of zero idle frames must not end the run at once. All
// 12 frames run and load_end stays false.
TEST_F(SessionTest, StopAfterLoadWithoutActivityRunsTheCount) {
  start(make_config({{"tape_active", {0, 0}}}));
  const auto done = run_frames(12, 0);
  EXPECT_EQ(done.frames, 12u);
  EXPECT_FALSE(done.load_end);
}

TEST_F(SessionTest, TraceLinesReachTheSink) {
  SessionConfig config = make_config();
  // Held by a shared pointer because the sink keeps its own reference for as long as the session
  // holds the sink.
  auto lines = std::make_shared<std::vector<std::string>>();
  config.trace_sink = [lines](std::string_view line) { lines->emplace_back(line); };
  start(std::move(config));
  run_frames(3);
  // Ending the session before reading the lines makes sure the sink is no longer writing to them.
  session.reset();
  ASSERT_EQ(lines->size(), 3u);
  // Twelve characters are "FRAME=" and six digits.
  EXPECT_EQ(lines->at(2).substr(0, 12), "FRAME=000003");
}

TEST_F(SessionTest, InputScriptOptionsAreSetAndARefusedOneIsReported) {
  SessionConfig config = make_config();
  config.input_script = InputScript{{{"nope", 1}, {"ok", true}}, {}};
  start(std::move(config));
  ASSERT_TRUE(wait_for<events::MachineStarted>());
  // The refused option is reported before the machine starts, but does not stop it from starting.
  EXPECT_EQ(seen_kinds(), (std::vector<std::size_t>{kind_error, kind_started}));
  EXPECT_EQ(seen_of<events::ErrorReported>().at(0).error.kind, ErrorKind::option_invalid);
}

TEST_F(SessionTest, ScriptEventsGoToTheCoreOnceEachAtTheirFrame) {
  SessionConfig config = make_config();
  InputScript script;
  // Each entry begins with its frame and its port. The first run covers frames 0 to 4 and meets
  // two refusals; the second covers 5 to 9 and adds the one at frame 9, giving three. More than
  // three would mean an event was sent twice.
  script.events = {{0, 0, {}}, {0, 1, {}}, {3, 1, {}}, {9, 1, {}}};  // port 1 is refused
  config.input_script = std::move(script);
  start(std::move(config));
  run_frames(5);
  const auto errors = seen_of<events::ErrorReported>();
  ASSERT_EQ(errors.size(), 2u);  // frames 0 and 3; frame 9 is not reached
  EXPECT_EQ(errors[0].error.message, "set_input: puerto invalido");
  run_frames(5);
  EXPECT_EQ(seen_of<events::ErrorReported>().size(), 3u);
}

TEST_F(SessionTest, PokesFollowTheByteOrderAndSkipWhatDoesNotFit) {
  for (const bool big : {false, true}) {
    definition.big_endian = big;
    SessionConfig config = make_config();
    auto lines = std::make_shared<std::vector<std::string>>();
    config.trace_sink = [lines](std::string_view line) { lines->emplace_back(line); };
    start(std::move(config));
    // The machine has 16 bytes of memory. The second number chooses a two-byte poke, so 0x1234 at
    // 0 fills bytes 0 and 1 as 12 34 or 34 12 by byte order. The word at 15 would need a byte 16
    // and is dropped whole, and address 16 is already outside.
    send(commands::PokeOnce{{{0, 1, 0x1234}, {2, 0, 0xAB}, {15, 1, 0x5678}, {16, 0, 0x99}}});
    run_frames(1);
    session.reset();
    ASSERT_EQ(lines->size(), 1u);
    const std::string ram = lines->at(0).substr(lines->at(0).find("RAM=") + 4);
    // Three bytes were written, six hex digits, and the 13 untouched ones give the 26 zeros.
    EXPECT_EQ(ram, std::string(big ? "1234" : "3412") + "ab" + std::string(26, '0'));
  }
}

TEST_F(SessionTest, SaveAndLoadStateAndAStateOfAnotherMachineIsRefused) {
  TempDir dir;
  start(make_config());
  run_frames(4);
  const auto path = dir / "states" / "a.state";
  send(commands::SaveState{path});
  ASSERT_TRUE(wait_for<events::StateSaved>());
  run_frames(3);

  // Another machine's state: both ids named, nothing restored.
  auto bytes = read_file(path, 1 << 20);
  ASSERT_TRUE(bytes.has_value());
  auto file = sdk::read_state_file(*bytes);
  ASSERT_TRUE(file.has_value());
  // A copy of the good file with only the machine id changed, so nothing but the id can cause the
  // refusal.
  sdk::StateFile other = *file;
  other.machine_id = "sfake-b";
  auto other_bytes = sdk::write_state_file(other, file->state);
  ASSERT_TRUE(other_bytes.has_value());
  const auto other_path = dir.write("b.state", *other_bytes);
  send(commands::LoadState{other_path});
  ASSERT_TRUE(wait_for<events::ErrorReported>());
  const auto error = seen_of<events::ErrorReported>().back().error;
  EXPECT_EQ(error.kind, ErrorKind::state_incompatible);
  EXPECT_EQ(error.message, "el estado es de la maquina 'sfake-b', no de 'sfake-a'");

  // Another core version goes to the core all the same.
  sdk::StateFile newer = *file;
  newer.core_version = "7.0.0";
  const auto newer_path = dir.write("c.state", *sdk::write_state_file(newer, file->state));
  send(commands::LoadState{newer_path});
  ASSERT_TRUE(wait_for<events::StateLoaded>());
  ASSERT_TRUE(session->frame_buffers.take_newest());
  // The picture is the one saved at frame 4, published by the load without running a frame. The
  // session's own count is not rewound: 4 + 3 + 1 gives 8 on the next line.
  EXPECT_EQ(session->frame_buffers.front_frame().pixels[0], 4);
  EXPECT_EQ(run_frames(1).frames, 8u);
}

TEST_F(SessionTest, StopAfterQueuedCommandsDropsTheRest) {
  start(make_config());
  ASSERT_TRUE(wait_for<events::MachineStarted>());
  send(commands::Pause{});
  send(commands::Stop{});
  send(commands::Resume{});
  ASSERT_TRUE(wait_for<events::SessionEnded>());
  // Pause is answered because it came before Stop. The Resume behind Stop leaves no trace.
  EXPECT_EQ(seen_kinds(), (std::vector<std::size_t>{kind_started, kind_paused, kind_ended}));
}

TEST_F(SessionTest, TheDestructorStopsARunningMachine) {
  // The false makes the machine run from the start, so frames appear without a RunFrames. Waiting
  // for one ensures the session is destroyed while it is running.
  start(make_config(nlohmann::json::object(), false));
  ASSERT_TRUE(wait_for<events::MachineStarted>());
  while (!session->frame_buffers.has_new_frame()) std::this_thread::yield();
  session.reset();
}

}  // namespace
}  // namespace plena::test
