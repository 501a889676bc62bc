#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/core_fixture.hpp"
#include "cores/cpc/screen_text.hpp"
#include "cores/zx81_ace/zx81_ace_core.hpp"
#include "fuzz/content_media.hpp"
#include "fuzz/cpc_instances.hpp"
#include "fuzz/zx81_ace_session.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"
#include "util/file_io.hpp"

// The seeds of the CPC state and content targets and of the ZX81/Ace content target are
// states and media that the real ROMs made. Where PLENUMBRA_FUZZ_SEEDS names a folder, the
// first test writes them there, one folder per target; the others check that the seeds in
// fuzz/seeds still do what they are there for in the machines the targets build.
namespace plena::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using plena::test::CoreInstance;
using plena::test::RecordingHost;

const std::filesystem::path seed_root = std::filesystem::path(PLENUMBRA_SOURCE_DIR) / "fuzz/seeds";

Bytes seed(const std::string& target, const std::string& file) {
  auto bytes = read_file(seed_root / target / file, 1 << 20);
  return bytes ? *bytes : Bytes{};
}

// The ZX81/Ace content target's seeds: two selector bytes, then the medium.
constexpr std::array zx81_ace_content_seeds = {"p_zx81_load", "tap_ace_load"};

sdk::ContentView zx81_ace_content(const Zx81AceChoice& choice, const Bytes& input) {
  return {choice.kind, choice.name, std::span<const std::uint8_t>(input).subspan(2)};
}

// The content targets' inputs: a few selector bytes before the file.
Bytes with_selectors(std::initializer_list<std::uint8_t> selectors, const Bytes& file) {
  Bytes input(selectors);
  input.insert(input.end(), file.begin(), file.end());
  return input;
}

Bytes saved_state(const CoreInstance& core) {
  std::size_t size = 0;
  core.api().state_size(core.get(), &size);
  Bytes state(size);
  EXPECT_EQ(core.api().save_state(core.get(), state.data(), state.size(), &size), PLENA_STATUS_OK) << core.error();
  return state;
}

Bytes saved_medium(const CoreInstance& core, std::uint32_t unit) {
  std::size_t length = 0;
  core.api().media_save(core.get(), unit, nullptr, &length);
  Bytes bytes(length);
  EXPECT_EQ(core.api().media_save(core.get(), unit, bytes.data(), &length), PLENA_STATUS_OK) << core.error();
  return bytes;
}

void type_all(CoreInstance& core, const char* text) {
  ASSERT_EQ(core.api().type_text(core.get(), text), PLENA_STATUS_OK) << core.error();
  for (int frame = 0; frame < 3000 && core.text(core.api().typing_status).find("running") != std::string::npos;
       ++frame) {
    core.run_frames(1);
  }
}

// A data disk keeps its directory and the first files on its first tracks: the rest of a
// new disk is formatted and empty, so the seed is the disk cut to its first two tracks.
Bytes first_tracks(Bytes disk, std::uint8_t tracks) {
  if (disk.size() < 0x100 || disk[0x31] != 1) return {};
  const bool extended = disk[0] == 'E';
  std::size_t end = 0x100;
  for (std::uint8_t t = 0; t < tracks; ++t) {
    end += extended ? static_cast<std::size_t>(disk[0x34 + t]) << 8 : (disk[0x32] | disk[0x33] << 8);
  }
  if (end > disk.size()) return {};
  disk[0x30] = tracks;
  if (extended) std::fill(disk.begin() + 0x34 + tracks, disk.begin() + 0x100, 0);
  disk.resize(end);
  return disk;
}

// A cartridge that sets the usual CRTC frame, unlocks the ASIC, pages its registers in,
// sets a sprite, the border and the palette and then keeps changing pen 0 with interrupts
// on.
constexpr const char* asic_cartridge = R"(
  org 0
  di
  jp start
  org 38h
  ei
  ret
start:
  im 1
  ld sp,0C000h
  ld hl,crtc
  ld d,0
frame:
  ld bc,0BC00h
  out (c),d
  ld b,0BDh
  ld a,(hl)
  out (c),a
  inc hl
  inc d
  ld a,d
  cp 14
  jr nz,frame
  ld bc,0BC00h
  ld hl,unlock
  ld e,17
send:
  ld a,(hl)
  out (c),a
  inc hl
  dec e
  jr nz,send
  ld bc,7FB8h
  out (c),c
  ld hl,4000h
  ld b,0
sprite:
  ld (hl),l
  inc hl
  djnz sprite
  ld hl,100
  ld (6000h),hl
  ld (6002h),hl
  ld a,9
  ld (6004h),a
  ld hl,0F0Fh
  ld (6422h),hl
  ld hl,00F0h
  ld (6420h),hl
  ei
loop:
  ld hl,(6400h)
  inc hl
  ld (6400h),hl
  halt
  jr loop
crtc:
  db 63,40,46,142,38,0,25,30,0,7,0,0,48,0
unlock:
  db 0FFh,00h,0FFh,77h,0B3h,51h,0A8h,0D4h,62h,39h,9Ch,46h,2Bh,15h,8Ah,0CDh,0EEh
)";

struct Made {
  std::map<std::string, Bytes> cpc_state;
  std::map<std::string, Bytes> cpc_content;
  std::map<std::string, Bytes> zx81_ace_content;
};

// Everything from the real ROMs; a message when some of them or the assembler are absent.
std::string make_seeds(Made& made) {
  using cores::cpc::test::add_real_roms;
  const plena_core_api& cpc = *plena_core_entry_cpc();
  for (const char* id : {"cpc-464", "cpc-6128", "cpc-6128-plus"}) {
    RecordingHost probe;
    if (!add_real_roms(probe, id)) return std::string("ROMs of ") + id + " absent";
  }
  Bytes tape;
  {
    // A program saved through the firmware onto a new tape, then the machine at Ready.
    RecordingHost host;
    add_real_roms(host, "cpc-464");
    host.medium_name = "semilla.cdt";
    CoreInstance core(cpc, "cpc-464", host, plena::test::shipped_definition("cpc-464"));
    core.run_frames(100);
    type_all(core, "10 PRINT \"SEMILLA\"\nSAVE\"S\"\n\n");
    core.run_frames(700);
    tape = saved_medium(core, 0);
    made.cpc_state["cpc464_saved.state"] = saved_state(core);
  }
  made.cpc_content["cdt_464_load"] = with_selectors({0, 0, 0}, tape);
  Bytes disk;
  {
    // A program saved onto a new disk, then CAT part way through reading the directory.
    RecordingHost host;
    add_real_roms(host, "cpc-6128");
    CoreInstance core(cpc, "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
    core.run_frames(100);
    if (core.load("nuevo.dsk", {}, PLENA_MEDIA_NONE, 1) != PLENA_STATUS_OK) return core.error();
    type_all(core, "10 PRINT \"SEMILLA\"\nSAVE\"S\"\n");
    core.run_frames(200);
    disk = first_tracks(saved_medium(core, 1), 2);
    type_all(core, "CAT\n");
    made.cpc_state["cpc6128_cat.state"] = saved_state(core);
  }
  made.cpc_content["dsk_6128_insert_a"] = with_selectors({1, 2, 2 * 6 + 2}, disk);
  {
    RecordingHost host;
    add_real_roms(host, "cpc-6128-plus");
    CoreInstance core(cpc, "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
    core.run_frames(150);
    made.cpc_state["cpc6128plus_boot.state"] = saved_state(core);
  }
  const auto program = plena::test::assemble_z80(asic_cartridge);
  if (!program) return program.error();
  const Bytes cartridge = cores::cpc::test::cpr_file({*program});
  {
    RecordingHost host;
    CoreInstance core(cpc, "gx4000", host, plena::test::shipped_definition("gx4000"));
    if (core.load("asic.cpr", cartridge) != PLENA_STATUS_OK) return core.error();
    core.run_frames(20);
    made.cpc_state["gx4000_asic.state"] = saved_state(core);
  }
  made.cpc_content["cpr_gx4000_load"] = with_selectors({3, 4, 0}, cartridge);
  made.cpc_content["sna_plus_load"] = with_selectors({2, 3, 0}, seed("fuzz_cpc_snapshot", "v3.sna"));

  using cores::zx81_ace::test::Zx81AceCore;
  {
    RecordingHost host;
    if (!cores::zx81_ace::test::add_real_roms(host, "zx81")) return "zx81b.rom absent";
    Zx81AceCore core("zx81", host);
    core.run_frames(200);
    if (core.type("10p\"SEMILLA\"\n") != PLENA_STATUS_OK) return core.error();
    core.run_until_typed();
    core.run_frames(100);
    made.zx81_ace_content["p_zx81_load"] = with_selectors({0, 0}, cores::zx81_ace::test::zx81_program_file(core));
  }
  {
    RecordingHost host;
    if (!cores::zx81_ace::test::add_real_roms(host, "jupiter-ace")) return "Ace ROMs absent";
    host.medium_name = "sq.tap";
    Zx81AceCore core("jupiter-ace", host);
    core.run_frames(200);
    if (core.type(": sq dup * ;\nsave sq\n") != PLENA_STATUS_OK) return core.error();
    core.run_until_typed();
    core.run_frames(50);
    made.zx81_ace_content["tap_ace_load"] = with_selectors({4, 1}, saved_medium(core, 0));
  }
  return {};
}

TEST(FuzzSeeds, RealRomsMakeThemWhereAsked) {
  Made made;
  const std::string absent = make_seeds(made);
  if (!absent.empty()) PLENA_SKIP_ABSENT() << absent;
  for (const auto& [name, state] : made.cpc_state) {
    EXPECT_GT(state.size(), 0x10000u) << name;
  }
  const char* folder = std::getenv("PLENUMBRA_FUZZ_SEEDS");
  if (folder == nullptr) return;
  for (const auto& [target, files] :
       {std::pair{"fuzz_cpc_state", &made.cpc_state}, std::pair{"fuzz_cpc_content", &made.cpc_content},
        std::pair{"fuzz_zx81_ace_content", &made.zx81_ace_content}}) {
    for (const auto& [name, bytes] : *files) {
      ASSERT_TRUE(write_file(std::filesystem::path(folder) / target / name, bytes)) << name;
    }
  }
}

// Each state seed loads into the machine of its shape among those the target builds, on
// the target's stand-in ROMs, runs on and saves at the same size.
TEST(FuzzSeeds, CpcStatesLoadIntoTheTargetsMachines) {
  const plena_core_api& api = *plena_core_entry_cpc();
  const std::pair<const char*, const char*> rows[] = {{"cpc464_saved.state", "cpc-464"},
                                                      {"cpc6128_cat.state", "cpc-6128"},
                                                      {"cpc6128plus_boot.state", "cpc-6128-plus"},
                                                      {"gx4000_asic.state", "gx4000"}};
  for (const auto& [file, id] : rows) {
    SCOPED_TRACE(file);
    const Bytes state = seed("fuzz_cpc_state", file);
    ASSERT_FALSE(state.empty());
    for (const char* model : cpc_models) {
      plena_instance* instance = make_cpc(model);
      ASSERT_NE(instance, nullptr) << model;
      const plena_status status = api.load_state(instance, state.data(), state.size());
      EXPECT_EQ(status, std::string(model) == id ? PLENA_STATUS_OK : PLENA_STATUS_STATE_INCOMPATIBLE) << model;
      if (status == PLENA_STATUS_OK) {
        for (int frame = 0; frame < 3; ++frame) api.run_frame(instance);
        std::size_t length = 0;
        api.state_size(instance, &length);
        EXPECT_EQ(length, state.size());
      }
      api.destroy(instance);
    }
  }
}

// The state target gives each input to the machine whose first state is nearest in size:
// each seed must reach the machine of its shape.
TEST(FuzzSeeds, CpcStatesGoToTheMachineOfTheirShape) {
  const plena_core_api& api = *plena_core_entry_cpc();
  std::array<KeptInstance, std::size(cpc_models)> kept;
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i].keep(api, make_cpc(cpc_models[i]));
  const std::pair<const char*, std::size_t> rows[] = {
      {"cpc464_saved.state", 0}, {"cpc6128_cat.state", 1}, {"cpc6128plus_boot.state", 2}, {"gx4000_asic.state", 3}};
  for (const auto& [file, model] : rows) {
    SCOPED_TRACE(file);
    const Bytes state = seed("fuzz_cpc_state", file);
    EXPECT_EQ(&nearest_in_size(kept, state.size()), &kept[model]);
  }
  for (KeptInstance& k : kept) api.destroy(k.instance);
}

// The content seeds: the model, file name and unit their selector bytes pick take them.
TEST(FuzzSeeds, CpcContentLoadsWhereItsSelectorsPutIt) {
  const plena_core_api& api = *plena_core_entry_cpc();
  for (const char* file : {"cdt_464_load", "dsk_6128_insert_a", "cpr_gx4000_load", "sna_plus_load"}) {
    SCOPED_TRACE(file);
    const Bytes input = seed("fuzz_cpc_content", file);
    ASSERT_GT(input.size(), 3u);
    plena_instance* instance = make_cpc(cpc_models[input[0] % std::size(cpc_models)]);
    ASSERT_NE(instance, nullptr);
    const ContentRoute route = content_route(input[2]);
    const plena_content content{route.kind, cpc_content_names[input[1] % std::size(cpc_content_names)],
                                input.data() + 3, input.size() - 3, nullptr};
    const plena_status status =
        route.unit == 0 ? api.load_content(instance, &content) : api.media_insert(instance, route.unit - 1, &content);
    EXPECT_EQ(status, PLENA_STATUS_OK) << api.last_error(instance);
    api.destroy(instance);
  }
}

// The content targets keep one machine per model across inputs: after each seed and its
// frames, the machine is back to the state it was built with, with every unit empty, so
// that no input sees what an earlier one left behind.
TEST(FuzzSeeds, KeptCpcMachinesGoBackToTheirFirstStateAfterEachContentSeed) {
  const plena_core_api& api = *plena_core_entry_cpc();
  for (const char* file : {"cdt_464_load", "dsk_6128_insert_a", "cpr_gx4000_load", "sna_plus_load"}) {
    SCOPED_TRACE(file);
    const Bytes input = seed("fuzz_cpc_content", file);
    ASSERT_GT(input.size(), 3u);
    KeptInstance kept;
    kept.keep(api, make_cpc(cpc_models[input[0] % std::size(cpc_models)]));
    use_content(api, kept.instance, cpc_content_names[input[1] % std::size(cpc_content_names)], input[2],
                std::span(input).subspan(3), 2);
    std::uint32_t count = 0;
    api.media_list(kept.instance, nullptr, &count);
    std::vector<plena_media_unit> units(count);
    api.media_list(kept.instance, units.data(), &count);
    EXPECT_TRUE(std::any_of(units.begin(), units.end(), [](const plena_media_unit& u) { return u.loaded != 0; }) ||
                std::string(file) == "sna_plus_load");
    kept.restore(api);
    api.media_list(kept.instance, units.data(), &count);
    for (const plena_media_unit& unit : units) EXPECT_EQ(unit.loaded, 0) << unit.label;
    Bytes state;
    save_into(api, kept.instance, state);
    EXPECT_TRUE(state == kept.fresh);
    api.destroy(kept.instance);
  }
}

TEST(FuzzSeeds, KeptZx81AceSessionsGoBackToTheirFirstStateAfterEachContentSeed) {
  RomHost host;
  for (const char* file : zx81_ace_content_seeds) {
    SCOPED_TRACE(file);
    const Bytes input = seed("fuzz_zx81_ace_content", file);
    ASSERT_GT(input.size(), 2u);
    const Zx81AceChoice choice = zx81_ace_choice(input[0], input[1]);
    KeptSession kept;
    kept.keep(make_session(host, choice.id, choice.ram));
    const sdk::ContentView content = zx81_ace_content(choice, input);
    ASSERT_TRUE(kept.session->media_insert(0, content).has_value());
    ASSERT_TRUE(kept.session->media_control(0, PLENA_MEDIA_PLAY).has_value());
    for (int frame = 0; frame < 3; ++frame) kept.session->run_frame();
    kept.restore();
    for (const plena_media_unit& unit : kept.session->media_list()) EXPECT_EQ(unit.loaded, 0) << unit.label;
    sdk::StateWriter writer;
    kept.session->save_state(writer);
    const auto state = writer.finish();
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(*state == kept.fresh);
  }
}

TEST(FuzzSeeds, Zx81AceContentLoadsIntoItsModel) {
  RomHost host;
  for (const char* file : zx81_ace_content_seeds) {
    SCOPED_TRACE(file);
    const Bytes input = seed("fuzz_zx81_ace_content", file);
    ASSERT_GT(input.size(), 2u);
    const Zx81AceChoice choice = zx81_ace_choice(input[0], input[1]);
    auto session = make_session(host, choice.id, choice.ram);
    ASSERT_NE(session, nullptr);
    const sdk::ContentView content = zx81_ace_content(choice, input);
    const auto loaded = session->load_content(content);
    EXPECT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error().message);
  }
}

}  // namespace
}  // namespace plena::fuzz
