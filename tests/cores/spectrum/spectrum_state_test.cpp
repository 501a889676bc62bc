// Saved states through the operation table: round trips on the real ROMs of each model, and
// the states a load must refuse or bound.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cores/spectrum/real_media.hpp"
#include "cores/spectrum/speech_roms.hpp"
#include "media/trd_fixture.hpp"
#include "support/testdata.hpp"
#include "util/crc32.hpp"

namespace plena::cores::spectrum {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::SpectrumCore;
using test::SpectrumHost;

// Asks for the size first and saves into a buffer of exactly that size, so a core whose two calls
// disagree fails here. The checks are EXPECTs because a fatal assertion can't be used in a
// function that returns a value.
Bytes state_of(const SpectrumCore& core) {
  std::size_t size = 0;
  EXPECT_EQ(core.api().state_size(core.get(), &size), PLENA_STATUS_OK) << core.error();
  Bytes out(size);
  std::size_t written = 0;
  EXPECT_EQ(core.api().save_state(core.get(), out.data(), out.size(), &written), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(written, size);
  return out;
}

plena_status load(const SpectrumCore& core, const Bytes& state) {
  return core.api().load_state(core.get(), state.data(), state.size());
}

// The picture and sound CRCs of each of the next frames.
std::vector<std::uint32_t> frames_crc(SpectrumCore& core, int frames) {
  std::vector<std::uint32_t> crcs;
  // Each frame adds two entries, picture then sound, so 200 frames give 400 values, and the first
  // pair that differs tells the frame where two runs part.
  for (int i = 0; i < frames; ++i) {
    core.run_frames(1);
    plena_video_frame video{};
    core.api().video(core.get(), &video);
    // The CRC covers whole rows by their pitch, so any padding at the end of a row counts as well.
    crcs.push_back(crc32_of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(video.pixels),
                                                          std::size_t{video.pitch} * video.height)));
    plena_audio_buffer audio{};
    core.api().audio(core.get(), &audio);
    crcs.push_back(crc32_of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(audio.samples),
                                                          std::size_t{audio.frame_count} * audio.channels * 2)));
  }
  return crcs;
}

// Where the payload of a block starts: the blocks are walked by their framing.
std::size_t payload_of(const Bytes& state, std::string_view name) {
  std::size_t at = 0;
  while (at < state.size()) {
    // A block is a length byte, that many bytes of name, two more bytes, a four-byte little-endian
    // payload size and the payload.
    const std::size_t length = state[at];
    const std::string block(state.begin() + static_cast<std::ptrdiff_t>(at + 1),
                            state.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    // For a block "z80" at offset 0 this is 0 + 1 + 3 + 2 + 4 = 10, with the size in bytes 6 to 9.
    const std::size_t payload = at + 1 + length + 2 + 4;
    // The top byte is widened before the shift: as an int, a value of 0x80 or more would be moved
    // into the sign bit.
    const std::size_t size = state[payload - 4] | state[payload - 3] << 8 | state[payload - 2] << 16 |
                             static_cast<std::size_t>(state[payload - 1]) << 24;
    if (block == name) return payload;
    at = payload + size;
  }
  // A missing name fails the test but still returns offset 0, so a caller goes on with an offset
  // that belongs to no payload.
  ADD_FAILURE() << "no block " << name;
  return 0;
}

// Adds the speech chip to the shipped definition of a model. The two ROM names must be the keys
// that add_speech_roms fills in the host.
nlohmann::json with_uspeech(const char* id) {
  nlohmann::json definition = test::shipped_definition(id);
  definition["chips"].push_back(
      {{"type", "uspeech"}, {"params", {{"rom", "currah.rom"}, {"speech_rom", "sp0256a-al2.bin"}}}});
  return definition;
}

void add_speech_roms(SpectrumHost& host) {
  host.roms["currah.rom"] = test::passing_interface_rom();
  host.roms["sp0256a-al2.bin"] = test::voiced_speech_rom(15, 120);
}

struct Model {
  const char* name;
  const char* id;
  std::vector<std::string> roms;
  bool uspeech;
  // Puts the machine into an interesting moment before the state is saved.
  std::function<void(SpectrumCore&, SpectrumHost&, const plena::test::TempDir&)> setup;
};

// The tests pick rows by position: 0 is the plain 48K, 1 the one with uSpeech, 2 the 128K and 4
// the Pentagon. A new row belongs at the end, or those indices must change too.
const std::vector<Model>& models() {
  static const std::vector<Model> rows = {
      {"48K loading a tape",
       "zx-spectrum-48k",
       {"spectrum.rom"},
       false,
       [](SpectrumCore& core, SpectrumHost&, const plena::test::TempDir& dir) {
         // Without the tape image the row still runs, only with no tape in the machine.
         const auto tap = test::prueba_tap(dir);
         if (tap) {
           ASSERT_EQ(core.load("prueba.tap", *tap), PLENA_STATUS_OK) << core.error();
         }
         core.run_frames(150);
       }},
      {"48K with the uSpeech speaking",
       "zx-spectrum-48k",
       {"spectrum.rom"},
       true,
       [](SpectrumCore& core, SpectrumHost&, const plena::test::TempDir&) {
         core.run_frames(100);
         // Gives the speech chip something to say, so that three frames later the state is saved
         // with the chip at work and not idle.
         core.machine().machine.uspeech->chip.latch(1);
         core.run_frames(3);
       }},
      {"128K",
       "zx-spectrum-128k",
       {"zx128_0.rom", "zx128_1.rom"},
       false,
       [](SpectrumCore& core, SpectrumHost&, const plena::test::TempDir&) { core.run_frames(120); }},
      {"+3 with a disk",
       "zx-spectrum-plus3",
       {"40092.ic7", "40093.ic8"},
       false,
       [](SpectrumCore& core, SpectrumHost&, const plena::test::TempDir&) {
         ASSERT_EQ(core.load("disco.dsk", {}, PLENA_MEDIA_DISK, 1), PLENA_STATUS_OK) << core.error();
         core.run_frames(100);
         // The ENTER goes through the typist, so this row also covers a state saved shortly after
         // typing.
         ASSERT_EQ(core.api().type_text(core.get(), "\n"), PLENA_STATUS_OK);
         core.run_frames(30);
       }},
      {"Pentagon in TR-DOS",
       "pentagon-128k",
       {"128p-0.rom", "zx128_1.rom", "trd503.rom"},
       false,
       [](SpectrumCore& core, SpectrumHost&, const plena::test::TempDir& dir) {
         const auto tap = test::prueba_tap(dir);
         if (tap) {
           ASSERT_EQ(core.load("prueba.trd", media::test::trd_with_program("boot", media::test::tap_program(*tap))),
                     PLENA_STATUS_OK)
               << core.error();
         }
         core.run_frames(60);
         // Makes sure the state is really taken with the TR-DOS ROM paged in; otherwise the row
         // would pass without covering that case.
         EXPECT_TRUE(core.machine().machine.beta->paged);
       }},
      {"Scorpion",
       "scorpion-zs256",
       {"scorp294.rom"},
       false,
       [](SpectrumCore& core, SpectrumHost&, const plena::test::TempDir&) { core.run_frames(120); }},
  };
  return rows;
}

// The core is built on the host, so the host is declared first: members are destroyed in reverse
// order and the core goes before what it was given.
struct Running {
  SpectrumHost host;
  std::unique_ptr<SpectrumCore> core;
};

// The model on its real ROMs, or nothing when the test data lacks one.
std::unique_ptr<Running> start(const Model& model, const nlohmann::json* definition = nullptr) {
  // Held on the heap so that the host keeps its address when the result is handed to the caller.
  auto run = std::make_unique<Running>();
  if (!test::add_test_roms(run->host, model.roms)) return nullptr;
  // The Pentagon asks for its second ROM under a name of its own, and the 128K's second ROM serves
  // for it. The id is compared as a string_view because comparing two char pointers would compare
  // addresses.
  if (model.id == std::string_view("pentagon-128k")) run->host.roms["128p-1.rom"] = run->host.roms.at("zx128_1.rom");
  if (model.uspeech) add_speech_roms(run->host);
  // A definition passed in wins over the model's own, even over its uspeech flag; the speech ROMs
  // are added by that flag alone.
  const nlohmann::json chosen = definition != nullptr
                                    ? *definition
                                    : (model.uspeech ? with_uspeech(model.id) : test::shipped_definition(model.id));
  run->core = std::make_unique<SpectrumCore>(model.id, run->host, chosen);
  EXPECT_EQ(run->core->status(), PLENA_STATUS_OK) << plena_core_entry_spectrum()->last_error(nullptr);
  // The failure is already recorded by the line above; returning nothing keeps the callers from
  // using a core that did not start.
  if (run->core->status() != PLENA_STATUS_OK) return nullptr;
  return run;
}

TEST(SpectrumState, EveryModelReplaysTheSameFrames) {
  for (const Model& model : models()) {
    SCOPED_TRACE(model.name);
    auto run = start(model);
    if (!run) PLENA_SKIP_ABSENT() << "test data absent";
    SpectrumCore& core = *run->core;
    plena::test::TempDir dir;
    model.setup(core, run->host, dir);
    std::size_t size = 0;
    ASSERT_EQ(core.api().state_size(core.get(), &size), PLENA_STATUS_OK);
    std::size_t needed = 0;
    // A save without a buffer must fail, yet still report the size needed, the same one state_size
    // gives.
    EXPECT_EQ(core.api().save_state(core.get(), nullptr, 0, &needed), PLENA_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(needed, size);
    const Bytes state = state_of(core);
    EXPECT_EQ(state.size(), size);
    // The run straight after the save is the reference. It also leaves the machine 200 frames
    // ahead, so the load below has to bring everything back.
    const auto first = frames_crc(core, 200);
    ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
    // Saving again right after the load must give the same bytes: a field that is saved but not
    // restored shows here, before any frame runs.
    EXPECT_EQ(state_of(core), state);
    EXPECT_EQ(frames_crc(core, 200), first);
  }
}

struct Refusal {
  const char* name;
  std::function<void(Bytes&)> damage;
  std::string message;  // empty: any message
};

TEST(SpectrumState, RefusedStatesLeaveTheMachineAsItWas) {
  auto run = start(models()[0]);
  if (!run) PLENA_SKIP_ABSENT() << "test data absent";
  SpectrumCore& core = *run->core;
  core.run_frames(100);
  const Bytes good = state_of(core);
  // The first row puts 2 in the iff1 byte, 29 bytes into the z80 payload; the second adds one byte
  // after the last block; the third leaves only 1000 bytes of the spectrum payload.
  const std::vector<Refusal> rows = {
      {"iff1 byte 2", [](Bytes& s) { s[payload_of(s, "z80") + 29] = 2; },
       "estado incompleto: bloque 'z80', campo 'iff1'"},
      {"a byte after the typist", [](Bytes& s) { s.push_back(0); },
       "estado incompatible: sobran datos despues del ultimo bloque"},
      {"cut in the RAM", [](Bytes& s) { s.resize(payload_of(s, "spectrum") + 1000); }, ""},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row damages its own copy, so the damages don't add up.
    Bytes bad = good;
    row.damage(bad);
    EXPECT_EQ(load(core, bad), PLENA_STATUS_STATE_INCOMPATIBLE);
    if (!row.message.empty()) {
      EXPECT_EQ(core.error(), row.message);
    }
    // A refused load must change nothing. One that applied blocks while still checking later ones
    // would leave a mix of both states, and this comparison would fail.
    EXPECT_EQ(state_of(core), good);
  }
  // An empty state is refused like a cut one, and the message names the first block it lacks.
  EXPECT_EQ(core.api().load_state(core.get(), nullptr, 0), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(core.error(), "estado incompleto: falta el bloque 'spectrum'");
  EXPECT_EQ(state_of(core), good);
}

TEST(SpectrumState, AStateOfAnotherMachineIsRefused) {
  auto small = start(models()[0]);
  auto big = start(models()[2]);
  if (!small || !big) PLENA_SKIP_ABSENT() << "test data absent";
  small->core->run_frames(50);
  big->core->run_frames(50);
  const Bytes before = state_of(*big->core);
  // The registers are compared apart from the state, so the check doesn't rest on the save code
  // alone.
  const std::string registers = big->core->registers().dump();
  EXPECT_EQ(load(*big->core, state_of(*small->core)), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(state_of(*big->core), before);
  EXPECT_EQ(big->core->registers().dump(), registers);

  // A Pentagon built without its Beta 128 writes a state a Pentagon with one refuses.
  const Model& pentagon = models()[4];
  nlohmann::json bare = test::shipped_definition(pentagon.id);
  auto& chips = bare["chips"];
  // Counts down so that erasing an entry moves only those already visited. The test comes before
  // the decrement, which lets an unsigned index stop after 0.
  for (std::size_t i = chips.size(); i-- > 0;) {
    if (chips[i].value("type", "") == "beta128") chips.erase(i);
  }
  // The boot and media entries for the disk go with the controller, so the definition no longer
  // mentions a drive the machine lacks.
  bare["boot"].erase("disk");
  bare["media"].erase("disk");
  auto without = start(pentagon, &bare);
  auto with = start(pentagon);
  if (!without || !with) PLENA_SKIP_ABSENT() << "test data absent";
  EXPECT_EQ(load(*with->core, state_of(*without->core)), PLENA_STATUS_STATE_INCOMPATIBLE);
}

TEST(SpectrumState, LoadedValuesAreBounded) {
  // This model is chosen because its state has the uspeech block edited below.
  auto run = start(models()[1]);
  if (!run) PLENA_SKIP_ABSENT() << "test data absent";
  SpectrumCore& core = *run->core;
  core.run_frames(20);
  Bytes state = state_of(core);
  // accel_loop sits after frame, frame_start, cartridge, paging, paging2, loader_last_read,
  // loader_last_b and loader_reads.
  state[payload_of(state, "spectrum") + 8 + 8 + 1 + 1 + 1 + 8 + 1 + 4] = 7;
  // The clock comes after one byte of the payload, as four little-endian bytes: 0x000F4240 is 15 *
  // 65536 + 16960 = 1,000,000.
  const std::size_t clock = payload_of(state, "uspeech") + 1;
  state[clock] = 0x40;  // 1,000,000 little-endian
  state[clock + 1] = 0x42;
  state[clock + 2] = 0x0F;
  state[clock + 3] = 0x00;
  // These values are out of range but the framing is sound, so the load succeeds and replaces
  // them: accel_loop 7 becomes 0 and the clock goes back to the normal one.
  ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(core.machine().machine.accel_loop, 0);
  EXPECT_EQ(core.machine().machine.uspeech->chip_clock, Uspeech::normal_clock);
}

TEST(SpectrumState, TypingAfterALoad) {
  auto run = start(models()[0]);
  if (!run) PLENA_SKIP_ABSENT() << "test data absent";
  SpectrumCore& core = *run->core;
  core.run_frames(100);
  // A typist position beyond the keys the typist holds now stops it.
  ASSERT_EQ(core.api().type_text(core.get(), "PRINT 1234567\n"), PLENA_STATUS_OK);
  core.run_frames(2);
  Bytes state = state_of(core);
  // The position is a little-endian number after one byte of the payload. Setting its fifth byte
  // adds 2^32 and keeps the low half, so a load that cut it to 32 bits would see a valid position
  // and type on.
  const std::size_t step = payload_of(state, "typist") + 1;
  state[step + 4] = 0x01;  // position 2^32
  ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
  EXPECT_TRUE(core.machine().typist.idle());

  // A load while a BASIC program is typed ends that job as stopped.
  const std::string program = "10 PRINT \"UNO\"\n20 PRINT \"DOS\"\n";
  ASSERT_EQ(core.api().basic_load(core.get(), program.c_str(), "{}"), PLENA_STATUS_OK) << core.error();
  core.run_frames(3);
  ASSERT_TRUE(core.machine().basic_typer.active());
  // The state is saved with the job still active and loaded at once, so it is the load itself that
  // ends the job, not the frames run in between.
  ASSERT_EQ(load(core, state_of(core)), PLENA_STATUS_OK);
  EXPECT_FALSE(core.machine().basic_typer.active());
  const auto status = nlohmann::json::parse(core.text(core.api().typing_status));
  EXPECT_EQ(status["outcome"], "stopped");
  // The status still speaks of the BASIC job after a load, while a reset turns it back to the text
  // job.
  EXPECT_EQ(status["program"], true);
}

// A state saved while a text is typed into a program that reads the keys at its own pace (a
// slow look, a fast wait for the release), loaded after the machine ran on, presses on the
// same frames as the run never saved: the same pictures and sound, frame for frame.
TEST(SpectrumState, TypingIntoAProgramGoesOnAtItsPaceAfterALoad) {
  auto run = start(models()[0]);
  if (!run) PLENA_SKIP_ABSENT() << "test data absent";
  SpectrumCore& core = *run->core;
  // Lets the ROM finish its start-up before a program is injected.
  core.run_frames(150);
  const std::string program =
      "10 LET a$=INKEY$: IF a$=\"\" THEN FOR i=1 TO 200: NEXT i: GO TO 10\n20 PRINT a$;\n"
      "30 IF INKEY$<>\"\" THEN GO TO 30\n40 GO TO 10\n";
  ASSERT_EQ(core.api().basic_load(core.get(), program.c_str(), R"({"method":"inject","run":true})"), PLENA_STATUS_OK)
      << core.error();
  core.run_frames(100);
  ASSERT_EQ(core.api().type_text(core.get(), "abcdefgh"), PLENA_STATUS_OK) << core.error();
  // Taken before any key is pressed; every round below starts from here, so each count of frames
  // is measured from the same moment.
  const Bytes typed = state_of(core);
  for (const int at : {37, 71, 130, 205}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
    core.run_frames(at);
    const Bytes saved = state_of(core);
    // At 37 the reference covers the 400 frames after frame 37. It leaves the machine at frame
    // 437, from where the load must go back.
    const auto straight = frames_crc(core, 400);
    ASSERT_EQ(load(core, saved), PLENA_STATUS_OK) << core.error();
    EXPECT_EQ(frames_crc(core, 400), straight);
  }
}

// A state saved while the typist holds a key for a program, or on a frame the program read
// the keyboard, and loaded where the machine holds no key or another and read otherwise, goes
// on from the press and the reads it was saved with: the same frames as the run never saved.
TEST(SpectrumState, AStateSavedMidPressGoesOnFromItsOwnPressAndReads) {
  auto run = start(models()[0]);
  if (!run) PLENA_SKIP_ABSENT() << "test data absent";
  SpectrumCore& core = *run->core;
  core.run_frames(150);
  const std::string program =
      "10 LET a$=INKEY$: IF a$=\"\" THEN FOR i=1 TO 50: NEXT i: GO TO 10\n20 PRINT a$;\n"
      "30 IF INKEY$<>\"\" THEN GO TO 30\n40 GO TO 10\n";
  ASSERT_EQ(core.api().basic_load(core.get(), program.c_str(), R"({"method":"inject"})"), PLENA_STATUS_OK)
      << core.error();
  const auto& machine = core.machine();
  // The job must be over before the text is typed; the limit of 200 frames turns a job that never
  // ends into a failure below instead of a hang.
  for (int frame = 0; frame < 200 && machine.basic_typer.active(); ++frame) core.run_frames(1);
  ASSERT_FALSE(machine.basic_typer.active());
  // At the start of a line the key r gives RUN, so the first two presses start the program and the
  // letters after them are read by its INKEY$.
  ASSERT_EQ(core.api().type_text(core.get(), "r\nabcdefgh"), PLENA_STATUS_OK) << core.error();
  const Bytes typed = state_of(core);
  // Frames ending with a key held, and frames the program read with none held.
  std::vector<int> held_frames;
  std::vector<int> read_frames;
  for (int frame = 1; frame <= 400; ++frame) {
    core.run_frames(1);
    const bool held = !machine.held_keys[0].empty();
    if (held && held_frames.size() < 4) held_frames.push_back(frame);
    // Non-zero means the program read some half-row in that frame. Up to four frames of each kind
    // are kept, to bound the replays below.
    if (!held && machine.machine.ula.program_rows_last != 0 && read_frames.size() < 4) read_frames.push_back(frame);
  }
  // Too few frames of a kind would quietly shrink the test, so both lists must be full.
  ASSERT_EQ(held_frames.size(), 4u);
  ASSERT_EQ(read_frames.size(), 4u);
  for (const auto& frames : {held_frames, read_frames}) {
    for (const int at : frames) {
      SCOPED_TRACE(at);
      ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
      // Running the same number of frames from the same state lands on the frame noted above, with
      // the same keys and reads.
      core.run_frames(at);
      const Bytes saved = state_of(core);
      const auto saved_held = machine.held_keys;
      const std::uint8_t saved_reads = machine.machine.ula.program_rows_last;
      const auto straight = frames_crc(core, 300);
      // True while the machine still holds the saved keys or still shows the saved reads; a field
      // that was empty or zero when saved doesn't count.
      const auto same = [&] {
        return (!saved_held[0].empty() && machine.held_keys == saved_held) ||
               (saved_reads != 0 && machine.machine.ula.program_rows_last == saved_reads);
      };
      // Runs on until both differ from what was saved. Otherwise a load that forgot to restore
      // them could pass, as the machine would already have the right values.
      for (int frame = 0; frame < 500 && same(); ++frame) core.run_frames(1);
      ASSERT_FALSE(same());
      ASSERT_EQ(load(core, saved), PLENA_STATUS_OK) << core.error();
      EXPECT_EQ(frames_crc(core, 300), straight);
    }
  }
}

// A state saved while EXTEND is held for a key of the text that needs E mode, or just after,
// and loaded after the machine ran on, types the rest on the same frames as the run never
// saved.
TEST(SpectrumState, AStateSavedAroundAnExtendPressTypesOnTheSame) {
  auto run = start(models()[0]);
  if (!run) PLENA_SKIP_ABSENT() << "test data absent";
  SpectrumCore& core = *run->core;
  core.run_frames(150);
  ASSERT_EQ(core.api().type_text(core.get(), "p\"a[\\|~{}]\"\n"), PLENA_STATUS_OK) << core.error();
  const Bytes typed = state_of(core);
  // EXTEND is both shifts at once. The comparison below is by position, so the order must be the
  // one the typist stores.
  const std::array<std::string_view, 2> extend{"caps_shift", "symbol_shift"};
  std::vector<int> extend_frames;
  for (int frame = 1; frame <= 400; ++frame) {
    core.run_frames(1);
    if (core.machine().held_keys == extend) extend_frames.push_back(frame);
  }
  ASSERT_GE(extend_frames.size(), 6u);
  for (const int at : extend_frames) {
    // With 0 the state is saved while EXTEND is down. With 1, after the last frame of a press, it
    // is saved just past the release, when the key itself is still to come.
    for (const int after : {0, 1}) {
      SCOPED_TRACE(at + after);
      ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
      core.run_frames(at + after);
      const Bytes saved = state_of(core);
      const auto straight = frames_crc(core, 300);
      ASSERT_EQ(load(core, saved), PLENA_STATUS_OK) << core.error();
      EXPECT_EQ(frames_crc(core, 300), straight);
    }
  }
}

// A reset ends a BASIC job like every other typing: the status turns back to the text job.
TEST(SpectrumState, AResetDropsTheBasicJob) {
  test::SyntheticMachine m("zx-spectrum-48k");
  ASSERT_EQ(m.api().basic_load(m.get(), "10 PRINT 1\n", "{}"), PLENA_STATUS_OK);
  ASSERT_TRUE(m.core->machine().basic_job);
  for (const std::uint32_t kind : {PLENA_RESET_SOFT, PLENA_RESET_POWER_CYCLE}) {
    // Each kind of reset gets a job of its own: the first reset would leave the second with
    // nothing to drop.
    ASSERT_EQ(m.api().basic_load(m.get(), "10 PRINT 1\n", "{}"), PLENA_STATUS_OK);
    ASSERT_EQ(m.api().reset(m.get(), kind), PLENA_STATUS_OK);
    EXPECT_FALSE(m.core->machine().basic_job);
    EXPECT_FALSE(m.core->machine().basic_typer.active());
    const auto status = nlohmann::json::parse(m.core->text(m.api().typing_status));
    EXPECT_EQ(status["program"], false);
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
