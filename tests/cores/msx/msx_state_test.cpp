/*
 * Covers the machine's saved state and its live memory views. States are saved and loaded through
 * the API, then checked by their block layout, by comparing a second save byte for byte, and by
 * comparing what later frames show. Other tests damage a state or the machine's clocks first: a
 * malformed state must be refused without touching the machine, while out-of-range times and tape
 * positions are accepted and brought back into range. Helpers build idle ROMs, cartridges of a
 * chosen mapper kind and an endless sound program, so that the saved devices are busy where that
 * matters.
 */
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/key_echo.hpp"
#include "cores/msx/machine_fixture.hpp"
#include "cores/msx/msx_state.hpp"
#include "cores/msx/state_fixture.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using plena::test::state_block;
using plena::test::state_blocks;
using test::api;
using test::load;
using test::machine_of;
using test::run_crcs;
using test::save;
using Bytes = std::vector<std::uint8_t>;

// The MSX2 test machine's shape on ROMs that only wait: for the state's layout, not a BIOS.
nlohmann::json idle_msx2(RecordingHost& host) {
  // The ROMs are stored under the names the MSX2 definition asks for, so the core can be built
  // without C-BIOS installed. The program is two instructions, DI and a jump to itself, and the
  // rest is 0xFF.
  Bytes main(0x8000, 0xFF);
  main[0] = 0xF3;  // DI; JR $
  main[1] = 0x18;
  main[2] = 0xFE;
  host.roms["cbios_main_msx2.rom"] = main;
  host.roms["cbios_logo_msx2.rom"] = Bytes(0x4000, 0xFF);
  host.roms["cbios_sub.rom"] = Bytes(0x4000, 0xFF);
  return test::cbios_definition(test::Cbios::msx2);
}

// A cartridge of the given mapper kind, put in as its image alone would not say.
void insert(CoreInstance& core, std::size_t slot, MapperKind kind, Bytes image) {
  MsxMachine& machine = *machine_of(core.get()).machine;
  const media::MsxRomIdentity identity{static_cast<std::uint8_t>(kind), 0x4000, true, false};
  // The assertion leaves this helper early on failure, before the power-on, but the calling test
  // goes on.
  ASSERT_TRUE(machine.load_cartridge(slot, std::move(image), identity).has_value());
  // Restarts the machine with the cartridge already in its slot, as if it had been there when
  // switched on.
  machine.power_on();
}

// A Konami SCC cartridge that sweeps one channel's pitch without end.
std::expected<Bytes, std::string> scc_cartridge() {
  // After the 16-byte cartridge header, the code puts page 2 in slot 2, the cartridge's own, and
  // writes 0x3F to 0x9000 to make the SCC registers visible. It fills one wave with a 32-step
  // ramp, sets volume 12 and enables the channel. The loop then keeps changing the low byte of the
  // pitch, so the sound differs from frame to frame and a wrongly restored SCC is heard.
  auto assembled = plena::test::assemble_z80(R"(
  org 4000h
  db "AB"
  dw init
  ds 12
init:
  di
  in a,(0A8h)
  and 0CFh
  or 20h
  out (0A8h),a
  ld a,3Fh
  ld (9000h),a
  ld hl,9800h
  ld b,32
  xor a
wave:
  ld (hl),a
  add a,8
  inc hl
  djnz wave
  ld a,1
  ld (9881h),a
  ld a,12
  ld (988Ah),a
  ld a,1
  ld (988Fh),a
  ld c,0
sweep:
  inc c
  ld a,c
  ld (9880h),a
  ld b,0
hold:
  djnz hold
  jr sweep
)");
  // Without an assembler the error goes to the caller, which skips the test.
  if (!assembled) return assembled;
  Bytes image(0x20000, 0xFF);
  // The assembler's output is indexed by address from 0, so the code at 0x4000 has to be moved to
  // the start of the image. What it does not cover stays 0xFF.
  std::copy(assembled->begin() + 0x4000, assembled->end(), image.begin());
  return image;
}

struct Machine {
  const char* name;
  test::Cbios kind;
  const char* id;
  bool scc;  // a Konami SCC cartridge playing in cartridge slot 1
};

TEST(MsxState, CbiosMachinesRunOnIdenticallyFromTheirState) {
  for (const Machine& m : {Machine{"msx1", test::Cbios::msx1, "msx-cf3000", false},
                           Machine{"msx1 with scc", test::Cbios::msx1, "msx-cf3000", true},
                           Machine{"msx2", test::Cbios::msx2, "msx-nms8250", false}}) {
    SCOPED_TRACE(m.name);
    RecordingHost host;
    if (!test::add_cbios(host, m.kind)) PLENA_SKIP_ABSENT() << "cbios is not installed";
    CoreInstance core(api(), m.id, host, test::cbios_definition(m.kind));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    if (m.scc) {
      auto rom = scc_cartridge();
      if (!rom) PLENA_SKIP_ABSENT() << rom.error();
      ASSERT_EQ(core.load("barrido.rom", *rom), PLENA_STATUS_OK) << core.error();
      // Here the mapper kind is found from the ROM itself, and without an SCC the case would prove
      // nothing.
      ASSERT_EQ(machine_of(core.get()).machine->cartridges[0].kind, MapperKind::konami_scc);
    }
    // Gives the BIOS and the cartridge time to start, so that the state is taken from working
    // devices.
    core.run_frames(150);
    const Bytes state = save(core);
    const auto first = run_crcs(core, 200);
    ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
    // Saving straight after the load must give the same bytes, which catches a field that is
    // written but not read back.
    EXPECT_EQ(save(core), state);
    // Repeating the 200 frames catches what the comparison of bytes cannot: a value that affects
    // the run but is missing from the state.
    EXPECT_EQ(run_crcs(core, 200), first);
  }
}

TEST(MsxState, BlocksFollowTheMachineAndItsCartridges) {
  RecordingHost host;
  CoreInstance msx1(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  ASSERT_EQ(msx1.status(), PLENA_STATUS_OK) << msx1.error();
  using Shape = std::vector<std::pair<std::string, std::size_t>>;
  // Reduces a state to the names and sizes of its blocks, in file order.
  auto shape = [](const Bytes& state) {
    Shape out;
    for (const auto& block : state_blocks(state)) out.emplace_back(block.name, block.size);
    return out;
  };
  Shape empty = shape(save(msx1));
  ASSERT_EQ(empty.size(), 14u);
  std::vector<std::string> names;
  for (const auto& [name, size] : empty) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"msx", "z80", "tms9918", "i8255", "ay-sound", "ay-psg", "beeper", "keyboard",
                                      "tape", "beeper", "msx-cartridge", "msx-cartridge", "msx-typing", "typist"}));
  // 68 bytes of the machine's own fields, followed by its 64 KB of RAM.
  EXPECT_EQ(empty[0].second, 68u + 65536);
  EXPECT_EQ(empty[1].second, 45u);
  EXPECT_EQ(empty[2].second, 16430u);
  EXPECT_EQ(empty[7].second, 16u);
  EXPECT_EQ(empty[10].second, 55u);
  EXPECT_EQ(empty[11].second, 55u);

  insert(msx1, 0, MapperKind::konami_scc, Bytes(0x20000, 0xFF));
  insert(msx1, 1, MapperKind::ascii8_sram8, Bytes(0x20000, 0xFF));
  const Shape loaded = shape(save(msx1));
  // One block more than before: the SCC writes its own, right after its cartridge's, which moves
  // the second cartridge from index 11 to 12.
  ASSERT_EQ(loaded.size(), 15u);
  EXPECT_EQ(loaded[10], (std::pair<std::string, std::size_t>{"msx-cartridge", 55}));
  EXPECT_EQ(loaded[11], (std::pair<std::string, std::size_t>{"scc", 250}));
  // The cartridge's 8 KB of save RAM is stored inside its block, after the same 55 bytes as for an
  // empty slot.
  EXPECT_EQ(loaded[12], (std::pair<std::string, std::size_t>{"msx-cartridge", 55 + 8192}));

  CoreInstance msx2(api(), "msx-nms8250", host, idle_msx2(host));
  ASSERT_EQ(msx2.status(), PLENA_STATUS_OK) << msx2.error();
  const Bytes state = save(msx2);
  EXPECT_EQ(state_block(state, "msx").size, 68u + 131072);
  EXPECT_EQ(state_block(state, "v9938").size, 131277u);
  // A block's payload lies after its header, so offset 0 means that the state has no such block.
  EXPECT_EQ(state_block(state, "tms9918").payload, 0u);
  const auto blocks = state_blocks(state);
  ASSERT_EQ(blocks.size(), 15u);
  // The clock comes after the two cartridges and before the two typing blocks, which stay last.
  EXPECT_EQ(blocks[12].name, "rp5c01");
  EXPECT_EQ(blocks[12].size, 78u);
}

// Each shipped model's blocks between the cartridges and the typist, read back into the
// machine that wrote them.
TEST(MsxState, ShippedModelsWriteTheirDiskAndClockBlocks) {
  using Shape = std::vector<std::pair<std::string, std::size_t>>;
  struct Model {
    const char* id;
    std::size_t ram;
    std::size_t drives;
    // Names and sizes in file order. A size of 0 marks a block whose size is not compared.
    Shape extra;  // from the disk interface's block on
  };
  const std::vector<Model> models{
      {"msx-cf3000", 65536, 0, {}},
      {"msx-vg8020", 65536, 0, {}},
      {"msx-nms8250", 131072, 1, {{"philips-fdc", 4}, {"wd17xx", 0}, {"floppy-drive", 0}, {"rp5c01", 78}}},
      {"msx-mlg30-2",
       131072,
       2,
       {{"philips-fdc", 4}, {"wd17xx", 0}, {"floppy-drive", 0}, {"floppy-drive", 0}, {"rp5c01", 78}}},
      {"msx-phc70fd2",
       65536,
       2,
       {{"tc8566-fdc", 1}, {"upd765", 0}, {"floppy-drive", 0}, {"floppy-drive", 0}, {"rp5c01", 78}, {"ym2413", 374}}},
  };
  for (const Model& model : models) {
    SCOPED_TRACE(model.id);
    auto machine = test::make_machine(model.id);
    sdk::StateWriter writer;
    // Writes the machine alone, without the core around it, so the two typing blocks are not
    // there.
    write_state(*machine, writer);
    const auto bytes = writer.finish();
    ASSERT_TRUE(bytes.has_value());
    const auto blocks = state_blocks(*bytes);
    // The first 12 blocks, up to the second cartridge's, are common to the models; what differs
    // begins at index 12.
    ASSERT_GE(blocks.size(), 12u);
    EXPECT_EQ(blocks[0].size, 68 + model.ram);
    Shape extra;
    for (std::size_t i = 12; i < blocks.size(); ++i) {
      // The shared devices' blocks are theirs to size.
      const bool shared = blocks[i].name == "wd17xx" || blocks[i].name == "upd765" || blocks[i].name == "floppy-drive";
      // Puts 0 in place of a shared device's size, to match the table above.
      extra.emplace_back(blocks[i].name, shared ? 0 : blocks[i].size);
    }
    EXPECT_EQ(extra, model.extra);
    // Reads the state into the same machine. An error met on the way is reported by finish.
    sdk::StateReader reader(*bytes);
    read_state(*machine, reader);
    EXPECT_TRUE(reader.finish().has_value());
  }
}

TEST(MsxState, TwoCallSaveReportsTheLength) {
  RecordingHost host;
  CoreInstance core(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  std::size_t size = 0;
  ASSERT_EQ(api().state_size(core.get(), &size), PLENA_STATUS_OK);
  std::size_t length = 0;
  // A null buffer with no room is the way to ask for the length. It must agree with state_size,
  // since callers may allocate from either.
  EXPECT_EQ(api().save_state(core.get(), nullptr, 0, &length), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(core.error(), "save_state: buffer chico");
  EXPECT_EQ(length, size);
}

struct Refusal {
  const char* name;
  // Makes the bad state from a good one. It returns a copy, so the cases do not affect each other.
  std::function<Bytes(const Bytes&)> change;
  const char* text;
};

// Each refused state answers state_incompatible with its reader's text and leaves the
// machine exactly as it was.
void expect_refusals(CoreInstance& core, const Bytes& state, std::initializer_list<Refusal> cases) {
  // Moves the machine on from the saved state. Otherwise, a load that stopped halfway could go
  // unnoticed because old and new values would be the same.
  core.run_frames(3);
  const Bytes before = save(core);
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes changed = c.change(state);
    // An empty state is passed as a null pointer with size 0, which must be refused like the
    // others.
    EXPECT_EQ(api().load_state(core.get(), changed.empty() ? nullptr : changed.data(), changed.size()),
              PLENA_STATUS_STATE_INCOMPATIBLE);
    EXPECT_EQ(core.error(), c.text);
    // Compared after each case, so that a partial load is pinned to the case that caused it.
    EXPECT_EQ(save(core), before);
  }
}

// The offset counts from the start of the whole state, not of a block. The original is left
// unchanged.
Bytes with_byte(const Bytes& state, std::size_t at, std::uint8_t value) {
  Bytes out = state;
  out[at] = value;
  return out;
}

TEST(MsxState, RefusedStatesLeaveTheMachineAsItWas) {
  RecordingHost host;
  CoreInstance msx1(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  CoreInstance msx2(api(), "msx-nms8250", host, idle_msx2(host));
  // An MSX2 model given the CF-3000's first chip and video section: it has the same 128 KB of RAM
  // as msx2 but a TMS9918. A state of msx2 therefore passes the size check of the first block and
  // is refused at the video block.
  nlohmann::json tms_definition = idle_msx2(host);
  const nlohmann::json cf3000 = plena::test::shipped_definition("msx-cf3000");
  tms_definition["chips"][0] = cf3000["chips"][0];
  tms_definition["video"] = cf3000["video"];
  CoreInstance tms128(api(), "msx-nms8250", host, tms_definition);
  ASSERT_EQ(msx1.status(), PLENA_STATUS_OK) << msx1.error();
  ASSERT_EQ(msx2.status(), PLENA_STATUS_OK) << msx2.error();
  ASSERT_EQ(tms128.status(), PLENA_STATUS_OK) << tms128.error();
  msx1.run_frames(2);
  msx2.run_frames(2);
  const Bytes state1 = save(msx1);
  const Bytes state2 = save(msx2);
  const std::size_t msx_payload = state_block(state1, "msx").payload;
  // The sum adds up the fields stored before play_pressed in the 'msx' block, 24 bytes in all. It
  // must follow any change to that block's layout.
  const std::size_t play_pressed = msx_payload + 8 + 8 + 4 + 2 + 2;
  // Counted in the same way: 128 KB of video memory, then 64, 32 and 12 bytes of other fields.
  const std::size_t latch_full = state_block(state2, "v9938").payload + 131072 + 64 + 32 + 12;
  // Byte 4 of the state is the version of its first block. play_pressed holds a yes or no, so 2 is
  // not a value it can have. The last case is a sound state of a machine with twice the RAM.
  expect_refusals(
      msx1, state1,
      {{"one byte more",
        [](const Bytes& s) {
          Bytes out = s;
          out.push_back(0);
          return out;
        },
        "estado incompatible: sobran datos despues del ultimo bloque"},
       {"msx version 2", [](const Bytes& s) { return with_byte(s, 4, 2); },
        "estado incompatible: bloque 'msx' version 2 (este programa usa la 3)"},
       {"play_pressed 2", [&](const Bytes& s) { return with_byte(s, play_pressed, 2); },
        "estado incompleto: bloque 'msx', campo 'play_pressed'"},
       {"no data", [](const Bytes&) { return Bytes{}; }, "estado incompleto: falta el bloque 'msx'"},
       {"more RAM", [&](const Bytes&) { return state2; }, "estado incompatible: el bloque 'msx' tiene otro tamano"}});
  expect_refusals(tms128, state2,
                  {{"a V9938 state", [](const Bytes& s) { return s; },
                    "estado incompatible: se esperaba el bloque 'tms9918' y hay 'v9938'"}});
  // The first block alone takes 68 + 131072 bytes, so a cut at 140000 falls a few kilobytes into
  // the video memory, which follows it and the small CPU block.
  expect_refusals(msx2, state2,
                  {{"latch_full 2", [&](const Bytes& s) { return with_byte(s, latch_full, 2); },
                    "estado incompleto: bloque 'v9938', campo 'latch_full'"},
                   {"cut in the video memory", [](const Bytes& s) { return Bytes(s.begin(), s.begin() + 140000); },
                    "estado incompleto: bloque 'v9938' truncado"}});
  // An SCC cartridge's state needs an SCC cartridge where it is loaded.
  insert(msx1, 0, MapperKind::konami_scc, Bytes(0x20000, 0xFF));
  // Saved with the SCC in place. The cartridge is then swapped for one without it, whose reader
  // expects the second cartridge's block where the 'scc' block stands.
  const Bytes with_scc = save(msx1);
  insert(msx1, 0, MapperKind::konami, Bytes(0x20000, 0xFF));
  expect_refusals(msx1, with_scc,
                  {{"scc where none is", [](const Bytes& s) { return s; },
                    "estado incompatible: se esperaba el bloque 'msx-cartridge' y hay 'scc'"}});
}

// How many CPU cycles the next frame takes.
std::uint64_t next_frame_cycles(CoreInstance& core) {
  // Measured on the CPU's count, since a badly tied clock shows as a frame that is far too long or
  // too short.
  const std::uint64_t before = machine_of(core.get()).machine->cpu.tstates;
  core.run_frames(1);
  return machine_of(core.get()).machine->cpu.tstates - before;
}

TEST(MsxState, LoadedTimesAreTiedToTheCpuCount) {
  // The longer of the two frame lengths, 71364 cycles; the MSX1 model's frame is 59736, so one
  // bound serves both.
  constexpr std::uint64_t frame_cycles = 313 * 228;
  struct Case {
    const char* name;
    bool msx2;
    // Upsets the live machine just before the save, so that the state is well formed but its times
    // make no sense together.
    std::function<void(MsxMachine&)> bend;
  };
  const std::vector<Case> cases{
      {"machine frame start far behind", false,
       [](MsxMachine& m) {
         m.cpu.tstates = std::uint64_t{1} << 40;
         m.frame_start = 5;
       }},
      {"video frame start far ahead", false, [](MsxMachine& m) { m.vdp.tms()->frame_start = std::uint64_t{1} << 60; }},
      {"video frame start far behind", false,
       [](MsxMachine& m) {
         m.cpu.tstates = std::uint64_t{1} << 40;
         m.frame_start = m.cpu.tstates;
       }},
      {"v9938 frame start far ahead", true, [](MsxMachine& m) { m.vdp.v9938()->frame_start = std::uint64_t{1} << 60; }},
      {"scc step far behind", false,
       [](MsxMachine& m) {
         m.cpu.tstates = (std::uint64_t{1} << 40) + 7;
         m.frame_start = m.cpu.tstates;
         // The video chip counts six ticks per CPU cycle, so its frame start is kept in step here
         // and leaves the SCC as the one clock out of place.
         m.vdp.tms()->frame_start = m.cpu.tstates * 6;
         m.cartridges[0].scc.channels[2].frequency = 20;
         m.cartridges[0].scc.channels[2].running = true;
         // The channel's next step lies 2^40 cycles in the past. Catching up one step at a time
         // would take billions of steps.
         m.cartridges[0].scc.channels[2].next_event = 0;
       }},
      {"clock reference far ahead", true, [](MsxMachine& m) { m.rtc.reference = std::uint64_t{1} << 63; }},
      {"time past all reach", true,
       [](MsxMachine& m) {
         // Multiplied by six, this is about 600 video ticks short of the 64-bit limit, so the
         // count would wrap within the next frame.
         m.cpu.tstates = ~std::uint64_t{0} / 6 - 100;
         m.frame_start = m.cpu.tstates;
         m.vdp.v9938()->frame_start = m.cpu.tstates * 6;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    CoreInstance core(api(), c.msx2 ? "msx-nms8250" : "msx-cf3000", host,
                      c.msx2 ? idle_msx2(host) : test::idle_definition("msx-cf3000", host));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    // Every MSX1 case gets the cartridge, although just one of them bends its channels.
    if (!c.msx2) insert(core, 0, MapperKind::konami_scc, Bytes(0x20000, 0xFF));
    core.run_frames(2);
    c.bend(*machine_of(core.get()).machine);
    const Bytes state = save(core);
    ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
    const MsxMachine& m = *machine_of(core.get()).machine;
    // The subtraction is unsigned, so a frame start ahead of the CPU gives a huge number and fails
    // here too.
    EXPECT_LE(m.cpu.tstates - m.frame_start, MsxMachine::frame_bound);
    EXPECT_LE(m.rtc.reference, m.cpu.tstates);
    // One line of 228 cycles is allowed on top. The second frame is measured as well, because a
    // load could put the first right and leave the next wrong.
    EXPECT_LE(next_frame_cycles(core), frame_cycles + 228);
    EXPECT_LE(next_frame_cycles(core), frame_cycles + 228);
  }
}

TEST(MsxState, AFrameStartFarBehindMovesUpToTheCpuCount) {
  RecordingHost host;
  CoreInstance core(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  MsxMachine& m = *machine_of(core.get()).machine;
  m.cpu.tstates = 1'000'000;
  // A gap of 999990 cycles is far more than a frame can account for, so the load starts a new
  // frame at the CPU's present count.
  m.frame_start = 10;
  ASSERT_EQ(load(core, save(core)), PLENA_STATUS_OK);
  // The reference is still good after the load, which changes the machine in place and does not
  // replace it.
  EXPECT_EQ(m.frame_start, 1'000'000u);
}

// The state keeps the text being typed: a machine that never typed it goes on with it.
TEST(MsxState, AStateSavedWhileTypingLoadsWithTheTextItWasTyping) {
  RecordingHost host;
  CoreInstance typing(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  ASSERT_EQ(api().type_text(typing.get(), "10 PRINT\n"), PLENA_STATUS_OK) << typing.error();
  typing.run_frames(3);
  const Typist& typist = machine_of(typing.get()).typist;
  // The test needs the text to be unfinished; once it was all typed there would be nothing left to
  // compare.
  ASSERT_FALSE(typist.idle());
  const Bytes state = save(typing);
  // A second core that was never given the text, so what it types can only have come from the
  // state.
  CoreInstance other(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  ASSERT_EQ(load(other, state), PLENA_STATUS_OK) << other.error();
  const Typist& loaded = machine_of(other.get()).typist;
  // State, step, held keys and job together say where in the text the typist is, so all four must
  // agree.
  EXPECT_EQ(loaded.state(), typist.state());
  EXPECT_EQ(loaded.step(), typist.step());
  EXPECT_TRUE(std::ranges::equal(loaded.keys(), typist.keys()));
  EXPECT_EQ(loaded.job(), typist.job());
}

// A state saved on any frame while text is typed into a cartridge reading the keys, and loaded
// after the run went on (the typist holding other keys, the program having read otherwise),
// types the rest on the same frames as the run never saved: the keys the typist held over the
// frame just run, what the program read over it and what the BIOS did with its key buffer
// travel with the state.
TEST(MsxState, AStateSavedMidTextGoesOnFromItsOwnPressAndReads) {
  const char* model = "msx-vg8020";
  const nlohmann::json& definition = plena::test::shipped_definition(model);
  // The cartridge reads the keyboard in three ways, which depend on different parts of the state:
  // the rows read through the PPI, the BIOS's row call and the BIOS's key buffer.
  for (const test::RowReading reading :
       {test::RowReading::ppi_every_few_frames, test::RowReading::snsmat_interrupts_on, test::RowReading::bios_chget}) {
    SCOPED_TRACE(test::reading_name(reading));
    RecordingHost host;
    if (!test::add_cbios_stand_ins(host, definition)) PLENA_SKIP_ABSENT() << "cbios is not installed";
    const auto cartridge = test::echo_cartridge(model, reading);
    if (!cartridge) PLENA_SKIP_ABSENT() << cartridge.error();
    CoreInstance core(api(), model, host, definition);
    ASSERT_EQ(core.load("eco.rom", *cartridge), PLENA_STATUS_OK) << core.error();
    // Lets the BIOS start the cartridge, so that it is already reading keys when the text comes.
    core.run_frames(150);
    ASSERT_EQ(api().type_text(core.get(), "abAcdBef"), PLENA_STATUS_OK) << core.error();
    // The common starting point: the text is queued, but no frame has run since.
    const Bytes typed = save(core);
    const auto frames_crc = [&core](int count) {
      std::uint32_t sum = 0;
      for (int i = 0; i < count; ++i) {
        core.run_frames(1);
        plena_video_frame video{};
        api().video(core.get(), &video);
        // Multiplying before adding makes the order of the frames count, so the same pictures
        // shown one frame later give another sum. Overflow just wraps, which does no harm to a
        // comparison.
        sum = sum * 31 + crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(video.pixels),
                                            std::size_t{video.pitch} * video.height));
      }
      return sum;
    };
    // Saves at 45 different frames, 1 to 89 in steps of 2, to fall on presses, releases and the
    // gaps between them.
    for (int at = 1; at <= 90; at += 2) {
      SCOPED_TRACE(at);
      ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
      core.run_frames(at);
      const Bytes saved = save(core);
      // The reference: the run simply continues after the save, without a load.
      const std::uint32_t straight = frames_crc(250);
      ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
      // Goes back to the start and runs 7 frames past the save point, so that the typist and the
      // program hold other values when the state is loaded.
      core.run_frames(at + 7);
      ASSERT_EQ(load(core, saved), PLENA_STATUS_OK) << core.error();
      EXPECT_EQ(frames_crc(250), straight);
    }
    // A state of before that block, the same without it, still loads and the text goes on.
    const auto block = state_block(typed, "msx-typing");
    // Joins what comes before the block's header to what comes after its payload, which removes
    // the block whole and leaves its neighbours intact.
    Bytes older(typed.begin(), typed.begin() + static_cast<std::ptrdiff_t>(block.header));
    older.insert(older.end(), typed.begin() + static_cast<std::ptrdiff_t>(block.payload + block.size), typed.end());
    ASSERT_EQ(load(core, older), PLENA_STATUS_OK) << core.error();
    EXPECT_FALSE(machine_of(core.get()).typist.idle());
  }
}

TEST(MsxState, ATapePositionPastTheTapeRewindsIt) {
  RecordingHost host;
  CoreInstance core(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  const Bytes cas = test::cas_file({Bytes(16, 0xD3), Bytes(8, 0x41)});
  ASSERT_EQ(core.load("cinta.cas", cas, PLENA_MEDIA_TAPE, 0), PLENA_STATUS_OK) << core.error();
  // Starts the tape, so that the check for a stopped player below means something.
  ASSERT_EQ(api().media_control(core.get(), 0, PLENA_MEDIA_PLAY), PLENA_STATUS_OK) << core.error();
  core.run_frames(2);
  Bytes state = save(core);
  const std::size_t tape = state_block(state, "tape").payload;
  // The block number is stored as eight bytes, lowest first, 2 bytes into the payload. All eight
  // are written, which leaves exactly 9.
  for (std::size_t i = 0; i < 8; ++i) state[tape + 2 + i] = i == 0 ? 9 : 0;  // "block" 9 of 2
  // The state is accepted: the position is put right by going back to block 0 and stopping, not by
  // refusing the load.
  ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
  const TapePlayer& player = machine_of(core.get()).machine->tape;
  EXPECT_EQ(player.block, 0u);
  EXPECT_FALSE(player.playing);
  // Runs on to show that the player no longer uses the bad position.
  core.run_frames(2);
}

struct MemoryCase {
  std::uint32_t kind;
  std::size_t size;  // 0: refused with the text
  const char* text;
};

// Asks for each memory kind and expects either a size or a refusal with its text. The assertion on
// the status ends the remaining cases, as the view could not be relied on.
void expect_memory(const CoreInstance& core, std::initializer_list<MemoryCase> cases) {
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // The odd size is there to be found again: a refused call must leave the caller's view as it
    // was.
    plena_memory_view view{nullptr, 12345};
    const plena_status status = api().memory(core.get(), c.kind, &view);
    if (c.size != 0) {
      ASSERT_EQ(status, PLENA_STATUS_OK) << core.error();
      EXPECT_EQ(view.size, c.size);
    } else {
      EXPECT_EQ(status, PLENA_STATUS_UNSUPPORTED);
      EXPECT_EQ(core.error(), c.text);
      EXPECT_EQ(view.size, 12345u);
    }
  }
}

TEST(MsxState, MemoryKindsOfEachMachine) {
  RecordingHost host;
  CoreInstance cf3000(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  const char* no_clock = "esta maquina no tiene memoria de guardado";
  const char* no_unit_memory = "ese medio no tiene memoria de guardado";
  const char* unknown = "el MSX no expone esa memoria";
  // Kind 2 is the main RAM and 1 is the clock's memory, which this model lacks. From 256 up, the
  // kind is 256 plus a unit number, so 257 is the first cartridge slot here. Even the largest
  // value is treated as a unit that has no memory.
  expect_memory(cf3000, {{2, 65536, ""},
                         {1, 0, no_clock},
                         {0, 0, unknown},
                         {3, 0, unknown},
                         {255, 0, unknown},
                         {256, 0, no_unit_memory},
                         {257, 0, no_unit_memory},
                         {0xFFFFFFFF, 0, no_unit_memory}});
  insert(cf3000, 0, MapperKind::konami, Bytes(0x20000, 0xFF));
  insert(cf3000, 1, MapperKind::ascii8_sram8, Bytes(0x20000, 0xFF));
  // The plain Konami cartridge in unit 1 has no save RAM and the ASCII8 one in unit 2 has 8 KB.
  // 259 would be unit 3, which does not exist.
  expect_memory(cf3000, {{257, 0, no_unit_memory}, {258, 8192, ""}, {259, 0, no_unit_memory}});

  CoreInstance msx2(api(), "msx-nms8250", host, idle_msx2(host));
  insert(msx2, 0, MapperKind::ascii8_sram8, Bytes(0x20000, 0xFF));
  // This definition has no drive, so the first slot is unit 1 and its memory is 257. In the
  // shipped model below, the drive moves it to 258.
  expect_memory(msx2, {{1, 52, ""}, {2, 131072, ""}, {257, 8192, ""}, {258, 0, no_unit_memory}});
  // The NMS 8250's units: tape 0, drive A 1, cartridge slots 2 and 3.
  MsxCoreMachine nms8250(test::shipped_config("msx-nms8250"), sdk::HostLink{});
  const media::MsxRomIdentity ascii8_sram8{static_cast<std::uint8_t>(MapperKind::ascii8_sram8), 0x4000, true, false};
  ASSERT_TRUE(nms8250.machine->load_cartridge(0, Bytes(0x20000, 0xFF), ascii8_sram8).has_value());
  // Called on the core's machine directly, so an error comes back in the result and not through
  // the API's error text.
  EXPECT_EQ(nms8250.memory(258)->size, 8192u);
  EXPECT_EQ(nms8250.memory(257).error().message, no_unit_memory);
  EXPECT_EQ(nms8250.memory(259).error().message, no_unit_memory);
  EXPECT_EQ(nms8250.memory(1)->size, 52u);
  plena_memory_view view{};
  // A null view or a null core is refused before anything is read through it.
  EXPECT_EQ(api().memory(msx2.get(), 2, nullptr), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(api().memory(nullptr, 2, &view), PLENA_STATUS_INVALID_ARGUMENT);
}

// The views are the machine's own memory: a byte written through one is what the CPU reads.
TEST(MsxState, MemoryViewsAreTheLiveMemory) {
  RecordingHost host;
  CoreInstance core(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  insert(core, 0, MapperKind::ascii8_sram8, Bytes(0x20000, 0xFF));
  MsxMachine& m = *machine_of(core.get()).machine;
  plena_memory_view ram{};
  ASSERT_EQ(api().memory(core.get(), 2, &ram), PLENA_STATUS_OK);
  // Written before RAM is mapped: the view does not depend on the slots selected.
  ram.data[0xC123] = 0x5A;
  m.write_port(0xAB, 0x82, m.cpu.tstates);  // the PPI's port A an output
  // 0x55 selects slot 1 four times. The 64 KB of RAM then fill the address space, so offset 0xC123
  // of the view is also CPU address 0xC123.
  m.write_port(0xA8, 0x55, m.cpu.tstates);  // RAM (slot 1) in every page
  EXPECT_EQ(m.peek(0xC123), 0x5A);
  plena_memory_view sram{};
  ASSERT_EQ(api().memory(core.get(), 257, &sram), PLENA_STATUS_OK);
  sram.data[0x10] = 0xA5;
  // 0x28 is 2 in the bit pairs of pages 1 and 2, and 0 in the others.
  m.write_port(0xA8, 0x28, m.cpu.tstates);      // cartridge slot 1 (slot 2) in pages 1 and 2
  // The 128 KB image has 16 banks of 8 KB, numbered up to 0x0F, so 0x10 is the first bit beyond
  // them and selects the save RAM.
  m.write_memory(0x7000, 0x10, m.cpu.tstates);  // ASCII8: save RAM into 0x8000-0x9FFF
  EXPECT_EQ(m.peek(0x8010), 0xA5);
  // A state load overwrites the areas in place.
  const Bytes state = save(core);
  ram.data[0xC123] = 0;
  ASSERT_EQ(load(core, state), PLENA_STATUS_OK);
  // Read through the pointer obtained before the load, which must still point at the machine's
  // RAM.
  EXPECT_EQ(ram.data[0xC123], 0x5A);
}

}  // namespace
}  // namespace plena::cores::msx
