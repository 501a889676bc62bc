/*
 * Checks the machine definitions built into the program: first as each file is written, then as it
 * reads once merged with the machines it extends. The fixture loads all documents, and the tests
 * use either a document's own members or the result of effective_document, depending on whether
 * inheritance matters to the rule. The small helpers decide what counts as a CRC, an id or a
 * loaded ROM file. Several expectations depend on table order, so adding or renaming a machine
 * affects more than one test.
 */
#include "data/embedded_data.hpp"
#include "data/machine_documents.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plena::test {
namespace {

using nlohmann::json;

// A null pointer is an expectation too: the file itself must not contain that member, even where
// the merged document has it.
struct Row {
  const char* id;
  const char* extends;  // nullptr: a root
  const char* core;     // nullptr: inherited
  bool hidden;
};

// What each file declares at its top level, in table order.
constexpr Row expected_rows[] = {
    {"cpc-464-plus", "gx4000", nullptr, false},
    {"cpc-464", nullptr, "amstrad-cpc", false},
    {"cpc-6128-plus", "cpc-464-plus", nullptr, false},
    {"cpc-6128", "cpc-464", nullptr, false},
    {"gx4000", nullptr, "amstrad-cpc", false},
    {"jupiter-ace", nullptr, "zx81-ace", false},
    {"msx-cf3000", nullptr, "msx", false},
    {"msx-mlg30-2", "msx-nms8250", nullptr, false},
    {"msx-nms8250", "msx-vg8020", nullptr, false},
    {"msx-phc70fd2", "msx-mlg30-2", nullptr, false},
    {"msx-vg8020", "msx-cf3000", nullptr, false},
    {"pentagon-128k", "zx-spectrum-128k", nullptr, false},
    {"scorpion-zs256", "pentagon-128k", nullptr, false},
    {"test-pattern", nullptr, "test", true},
    {"zx-spectrum-128k", "zx-spectrum-48k", nullptr, false},
    {"zx-spectrum-16k", "zx-spectrum-48k", nullptr, true},
    {"zx-spectrum-48k", nullptr, "sinclair-spectrum", false},
    {"zx-spectrum-plus2", "zx-spectrum-128k", nullptr, false},
    {"zx-spectrum-plus2a", "zx-spectrum-plus2", nullptr, false},
    {"zx-spectrum-plus3", "zx-spectrum-plus2a", nullptr, false},
    {"zx81", nullptr, "zx81-ace", false},
};

// Accepts exactly eight hex digits in either case, without a prefix. The type is tested first
// because get_ref throws on a value that isn't a string.
bool is_crc32_text(const json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// Lowercase letters, digits and single hyphens between them: "msx-mlg30-2" passes, while "-msx",
// "msx-" and "msx--2" don't. ROM variants follow the same rule.
bool is_machine_id(const std::string& id) {
  if (id.empty() || id.front() == '-' || id.back() == '-' || id.find("--") != std::string::npos) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Every ROM file that a memory region or a chip of the effective document loads.
std::vector<std::string> rom_files_named(const json& doc) {
  std::vector<std::string> names;
  for (const json& region : doc.value("memory", json::array())) {
    const std::string source = region.value("source", "");
    // Regions without this prefix load no ROM file, and neither do regions without a source.
    if (!source.starts_with("bios:")) continue;
    std::string name;
    // Commas and bars both separate names, and the comma added at the end closes the last one.
    // "bios:a.rom|b.rom,c.rom" gives a.rom, b.rom and c.rom.
    for (char c : source.substr(5) + ",") {
      if (c == ',' || c == '|') {
        names.push_back(name);
        name.clear();
      } else {
        name += c;
      }
    }
  }
  for (const json& chip : doc.value("chips", json::array())) {
    for (const char* key : {"rom", "speech_rom"}) {
      if (chip.contains("params") && chip["params"].contains(key)) names.push_back(chip["params"][key]);
    }
  }
  return names;
}

// GoogleTest builds a new fixture for each test, so each one starts from freshly loaded documents.
// For an unknown id, effective() gives a JSON null, on which value() throws.
class MachineData : public ::testing::Test {
 protected:
  std::vector<MachineDocument> docs = machine_documents();

  json effective(std::string_view id) const {
    const MachineDocument* doc = find_document(docs, id);
    return doc == nullptr ? json() : effective_document(docs, *doc);
  }
};

TEST_F(MachineData, EveryFileIsStrictJsonOfSchemaVersion1) {
  for (const EmbeddedFile& file : embedded_files()) {
    // The arguments turn off exceptions and comments: a file with a comment or a syntax error
    // comes back as a discarded value, which the next line reports with its path. The loop goes
    // over all embedded files, so the translations must carry a schema version too.
    const json doc = json::parse(file.text, nullptr, false, false);
    ASSERT_FALSE(doc.is_discarded()) << file.path;
    ASSERT_TRUE(doc.is_object()) << file.path;
    ASSERT_TRUE(doc.contains("schema_version")) << file.path;
    // Needed beside the comparison below, because a JSON 1.0 also compares equal to 1.
    EXPECT_TRUE(doc["schema_version"].is_number_integer()) << file.path;
    EXPECT_EQ(doc["schema_version"], 1) << file.path;
  }
}

TEST_F(MachineData, FilesDeclareTheTwentyOneMachines) {
  // Stops on a different count, since both lists are read with the same index.
  ASSERT_EQ(docs.size(), std::size(expected_rows));
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const Row& row = expected_rows[i];
    // These are the members the file itself declares. The merged document would show an inherited
    // core and hide a file that repeats it.
    const json& own = docs[i].own;
    EXPECT_EQ(docs[i].id, row.id);
    EXPECT_EQ(docs[i].path.stem().string(), row.id) << "the id is the file name";
    EXPECT_TRUE(is_machine_id(docs[i].id)) << row.id;
    if (row.extends != nullptr) {
      EXPECT_EQ(own.value("extends", ""), row.extends) << row.id;
    } else {
      EXPECT_FALSE(own.contains("extends")) << row.id;
    }
    if (row.core != nullptr) {
      EXPECT_EQ(own.value("core", ""), row.core) << row.id;
    } else {
      EXPECT_FALSE(own.contains("core")) << row.id;
    }
    if (row.hidden) {
      EXPECT_EQ(own.value("hidden", false), true) << row.id;
    } else {
      // A visible machine leaves the member out altogether; writing false fails as well.
      EXPECT_FALSE(own.contains("hidden")) << row.id;
    }
  }
}

TEST_F(MachineData, ChainsEndInARootWithinFourBases) {
  for (const MachineDocument& doc : docs) {
    // The chain begins with the machine itself, goes on to its nearest base and ends at the root.
    // The root extends nothing and names the core that the others inherit.
    const auto chain = inheritance_chain(docs, doc);
    ASSERT_FALSE(chain.empty()) << doc.id << ": a base is missing, loops or is too deep";
    EXPECT_FALSE(chain.back()->own.contains("extends")) << doc.id;
    EXPECT_TRUE(chain.back()->own.contains("core")) << doc.id;
  }
  const auto ids = [&](std::string_view id) {
    std::vector<std::string> out;
    for (const MachineDocument* d : inheritance_chain(docs, *find_document(docs, id))) out.push_back(d->id);
    return out;
  };
  // This chain and the next are the longest in the table, a machine and four bases each, so they
  // exercise the full depth as well as the order.
  EXPECT_EQ(ids("zx-spectrum-plus3"),
            (std::vector<std::string>{"zx-spectrum-plus3", "zx-spectrum-plus2a", "zx-spectrum-plus2",
                                      "zx-spectrum-128k", "zx-spectrum-48k"}));
  EXPECT_EQ(ids("msx-phc70fd2"),
            (std::vector<std::string>{"msx-phc70fd2", "msx-mlg30-2", "msx-nms8250", "msx-vg8020", "msx-cf3000"}));
}

TEST_F(MachineData, MameNamesAreOwnAndUnique) {
  std::set<std::string> seen;
  for (const MachineDocument& doc : docs) {
    if (!doc.own.contains("mame")) continue;
    const std::string mame = doc.own["mame"];
    EXPECT_TRUE(!mame.empty() && mame.size() <= 16 && std::all_of(mame.begin(), mame.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    })) << doc.id;
    EXPECT_TRUE(seen.insert(mame).second) << "repeated MAME name " << mame;
    // A MAME name may equal its own machine's id, but not the id of another, or one name would
    // stand for two machines.
    if (mame != doc.id) {
      EXPECT_EQ(find_document(docs, mame), nullptr) << "MAME name " << mame << " is another id";
    }
  }
  EXPECT_EQ(seen.size(), 19u) << "every machine but the test pattern and the 16K has one";
  const json spectrum16 = effective("zx-spectrum-16k");
  // The 16K extends the 48K, which has a MAME name, so this shows that the name is not inherited.
  // The base in turn stays visible although the machine built on it is hidden.
  EXPECT_FALSE(spectrum16.contains("mame"));
  EXPECT_EQ(spectrum16.value("hidden", false), true);
  EXPECT_FALSE(effective("zx-spectrum-48k").contains("hidden"));
  EXPECT_EQ(effective("zx-spectrum-48k").value("mame", ""), "spectrum");
}

TEST_F(MachineData, RomEntriesHaveNameSizeAndCrc32) {
  for (const MachineDocument& doc : docs) {
    if (!doc.own.contains("bios")) continue;
    ASSERT_TRUE(doc.own["bios"].is_array()) << doc.id;
    for (const json& rom : doc.own["bios"]) {
      const std::string where = doc.id + ": " + rom.dump();
      ASSERT_TRUE(rom.is_object()) << where;
      EXPECT_TRUE(rom.contains("name") && rom["name"].is_string() && !rom["name"].get<std::string>().empty()) << where;
      // The type is checked before the value, which rules out negative and fractional sizes. The
      // upper limit keeps a size within 32 bits.
      EXPECT_TRUE(rom.contains("size") && rom["size"].is_number_unsigned() && rom["size"] > 0 &&
                  rom["size"].get<std::uint64_t>() < (std::uint64_t{1} << 32))
          << where;
      // contains() comes first in each of these conditions, because reading a missing key of a
      // constant object is not allowed.
      EXPECT_TRUE(rom.contains("crc32") && is_crc32_text(rom["crc32"])) << where;
      EXPECT_TRUE(!rom.contains("required") || rom["required"].is_boolean()) << where;
      EXPECT_TRUE(!rom.contains("variant") || (rom["variant"].is_string() && is_machine_id(rom["variant"]))) << where;
    }
  }
}

// Works on merged documents, since a machine may load a ROM that only its base lists, or inherit a
// chip that loads one.
TEST_F(MachineData, EveryRomFileLoadedIsListed) {
  for (const MachineDocument& doc : docs) {
    const json merged = effective_document(docs, doc);
    std::set<std::string> listed;
    for (const json& rom : merged.value("bios", json::array())) listed.insert(rom["name"].get<std::string>());
    std::vector<std::string> named = rom_files_named(merged);
    for (const json& option : merged.value("options", json::array())) {
      for (const json& op : option.value("patch_on", json::array())) {
        // A patch may bring in a chip with a ROM of its own. Its value is wrapped as the single
        // chip of a small document, so that rom_files_named can search it like a full one. Values
        // that aren't chips with such parameters add nothing.
        for (const std::string& name : rom_files_named(json{{"chips", json::array({op["value"]})}})) {
          named.push_back(name);
        }
      }
    }
    for (const std::string& name : named) EXPECT_TRUE(listed.contains(name)) << doc.id << ": " << name;
  }
}

TEST_F(MachineData, OptionDefaultsNameAValueAndPatchesApply) {
  for (const MachineDocument& doc : docs) {
    const json merged = effective_document(docs, doc);
    std::set<std::string> ids;
    for (const json& option : merged.value("options", json::array())) {
      const std::string where = doc.id + ": " + option.value("id", "?");
      // Ids must be unique in the merged list, so an option added by a machine can't repeat one
      // from its base.
      EXPECT_TRUE(ids.insert(option.value("id", "")).second) << where;
      EXPECT_TRUE(option.contains("label") && option["label"].is_string()) << where;
      std::vector<json> patches;
      // A choice has one patch per value, and its default must be the id of one of them. The only
      // other type is a toggle, with a true or false default and a patch for either state, both
      // optional.
      if (option.value("type", "") == "choice") {
        bool matched = false;
        for (const json& value : option["values"]) {
          matched = matched || value["id"] == option["default"];
          patches.push_back(value["patch"]);
        }
        EXPECT_TRUE(matched) << where;
      } else {
        EXPECT_EQ(option.value("type", ""), "toggle") << where;
        EXPECT_TRUE(option["default"].is_boolean()) << where;
        for (const char* key : {"patch_on", "patch_off"}) {
          if (option.contains(key)) patches.push_back(option[key]);
        }
        for (const json& crc : option.value("content_crc32", json::array())) EXPECT_TRUE(is_crc32_text(crc)) << where;
      }
      for (const json& patch : patches) {
        // patch() returns a changed copy and throws when an operation names a place that doesn't
        // exist. Each patch is therefore tried alone on the unchanged merged document, not on top
        // of the others.
        EXPECT_NO_THROW((void)merged.patch(patch)) << where << ": " << patch.dump();
      }
    }
  }
}

TEST_F(MachineData, JoysticksArePluggableOnTheirPorts) {
  for (const MachineDocument& doc : docs) {
    const json input = effective_document(docs, doc).value("input", json::object());
    if (!input.contains("joystick_table")) continue;
    const json& devices = input["joystick_devices"];
    const json& joysticks = input["joysticks"];
    ASSERT_TRUE(joysticks.size() >= 1 && joysticks.size() <= 4) << doc.id;
    for (std::size_t port = 0; port < joysticks.size(); ++port) {
      // A machine may limit each port to a list of its own; otherwise every device is allowed on
      // every port. Such a list can only narrow the machine's devices, which the next line checks.
      const json& allowed = input.contains("port_devices") ? input["port_devices"][port] : devices;
      for (const json& device : allowed) EXPECT_NE(std::find(devices.begin(), devices.end(), device), devices.end());
      const json& plugged = joysticks[port];
      // An empty port is valid even if its list doesn't mention "none".
      EXPECT_TRUE(plugged == "none" || std::find(allowed.begin(), allowed.end(), plugged) != allowed.end())
          << doc.id << " port " << port;
    }
  }
}

// The extensions of all machines, kinds ranked cartridge, snapshot, disk, tape, each once
// at its first place: the list every content file is matched against.
TEST_F(MachineData, MediaExtensionsInCatalogueOrder) {
  // A kind outside the list gets rank 4 and so sorts after tape.
  const auto rank = [](const std::string& kind) {
    const std::vector<std::string> kinds = {"cartridge", "snapshot", "disk", "tape"};
    return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin();
  };
  std::vector<std::string> all;
  for (const MachineDocument& doc : docs) {
    std::vector<std::pair<std::ptrdiff_t, std::string>> ranked;
    const json declared = effective_document(docs, doc).value("media", json::object());
    for (const auto& [kind, media] : declared.items()) {
      if (!media.is_object()) continue;
      for (const json& ext : media.value("extensions", json::array())) ranked.emplace_back(rank(kind), ext);
    }
    // The JSON object hands out its kinds in alphabetical order, with disk before snapshot, so
    // they have to be ranked. The sort is stable to keep the order in which a machine lists the
    // extensions of one kind.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [r, ext] : ranked) {
      if (std::find(all.begin(), all.end(), ext) == all.end()) all.push_back(ext);
    }
  }
  // The first machine to name an extension fixes its place. That is how cdt and tzx, which are
  // tapes, come before dsk: an earlier machine brings them without dsk. Adding an extension to a
  // machine near the top can therefore move entries here.
  EXPECT_EQ(all,
            (std::vector<std::string>{"cpr", "sna", "cdt", "tzx", "dsk", "ace", "tap", "rom", "mx1", "mx2", "cas",
                                      "tsx", "z80", "szx", "trd", "scl", "csw", "wav", "bin", "p",   "81",  "p81"}));
}

// Values whose place in the merged documents says the chains were written as meant.
TEST_F(MachineData, MergedDocumentsCarryInheritedAndRemovedMembers) {
  // A missing value stands for an absent member, which differs from a member that is present and
  // holds a JSON null.
  struct Case {
    const char* id;
    const char* pointer;
    std::optional<json> value;  // nullopt: the member is absent
  };
  // Each pointer is a path into the merged document, where a number is a position in an array, so
  // inserting an option or a chip in a base shifts these entries. The core of zx-spectrum-plus3 is
  // declared only by zx-spectrum-48k, four bases up, and must pass through every level between.
  // The entries without a value cover members that must not be there after merging, such as the
  // cartridge of pentagon-128k.
  const Case cases[] = {
      {"zx-spectrum-16k", "/memory/1/size", "0x4000"},
      {"zx-spectrum-16k", "/core", "sinclair-spectrum"},
      {"zx-spectrum-16k", "/options/7/id", "issue"},
      {"zx-spectrum-plus3", "/core", "sinclair-spectrum"},
      {"zx-spectrum-plus3", "/manufacturer", "Amstrad"},
      {"zx-spectrum-plus3", "/chips/3/params/drive_b", "ds80"},
      {"zx-spectrum-plus3", "/media/tape/extensions/0", "tap"},
      {"zx-spectrum-plus3", "/media/disk/extensions/0", "dsk"},
      {"zx-spectrum-plus3", "/basic/dialect", "zx-spectrum-128"},
      {"zx-spectrum-plus2a", "/options/2/id", "fast_load"},
      {"pentagon-128k", "/media/cartridge", std::nullopt},
      {"pentagon-128k", "/boot/cartridge", std::nullopt},
      {"pentagon-128k", "/media/snapshot/extensions/2", "szx"},
      {"pentagon-128k", "/video/width", 352},
      {"scorpion-zs256", "/boot/tape/type", std::nullopt},
      {"scorpion-zs256", "/boot/disk/start", "trdos"},
      {"scorpion-zs256", "/input/joystick_table", "pentagon"},
      {"cpc-464-plus", "/media/cartridge/extensions/0", "cpr"},
      {"cpc-464-plus", "/input/keyboard", "amstrad-cpc"},
      {"cpc-6128-plus", "/boot/menu/frames", 50},
      {"cpc-6128", "/video/screen/width", 640},
      {"msx-phc70fd2", "/core", "msx"},
      {"msx-phc70fd2", "/region", "Japón"},
      {"msx-phc70fd2", "/options/0/id", "joystick1"},
      {"msx-phc70fd2", "/input/keyboard", "msx-jp"},
      {"msx-phc70fd2", "/video/refresh_hz", 59.92},
      {"msx-nms8250", "/video/screen/height", 212},
      {"test-pattern", "/video/refresh_hz", 50.0},
  };
  for (const Case& c : cases) {
    const json merged = effective(c.id);
    const json::json_pointer pointer(c.pointer);
    if (c.value) {
      // Stops before the read below, which needs the member to exist.
      ASSERT_TRUE(merged.contains(pointer)) << c.id << c.pointer;
      EXPECT_EQ(merged[pointer], *c.value) << c.id << c.pointer;
    } else {
      EXPECT_FALSE(merged.contains(pointer)) << c.id << c.pointer;
    }
  }
}

}  // namespace
}  // namespace plena::test
