/*
 * Exercises a file-backed configuration store against a real temporary directory: layers are
 * named, read, merged, saved and removed there. The fixture pairs the store with a logger that
 * fills a vector, so tests can compare exact warnings as well as exact bytes. Most tests plant a
 * file under the store's folder, make a store call, then read the disk directly, so a mistake in
 * the store's reading cannot hide one in its writing. Loading tolerates bad members and reports
 * them in the log, while a failed save comes back as an error value with a path and message.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/file_config_store.hpp"
#include "support/capture_logger.hpp"
#include "support/temp_dir.hpp"

namespace plena::config {
namespace {

using nlohmann::json;
using test::read_text;
using test::TempDir;

// Members are initialised in declaration order, and the store is built from the directory and the
// log, so both must stay declared above it. Destruction runs in reverse, so the store goes before
// either of them.
class ConfigStoreFiles : public testing::Test {
 protected:
  ConfigStoreFiles() : store(root / "config", test::capture_logger(log)) {}

  // Spells the path out by hand rather than asking the store, so checks on file contents do not
  // depend on the naming under test.
  std::filesystem::path global_file() const { return root / "config" / "global.json"; }

  TempDir root;
  std::vector<std::string> log;
  FileConfigStore store;
  const ConfigTarget global{ConfigScope::global, {}, std::nullopt};
};

TEST_F(ConfigStoreFiles, LayerFilesAreNamedByMachineAndContent) {
  EXPECT_EQ(store.file_path(global), root / "config" / "global.json");
  EXPECT_EQ(store.file_path({ConfigScope::system, "zx-spectrum-48k", std::nullopt}),
            root / "config" / "zx-spectrum-48k" / "system.json");
  // The number becomes eight lowercase hex digits padded with zeros, 0xABCD giving 0000abcd, and
  // the machine id plays no part in a game's path.
  EXPECT_EQ(store.file_path({ConfigScope::game, "cualquiera", 0x0000ABCDu}),
            root / "config" / "games" / "0000abcd.json");
  // An empty path is how the store reports a target it cannot name: here a game without its
  // number, then a scope value outside the enumeration.
  EXPECT_TRUE(store.file_path({ConfigScope::game, "zx81", std::nullopt}).empty());
  EXPECT_TRUE(store.file_path({static_cast<ConfigScope>(7), {}, 1u}).empty());

  // Uppercase, underscore, dot, slash and the empty id are refused, while the digits and hyphens
  // of zx-spectrum-48k are accepted above. A slash let through would add a folder level to the
  // path.
  for (const char* id : {"ZX", "a_b", "", "zx.48k", "a/b"}) {
    const ConfigTarget target{ConfigScope::system, id, std::nullopt};
    EXPECT_TRUE(store.file_path(target).empty()) << id;
    const auto saved = store.save(target, json::object());
    ASSERT_FALSE(saved) << id;
    EXPECT_EQ(saved.error().message, "destino de configuracion invalido");
    EXPECT_TRUE(saved.error().path.empty());
    EXPECT_FALSE(store.remove(target));
  }
  // An invalid target loads its defaults without a word.
  EXPECT_TRUE(store.load({ConfigScope::system, "ZX", std::nullopt}).recent.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(ConfigStoreFiles, ReadingRefusesWhatIsNotALayer) {
  struct Case {
    const char* bytes;
    const char* error;
  };
  // Columns count from 1, and a text that ends early is reported one past its last character: "{"
  // fails at column 2. In the comment case, 19 characters and a space come first, so the slash is
  // at column 21. The version must be the integer 1, so 1.0 and "1" fail just as 2 does.
  const Case cases[] = {
      {"[]", "JSON invalido: linea 1, columna 1: se esperaba un objeto JSON ('{'), pero hay '['"},
      {"\"x\"", "JSON invalido: linea 1, columna 1: se esperaba un objeto JSON ('{'), pero hay '\"'"},
      {"{", "JSON invalido: linea 1, columna 2: se esperaba un nombre entre comillas o '}', pero el texto termina"},
      {"{\"schema_version\":1 /* no */}",
       "JSON invalido: linea 1, columna 21: se esperaba ',' o '}', pero hay un comentario ('/*'), que JSON no admite"},
      {"{}", "version de formato no soportada (se espera 1)"},
      {"{\"schema_version\":1.0}", "version de formato no soportada (se espera 1)"},
      {"{\"schema_version\":\"1\"}", "version de formato no soportada (se espera 1)"},
      {"{\"schema_version\":2}", "version de formato no soportada (se espera 1)"},
  };
  for (const auto& c : cases) {
    const auto path = root.write("layer.json", c.bytes);
    std::string error;
    EXPECT_FALSE(read_config_file(path, error)) << c.bytes;
    EXPECT_EQ(error, c.error) << c.bytes;
  }
  // The old text must be wiped: an absent file returns nothing with an empty error, which lets a
  // caller tell it from a file that is present but bad.
  std::string error = "viejo";
  EXPECT_FALSE(read_config_file(root / "absent.json", error));
  EXPECT_EQ(error, "");
  const auto ok = read_config_file(root.write("ok.json", "{\"schema_version\":1}"), error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (json{{"schema_version", 1}}));

  // One byte more than 1 MiB (1024 * 1024 = 1048576). Blanks would also fail as JSON, so the
  // expected prefix shows that the size is what refused the file.
  const auto big = root.write("big.json", std::string(1048577, ' '));
  EXPECT_FALSE(read_config_file(big, error));
  EXPECT_EQ(error.rfind("archivo demasiado grande: ", 0), 0u) << error;
}

TEST_F(ConfigStoreFiles, LoadingKeepsWhatItCanAndWarnsOfTheRest) {
  // Of the ten recent entries, 2 is not a string and is dropped, which leaves nine; the list stops
  // at eight, so "i" goes too. Neither loss is logged, unlike the wrong types of machine and
  // cheats.
  root.write("config/global.json", R"({"schema_version":1,"machine":5,"name":"Juego",
      "recent":["a",2,"b","c","d","e","f","g","h","i"],"ui":{"scale":3},"cheats":{},"sound":{"output":"tv"}})");
  const auto layer = store.load(global);
  EXPECT_FALSE(layer.machine);
  EXPECT_EQ(layer.name, "Juego");
  EXPECT_EQ(layer.recent, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
  EXPECT_EQ(layer.ui, (json{{"scale", 3}}));
  // A member of the wrong type falls back to its empty value, here an array, and not to the object
  // found in the file.
  EXPECT_EQ(layer.cheats, json::array());
  EXPECT_EQ(layer.sound, (json{{"output", "tv"}}));
  const auto file = global_file().string();
  EXPECT_EQ(
      log, (std::vector<std::string>{"aviso: config global: machine tiene un tipo invalido, se ignora (" + file + ")",
                                     "aviso: config global: cheats tiene un tipo invalido, se ignora (" + file + ")"}));

  log.clear();
  // Content number 1 maps to this name. An unsupported version discards the whole file with one
  // warning, instead of member by member.
  root.write("config/games/00000001.json", "{\"schema_version\":3}");
  EXPECT_TRUE(store.load({ConfigScope::game, {}, 1u}).options.empty());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "aviso: config juego ignorada (" + (root / "config/games/00000001.json").string() +
                        "): version de formato no soportada (se espera 1)");
}

TEST_F(ConfigStoreFiles, SavingMergesSortsAndEndsWithANewline) {
  root.write("config/global.json", R"({"schema_version":1,"ui":{"scale":2,"volume":0.5},"recent":["a.tap"]})");
  // The patch merges in depth: scale goes from 2 to 3, while its neighbour volume and the
  // untouched recent list survive.
  ASSERT_TRUE(store.save(global, {{"ui", {{"scale", 3}}}}));
  EXPECT_EQ(read_text(global_file()),
            "{\n"
            "  \"recent\": [\n"
            "    \"a.tap\"\n"
            "  ],\n"
            "  \"schema_version\": 1,\n"
            "  \"ui\": {\n"
            "    \"scale\": 3,\n"
            "    \"volume\": 0.5\n"
            "  }\n"
            "}\n");

  // The patch asks for version 7, yet the file must still say 1: a caller cannot change the format
  // version through a save.
  ASSERT_TRUE(store.save(global, {{"sound", {{"output", "tv"}}}, {"schema_version", 7}, {"name", "Niño"}}));
  // A null in a patch deletes that member but leaves its parent, so sound ends as an empty object.
  ASSERT_TRUE(store.save(global, {{"sound", {{"output", nullptr}}}}));
  const auto text = read_text(global_file());
  EXPECT_NE(text.find("\"name\": \"Niño\""), std::string::npos) << "UTF-8 is written as it is";
  const auto document = json::parse(text);
  EXPECT_EQ(document["schema_version"], 1);
  EXPECT_EQ(document["sound"], json::object());
  EXPECT_EQ(document["recent"], json::array({"a.tap"}));
  EXPECT_TRUE(log.empty());

  // A system layer goes into the machine's own folder, made on the way.
  ASSERT_TRUE(store.save({ConfigScope::system, "zx81", std::nullopt}, json::object()));
  // Even an empty patch on an absent file produces a document that can be loaded again, because
  // the version is added.
  EXPECT_EQ(read_text(root / "config/zx81/system.json"), "{\n  \"schema_version\": 1\n}\n");
}

// Each bad file goes beside the ones set aside before it, never over them.
TEST_F(ConfigStoreFiles, AFileThatIsNoLayerIsSetAsideBeforeASave) {
  // Four ways to be unreadable: cut short, wrong version, 2 MiB of blanks, and 300 nested arrays.
  // The first backup has no number and the second is .bak2; there is no .bak1.
  const struct {
    std::string old;
    std::string backup;
  } fixtures[] = {
      {"{\"recent\": [\"a.tap\"", ".bak"},
      {"{\"schema_version\":2,\"recent\":[\"a.tap\"]}", ".bak2"},
      {std::string(2 * 1048576, ' '), ".bak3"},
      {std::string(300, '[') + std::string(300, ']'), ".bak4"},
  };
  // The turns share one directory, so backups from earlier turns stay and push the suffix on.
  // Reordering the fixtures would break the expected names.
  for (const auto& [old, backup] : fixtures) {
    log.clear();
    root.write("config/global.json", old);
    ASSERT_TRUE(store.save(global, {{"ui", {{"scale", 3}}}}));
    EXPECT_EQ(read_text(root / ("config/global.json" + backup)), old);
    // Nothing is salvaged from the old text, not even a readable recent list; the new file holds
    // the version and the patch.
    EXPECT_EQ(json::parse(read_text(global_file())), (json{{"schema_version", 1}, {"ui", {{"scale", 3}}}}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("aviso: config global: " + global_file().string() + " no se pudo leer (", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("); se guardo aparte como " + global_file().string() + backup), std::string::npos) << log[0];
  }
  EXPECT_EQ(read_text(root / "config/global.json.bak"), fixtures[0].old);
}

TEST_F(ConfigStoreFiles, ASaveThatCannotSetTheOldFileAsideWritesNothing) {
  root.write("config/global.json", "no es JSON");
  // Every name a backup may take is taken.
  std::filesystem::create_directories(root / "config/global.json.bak/lleno");
  // With .bak a non-empty directory and .bak2 to .bak1000 existing as files, 1000 names are
  // occupied. The save must then give up, since going on would destroy the one copy of the old
  // text.
  for (int n = 2; n <= 1000; ++n) root.write("config/global.json.bak" + std::to_string(n), "");
  const auto saved = store.save(global, {{"ui", {{"scale", 3}}}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message,
            "no se pudo apartar " + global_file().string() + ": ya hay un archivo con ese nombre");
  EXPECT_EQ(read_text(global_file()), "no es JSON");
}

TEST_F(ConfigStoreFiles, AFailedWriteLeavesTheFileAsItWas) {
  const std::string old = "{\"schema_version\":1,\"recent\":[\"a.tap\"]}";
  root.write("config/global.json", old);
  // The lambda confines the size limit to the save, so the limit object is gone before the checks
  // below. Eight is less than the merged document needs, so the write fails partway.
  const auto saved = [&] {
    test::FileSizeLimit full(8);
    return store.save(global, {{"ui", {{"scale", 3}}}});
  }();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().path, global_file());
  EXPECT_EQ(saved.error().message,
            "no se pudo escribir: " + global_file().string() + ": el archivo pasa del limite de tamano del sistema");
  EXPECT_EQ(read_text(global_file()), old);
}

TEST_F(ConfigStoreFiles, RemovingALayerDeletesItsFileOnly) {
  EXPECT_TRUE(store.remove(global)) << "an absent file counts as removed";
  // This content has no version and would be refused on reading, but removal does not depend on
  // what the file holds.
  root.write("config/global.json", "{}");
  root.write("config/zx81/system.json", "{}");
  EXPECT_TRUE(store.remove(global));
  EXPECT_FALSE(std::filesystem::exists(global_file()));
  EXPECT_TRUE(std::filesystem::exists(root / "config/zx81/system.json"));
}

// Merging goes member by member, so a patch that is an array has nothing to merge; the refusal
// must come before a file is created.
TEST_F(ConfigStoreFiles, APatchThatIsNotAnObjectIsRefused) {
  const auto saved = store.save(global, json::array({1}));
  ASSERT_FALSE(saved);
  EXPECT_FALSE(std::filesystem::exists(global_file()));
}

}  // namespace
}  // namespace plena::config
