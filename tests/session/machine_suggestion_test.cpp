#include "session/machine_suggestion.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/dsk.hpp"

namespace plena {
namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

MachineDefinition machine(std::string id, std::string core, json media, bool hidden = false) {
  MachineDefinition definition;
  definition.id = std::move(id);
  definition.core = std::move(core);
  definition.hidden = hidden;
  definition.document = json{{"id", definition.id}, {"media", std::move(media)}};
  return definition;
}

json kinds(std::initializer_list<std::pair<const char*, std::vector<std::string>>> list) {
  json media = json::object();
  for (const auto& [kind, extensions] : list) media[kind] = json{{"extensions", extensions}};
  return media;
}

// A small catalogue with the overlaps the real one has: .tap, .sna, .dsk and .rom
// shared between families, a hidden model and one whose core is not registered.
std::vector<MachineDefinition> catalogue() {
  std::vector<MachineDefinition> list;
  list.push_back(machine("cpc-464", "amstrad-cpc", kinds({{"tape", {"cdt", "tzx"}}, {"snapshot", {"sna"}}})));
  list.push_back(machine("spec-16", "sinclair-spectrum", kinds({{"tape", {"tap"}}}), true));
  list.push_back(machine("orphan", "no-core", kinds({{"tape", {"tap", "cas"}}})));
  list.push_back(
      machine("spec-48", "sinclair-spectrum",
              kinds({{"cartridge", {"rom"}}, {"tape", {"tap", "tzx", "wav"}}, {"snapshot", {"sna", "z80"}}})));
  list.push_back(machine("plus-3", "sinclair-spectrum",
                         kinds({{"disk", {"dsk"}}, {"tape", {"tap"}}, {"snapshot", {"sna", "z80"}}})));
  list.push_back(machine("ace", "zx81-ace", kinds({{"tape", {"tap"}}, {"snapshot", {"ace"}}})));
  // RAM from 0x3C00 to 0xC000: the 32 KB pack.
  list.back().document["memory"] = json::array({{{"region", "ram"}, {"start", "0x3C00"}, {"size", "0x8400"}}});
  list.push_back(machine("cpc-6128-plus", "amstrad-cpc",
                         kinds({{"cartridge", {"cpr"}}, {"disk", {"dsk"}}, {"tape", {"cdt"}}, {"snapshot", {"sna"}}})));
  list.push_back(
      machine("cpc-6128", "amstrad-cpc", kinds({{"disk", {"dsk"}}, {"tape", {"cdt"}}, {"snapshot", {"sna"}}})));
  list.push_back(machine("msx", "msx", kinds({{"cartridge", {"rom", "mx1"}}, {"disk", {"dsk"}}, {"tape", {"cas"}}})));
  list.back().document["media"]["disk"]["drives"] = 1;
  list.back().document["media"]["other"] = json{{"drives", 2}};  // no extensions: not counted
  return list;
}

Bytes text_bytes(std::string_view text, std::size_t size = 0) {
  Bytes bytes(text.begin(), text.end());
  if (bytes.size() < size) bytes.resize(size, 0);
  return bytes;
}

// An Ace snapshot of zeros but the high byte of its RAM's top (0 for 0x10000), then its
// end marker.
Bytes ace_snapshot(std::uint8_t top_high) {
  Bytes bytes(0x81, 0);
  bytes.push_back(top_high);
  bytes.insert(bytes.end(), {0xED, 0x00});
  return bytes;
}

// A .tzx of one standard-speed block.
const Bytes tzx_tape = [] {
  Bytes bytes = text_bytes("ZXTape!\x1A\x01\x14");
  bytes.insert(bytes.end(), {0x10, 0xE8, 0x03, 0x02, 0x00, 0xFF, 0xFF});
  return bytes;
}();

Bytes dsk(std::string_view signature, std::uint8_t first_sector) {
  Bytes bytes = text_bytes(signature, 512);
  const std::string_view track = "Track-Info";
  std::copy(track.begin(), track.end(), bytes.begin() + 256);
  bytes[282] = first_sector;
  return bytes;
}

// A blank disk as the program formats it, its sectors numbered from `first_sector`.
Bytes formatted_disk(std::uint8_t first_sector) {
  media::NewDiskFormat format;
  format.first_sector = first_sector;
  return *media::new_formatted_disk(format);
}

// A .tap file of one whole header block: the block's length, then the block.
Bytes tap_header(Bytes body, std::uint8_t size) {
  body.resize(size, ' ');
  body.insert(body.begin(), {size, 0});
  return body;
}

// Whole files each family's reader takes: an Ace header block, a Spectrum one, a CPC
// snapshot with its 64K and an MSX tape with one block after its header.
const Bytes ace_tape = tap_header({0x20, 'g', 'a', 'm', 'e'}, 26);
const Bytes spectrum_tape = tap_header({0x00, 0x00, 'g'}, 19);
const Bytes cpc_snapshot = [] {
  Bytes b = text_bytes("MV - SNA", 0x100 + 0x10000);
  b[0x6B] = 64;
  return b;
}();
// A 6128's snapshot: 128 KB, and the model it was taken on in a third-version header.
const Bytes cpc_6128_snapshot = [] {
  Bytes b = text_bytes("MV - SNA", 0x100 + 0x20000);
  b[0x10] = 3;
  b[0x6B] = 128;
  b[0x6D] = 2;
  return b;
}();
const Bytes msx_tape = {0x1F, 0xA6, 0xDE, 0xBA, 0xCC, 0x13, 0x7D, 0x74, 0xD3, 0xD3, 0xD3};

struct SuggestionCase {
  const char* name;
  const char* running;
  const char* file;
  Bytes bytes;
  std::optional<std::string> answer;
};

class Suggestion : public testing::TestWithParam<SuggestionCase> {};

TEST_P(Suggestion, Answers) {
  const auto list = catalogue();
  const auto& c = GetParam();
  const auto running = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.id == c.running; });
  ASSERT_NE(running, list.end());
  const auto answer = suggest_machine_candidates(list, *running, c.file, c.bytes,
                                                 [](const MachineDefinition& d) { return d.core != "no-core"; });
  EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Suggestion,
    testing::Values(
        SuggestionCase{"AceTapeOnSpectrum", "spec-48", "juego.tap", ace_tape, "ace"},
        SuggestionCase{"CapitalExtension", "spec-48", "JUEGO.TAP", ace_tape, "ace"},
        SuggestionCase{"CpcSnapshotFewestKinds", "spec-48", "a.sna", cpc_snapshot, "cpc-464"},
        // One that names its model names the machine that takes it, not the first CPC.
        SuggestionCase{"CpcSnapshotNamesItsModel", "spec-48", "a.sna", cpc_6128_snapshot, "cpc-6128"},
        // Only a machine whose reader takes the file is named: a header cut short is nobody's.
        SuggestionCase{"AceTapeCutShort", "spec-48", "juego.tap", Bytes(ace_tape.begin(), ace_tape.begin() + 7),
                       std::nullopt},
        SuggestionCase{"CpcSnapshotHeaderOnly", "spec-48", "a.sna", text_bytes("MV - SNA", 64), std::nullopt},
        SuggestionCase{"CpcDataDiskOnPlus3", "plus-3", "a.dsk", formatted_disk(0xC1), "cpc-6128"},
        SuggestionCase{"Plus3DiskOnMsx", "msx", "a.dsk", formatted_disk(0x01), "plus-3"},
        // Headers that no reader takes whole: nobody is named for them.
        SuggestionCase{"CpcDataDiskHeaderOnly", "plus-3", "a.dsk", dsk("EXTENDED CPC DSK File\r\n", 0xC1),
                       std::nullopt},
        SuggestionCase{"ShortPlus3DiskWithoutTrackInfo", "ace", "a.dsk", text_bytes("MV - CPC", 100), std::nullopt},
        SuggestionCase{"MsxDiskWithoutSignature", "spec-48", "a.dsk", Bytes(1024, 0xE5), "msx"},
        SuggestionCase{"MsxCartridgeSecondPage", "spec-48", "a.rom",
                       [] {
                         Bytes b(0x8000, 0xFF);
                         b[0x4000] = 'A';
                         b[0x4001] = 'B';
                         return b;
                       }(),
                       "msx"},
        SuggestionCase{"MsxCartridgeFirstPage", "spec-48", "a.mx1", text_bytes("AB", 0x4000), "msx"},
        SuggestionCase{"SpectrumRomOnMsx", "msx", "if2.rom", Bytes(0x4000, 0xF3), "spec-48"},
        SuggestionCase{"SpectrumTapeOnAcePrefersVisibleFewest", "ace", "a.tap", spectrum_tape, "spec-48"},
        // A tape both the Spectrum's and the CPC's readers take.
        SuggestionCase{"RunningCorePreferredOverFewerKinds", "plus-3", "a.tzx", tzx_tape, "spec-48"},
        SuggestionCase{"TwoForeignCores", "ace", "a.tzx", tzx_tape, std::nullopt},
        // No family reads a .wav yet: no machine is named for one, whatever it holds.
        SuggestionCase{"NoReaderNoMachine", "ace", "a.wav", Bytes(64, 0x80), std::nullopt},
        // The Ace's snapshot reader and the Interface 2's size rule decide as they do in the
        // machines: a snapshot without its end marker, an empty or oversized cartridge, none.
        SuggestionCase{"AceSnapshotOnSpectrum", "spec-48", "a.ace", ace_snapshot(0xC0), "ace"},
        // One whose RAM reaches past the Ace's as it starts is no machine's as it is.
        SuggestionCase{"AceSnapshotBeyondTheAcesRam", "spec-48", "a.ace", ace_snapshot(0x00), std::nullopt},
        SuggestionCase{"AceSnapshotWithoutEnd", "spec-48", "a.ace", Bytes(64, 0), std::nullopt},
        SuggestionCase{"EmptySpectrumCartridge", "msx", "if2.rom", Bytes{}, std::nullopt},
        SuggestionCase{"OversizedSpectrumCartridge", "msx", "if2.rom", Bytes(0x4001, 0xF3), std::nullopt},
        SuggestionCase{"RunningMachineTakesIt", "spec-48", "a.tap", spectrum_tape, std::nullopt},
        SuggestionCase{"RunningTakesItOthersToo", "cpc-6128", "a.sna", text_bytes("MV - SNA", 64), std::nullopt},
        SuggestionCase{"NoExtension", "spec-48", "juego", ace_tape, std::nullopt},
        SuggestionCase{"OnlyADot", "spec-48", ".tap", ace_tape, std::nullopt},
        SuggestionCase{"DotInFolderOnly", "spec-48", "dir.tap/juego", ace_tape, std::nullopt},
        SuggestionCase{"UnknownExtension", "spec-48", "a.xyz", ace_tape, std::nullopt},
        SuggestionCase{"UnregisteredCoreNeverAnswers", "cpc-464", "a.cas", msx_tape, "msx"},
        SuggestionCase{"EmptyFile", "ace", "a.sna", Bytes{}, std::nullopt}),
    [](const testing::TestParamInfo<SuggestionCase>& info) { return std::string(info.param.name); });

TEST(MachineSuggestion, MediaCountCountsKindsWithExtensions) {
  const auto list = catalogue();
  EXPECT_EQ(machine_media_count(list.back()), 3u);
  MachineDefinition bare;
  EXPECT_EQ(machine_media_count(bare), 0u);
  bare.document = json{{"media", json::array()}};
  EXPECT_EQ(machine_media_count(bare), 0u);
  bare.document = json{{"media", {{"tape", nullptr}, {"disk", {{"extensions", json::array()}}}}}};
  EXPECT_EQ(machine_media_count(bare), 1u);
}

TEST(MachineSuggestion, DskSignatures) {
  EXPECT_TRUE(has_dsk_signature(text_bytes("MV - CPC")));
  EXPECT_FALSE(has_dsk_signature(text_bytes("MV - CP")));
  EXPECT_TRUE(has_dsk_signature(text_bytes("EXTENDED CPC DSK")));
  EXPECT_FALSE(has_dsk_signature(text_bytes("EXTENDED CPC DS")));
  EXPECT_FALSE(has_dsk_signature(Bytes{}));
}

}  // namespace
}  // namespace plena
