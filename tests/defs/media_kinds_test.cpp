/*
 * Checks how a machine's declared media are combined with what a core reports. media_extensions
 * lists file extensions from the definition alone, machine_media_formats narrows them by the
 * core's info, and machine_blank_media picks the format for a new blank medium from such a
 * narrowed list. Kinds come out in the rank given by media_kind_order. Sections of the wrong JSON
 * type are treated as absent and raise no error, so many cases feed malformed input.
 */
#include "defs/media_kinds.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plena {
namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

MachineDefinition with_media(const json& media) {
  MachineDefinition definition;
  definition.document = {{"id", "m"}, {"media", media}};
  return definition;
}

const json spectrum_media = json::parse(R"({
    "cartridge": {"extensions": ["rom"], "auto": true},
    "tape": {"extensions": ["tap", "tzx", "csw", "wav"], "fast_load": true},
    "snapshot": {"extensions": ["sna", "z80", "szx"]}})");

TEST(MediaKindOrder, RanksTheFourKnownKindsFirst) {
  EXPECT_EQ(media_kind_order("cartridge"), 0);
  EXPECT_EQ(media_kind_order("snapshot"), 1);
  EXPECT_EQ(media_kind_order("disk"), 2);
  EXPECT_EQ(media_kind_order("tape"), 3);
  // Unknown kinds share rank 4, after the known ones, and the match is case-sensitive.
  EXPECT_EQ(media_kind_order("Tape"), 4);
  EXPECT_EQ(media_kind_order("paper"), 4);
  EXPECT_EQ(media_kind_order(""), 4);
}

TEST(MediaExtensions, FollowKindOrderThenTheDeclaredOrder) {
  const MachineDefinition spectrum = with_media(spectrum_media);
  EXPECT_EQ(media_extensions(spectrum, ""), (Texts{"rom", "sna", "z80", "szx", "tap", "tzx", "csw", "wav"}));
  EXPECT_EQ(media_extensions(spectrum, "tape"), (Texts{"tap", "tzx", "csw", "wav"}));
  EXPECT_EQ(media_extensions(spectrum, "disk"), Texts{});

  const MachineDefinition odd = with_media(json::parse(R"({
        "paper": {"extensions": ["PAP"]}, "cartridge": null, "tape": {"extensions": ["TAP", 5, "cas", "tap"]},
        "disk": {"extensions": ["trd", "scl"]}, "ribbon": {"extensions": ["rib"]}, "snapshot": {"extensions": "sna"}})"));
  // Disk and tape go first by rank, then the two unknown kinds. Extensions are lowercased, the
  // number 5 is skipped and the repeated tap stays; the null cartridge and the snapshot whose
  // extensions value is a string add nothing.
  EXPECT_EQ(media_extensions(odd, ""), (Texts{"trd", "scl", "tap", "cas", "tap", "pap", "rib"}));
}

TEST(MediaExtensions, NoMediaSectionGivesNothing) {
  for (const json& media : {json(nullptr), json::array({"tap"}), json("tap")}) {
    EXPECT_TRUE(media_extensions(with_media(media), "").empty());
    EXPECT_TRUE(machine_media_formats(with_media(media), json::object()).empty());
  }
  MachineDefinition bare;
  bare.document = {{"id", "m"}};
  EXPECT_TRUE(media_extensions(bare, "").empty());
}

TEST(MachineMediaFormats, KeepsWhatBothSidesKnow) {
  const MachineDefinition spectrum = with_media(spectrum_media);
  // csw is dropped because the core does not list it, x because the machine does not declare it,
  // and the cartridge kind goes entirely because the core names none.
  const json info = {{"formats", {{"tape", {"tap", "tzx", "wav"}}, {"snapshot", {"sna", "z80", "szx", "x"}}}}};
  const auto kinds = machine_media_formats(spectrum, info);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0].kind, "snapshot");
  EXPECT_EQ(kinds[0].extensions, (Texts{"sna", "z80", "szx"}));
  EXPECT_EQ(kinds[1].kind, "tape");
  EXPECT_EQ(kinds[1].extensions, (Texts{"tap", "tzx", "wav"}));
}

TEST(MachineMediaFormats, WithoutFormatsEveryDeclaredExtensionCountsOnce) {
  const MachineDefinition machine = with_media(json::parse(R"({
        "tape": {"extensions": ["tap", "TAP", "tzx"]}, "cartridge": null, "disk": {"extensions": ["trd"]},
        "snapshot": {"extensions": []}})"));
  // A null info, an empty object and a formats value that is not an object each mean no filter.
  // TAP then folds into tap, and kinds left without extensions are omitted.
  for (const json& info : {json(nullptr), json::object(), json{{"formats", json::array()}}}) {
    const auto kinds = machine_media_formats(machine, info);
    ASSERT_EQ(kinds.size(), 2u) << info;
    EXPECT_EQ(kinds[0].kind, "disk");
    EXPECT_EQ(kinds[1].kind, "tape");
    EXPECT_EQ(kinds[1].extensions, (Texts{"tap", "tzx"}));
  }
  EXPECT_EQ(media_extensions(machine, "tape"), (Texts{"tap", "tap", "tzx"}));
}

TEST(MachineBlankMedia, TakesTheFirstMachineExtensionTheCoreCreates) {
  const std::vector<MediaKindFormats> kinds = {{"disk", {"dsk", "edsk"}}, {"tape", {"tzx", "cdt", "wav"}}};
  const json info = {{"blank", {{"tape", {"wav", "cdt"}}, {"disk", {"img"}}}}};
  // The machine's order decides: tzx is not creatable, so cdt wins, although the core lists wav
  // first.
  EXPECT_EQ(machine_blank_media(kinds, info, "tape"), std::optional<std::string>("cdt"));
  EXPECT_EQ(machine_blank_media(kinds, info, "disk"), std::nullopt);
  EXPECT_EQ(machine_blank_media(kinds, info, "cartridge"), std::nullopt);
  EXPECT_EQ(machine_blank_media(kinds, json{{"blank", {{"disk", {"dsk"}}}}}, "tape"), std::nullopt);
  // A bare string does not count as a list, even though it names an extension the machine has.
  EXPECT_EQ(machine_blank_media(kinds, json{{"blank", {{"tape", "tzx"}}}}, "tape"), std::nullopt);
  EXPECT_EQ(machine_blank_media({}, info, "tape"), std::nullopt);
  EXPECT_EQ(machine_blank_media(kinds, json::array(), "tape"), std::nullopt);
}

TEST(MachineHasTapeBlocks, OnlyTheBooleanTrueCounts) {
  EXPECT_TRUE(machine_has_tape_blocks(json{{"tape_blocks", true}}));
  EXPECT_FALSE(machine_has_tape_blocks(json{{"tape_blocks", false}}));
  // The number 1 is refused: the value must be a JSON boolean.
  EXPECT_FALSE(machine_has_tape_blocks(json{{"tape_blocks", 1}}));
  EXPECT_FALSE(machine_has_tape_blocks(json::object()));
  EXPECT_FALSE(machine_has_tape_blocks(json::array({true})));
}

}  // namespace
}  // namespace plena
