/*
 * Checks the table of MSX models and the JSON description made from it. The description is
 * compared with stored files, then with the table's own fields, and finally fetched through the
 * core adapter to test its buffer and error handling. No machine is built for any of this.
 */
#include "cores/msx/msx_models.hpp"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sdk/core_adapter.hpp"

namespace plena::cores::msx {
namespace {

// Reads in binary mode so that line ends are compared as stored. A file that cannot be opened
// gives an empty string, which then fails the comparison.
std::string golden(const std::string& name) {
  std::ifstream file(std::string(PLENUMBRA_MSX_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Only machine_info of the adapter is used, which needs nothing of a machine.
struct InfoFamily {
  using Machine = int;
  static sdk::Result<std::string> machine_info(std::string_view id) { return write_machine_info(id); }
};
using Adapter = sdk::CoreAdapter<InfoFamily>;

TEST(MsxModels, FindModelComparesWholeIdsExactly) {
  for (const char* id : model_ids) {
    const MsxModel* model = find_model(id);
    ASSERT_NE(model, nullptr) << id;
    EXPECT_EQ(model->id, id);
  }
  EXPECT_EQ(find_model("msx-nms8250")->keyboard, "msx-int");
  EXPECT_EQ(find_model("msx-nms8250")->has_disk_drive, 1);
  EXPECT_EQ(find_model("msx-cf3000")->has_disk_drive, 0);
  // The match is case sensitive and covers the whole id: a trailing space or a mere prefix finds
  // nothing.
  EXPECT_EQ(find_model("msx-CF3000"), nullptr);
  EXPECT_EQ(find_model("msx-cf3000 "), nullptr);
  EXPECT_EQ(find_model("msx"), nullptr);
}

TEST(MsxModels, MachineInfoMatchesItsGolden) {
  for (const char* id : model_ids) {
    SCOPED_TRACE(id);
    const auto info = write_machine_info(id);
    ASSERT_TRUE(info.has_value());
    // The stored files end in a newline that the function does not write.
    EXPECT_EQ(*info + "\n", golden(std::string("machine_info_") + id + ".json"));
    const auto parsed = nlohmann::json::parse(*info);
    const bool disk = find_model(id)->has_disk_drive != 0;
    // A model without a drive must not offer disks, either as a format to load or as a blank to
    // create.
    EXPECT_EQ(parsed["formats"].contains("disk"), disk);
    EXPECT_EQ(parsed["blank"].contains("disk"), disk);
    // The Japanese layout lists 88 keys, the others 72.
    EXPECT_EQ(parsed["keyboard"].size(), find_model(id)->keyboard == "msx-jp" ? 88u : 72u);
  }
  const auto cf3000 = write_machine_info("msx-cf3000");
  // Compared as text because parsing would hide the order of the keys and any added spaces.
  EXPECT_TRUE(cf3000->starts_with(
      R"({"blank":{"tape":"cas"},"channels":1,"formats":{"cartridge":["rom","mx1","mx2"],"tape":["cas","tsx"]},)"
      R"("id":"msx-cf3000","keyboard":[{"id":"0","label":"0"},)"));
  EXPECT_NE(write_machine_info("msx-nms8250")->find(R"("blank":{"disk":"dsk","tape":"cas"})"), std::string::npos);
}

TEST(MsxModels, MachineInfoThroughTheTable) {
  std::size_t length = 0;
  ASSERT_EQ(Adapter::machine_info("msx-vg8020", nullptr, &length), PLENA_STATUS_BUFFER_TOO_SMALL);
  const std::string expected = *write_machine_info("msx-vg8020");
  // The length reported includes the terminating zero.
  EXPECT_EQ(length, expected.size() + 1);
  // Filled with 'x' so that a missing terminator would leave extra characters in the comparison
  // below.
  std::string buffer(length, 'x');
  ASSERT_EQ(Adapter::machine_info("msx-vg8020", buffer.data(), &length), PLENA_STATUS_OK);
  EXPECT_EQ(std::string(buffer.c_str()), expected);
  for (const char* id : {"msx-CF3000", "msx-cf3000 "}) {
    length = 0;
    EXPECT_EQ(Adapter::machine_info(id, nullptr, &length), PLENA_STATUS_INVALID_ARGUMENT);
    // No instance exists here, so the error is read with a null handle.
    EXPECT_STREQ(Adapter::last_error(nullptr), "maquina desconocida");
  }
  EXPECT_EQ(Adapter::machine_info(nullptr, nullptr, &length), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_STREQ(Adapter::last_error(nullptr), "machine_info: id nulo");
}

}  // namespace
}  // namespace plena::cores::msx
