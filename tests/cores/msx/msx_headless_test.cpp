// The C-BIOS machines through the tree's headless road: a test catalogue holding the
// C-BIOS definition under the model's id, the core registered as the program registers
// it, the run of run_headless and the capture of write_capture. The reference pictures
// beside this test were looked at before they were kept. Skipped without Debian's cbios
// package.
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cores/msx/cbios_machines.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/plena_core.h"
#include "session/core_host.hpp"
#include "support/picture.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "tools/capture.hpp"
#include "tools/headless_run.hpp"

// The C linkage has to match the core's definition, or the linker will not find the entry point.
extern "C" const plena_core_api* plena_core_entry_msx(void);

namespace plena::cores::msx {
namespace {

using test::Cbios;

// A file that cannot be opened gives an empty vector and no error, so the test below checks that
// the images exist before it reads them.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MsxHeadless, TheCoreTableIsAccepted) {
  std::vector<CoreRecord> cores;
  ASSERT_TRUE(register_core(cores, plena_core_entry_msx).has_value());
  ASSERT_EQ(cores.size(), 1u);
  const plena_core_api* api = plena_core_entry_msx();
  // The contract version and the table size are pinned: a change to either has to be made here as
  // well.
  EXPECT_EQ(api->contract_version, 7u);
  EXPECT_EQ(api->table_size, 296u);
}

struct HeadlessCase {
  Cbios kind;
  const char* model;
  std::uint64_t frames;
  std::uint32_t width;
  std::uint32_t video_crc32;
  const char* picture;  // the reference in pictures/ beside this test
};

class MsxHeadlessRun : public ::testing::TestWithParam<HeadlessCase> {};

// Runs each model twice from the same catalogue entry, and compares the two runs with each other,
// with the pinned CRC and with the reference picture.
TEST_P(MsxHeadlessRun, CapturesTheLogo) {
  const HeadlessCase& run = GetParam();
  for (const std::string& name : test::cbios_roms(run.kind)) {
    if (!std::filesystem::exists(test::cbios_folder / name)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  }
  // The C-BIOS definition takes the model's id so that the lookup below finds it. "extends" has to
  // go because the catalogue is built from this one file, which holds no parent to extend.
  nlohmann::json document = test::cbios_definition(run.kind);
  document["id"] = run.model;
  document.erase("extends");
  const std::vector<TextFile> files{TextFile{std::filesystem::path(std::string(run.model) + ".json"), document.dump()}};
  const LoadedDefinitions catalogue = load_definition_catalogue(files);
  // The streamed text is evaluated only when the assertion fails, so front() is not reached on an
  // empty list.
  ASSERT_TRUE(catalogue.issues.empty()) << catalogue.issues.front().text();
  const MachineDefinition* definition = find_definition(catalogue.definitions, run.model);
  ASSERT_NE(definition, nullptr);
  std::vector<CoreRecord> cores;
  ASSERT_TRUE(register_core(cores, plena_core_entry_msx).has_value());

  std::vector<std::uint32_t> crcs;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SessionConfig config;
    // The configuration points into cores, and its definition into catalogue, so both have to
    // outlive the runs. The configuration itself is moved into run_headless and is therefore
    // filled again for each attempt.
    config.core = &cores[0];
    config.definition = definition;
    config.document = definition->document;
    for (const std::string& name : test::cbios_roms(run.kind)) {
      config.rom_images.push_back({name, 0, read_bytes(test::cbios_folder / name)});
    }
    const auto result =
        cli::run_headless(std::move(config), cli::HeadlessRequest{run.frames, std::nullopt}, cli::headless_timeout_ms);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->frames, run.frames);
    EXPECT_EQ(result->frame.width, run.width);
    EXPECT_EQ(result->frame.height, 240u);
    crcs.push_back(result->video_crc32);
    plena::test::TempDir folder;
    nlohmann::ordered_json record;
    record["video_crc32"] = fmt::format("{:08x}", result->video_crc32);
    ASSERT_TRUE(write_capture(folder / "logo", result->frame, record).has_value());
    // write_capture is given the path without an extension; the bitmap is then read back as
    // logo.bmp.
    EXPECT_TRUE(plena::test::capture_matches_reference(std::string("cores/msx/") + run.picture, folder / "logo.bmp",
                                                       run.video_crc32));
  }
  // The first comparison catches runs that differ from each other, the second a picture that is
  // stable but has changed.
  EXPECT_EQ(crcs[0], crcs[1]);
  EXPECT_EQ(crcs[0], run.video_crc32);
}

// The MSX2 and MSX2+ cases share one CRC and one picture, so a change to that reference affects
// both. Their frames are 576 pixels wide, twice the 288 of the MSX1 case, at the same height of
// 240.
INSTANTIATE_TEST_SUITE_P(
    Cbios, MsxHeadlessRun,
    ::testing::Values(HeadlessCase{Cbios::msx1, "msx-cf3000", 120, 288, 0xf6fa76ed, "cbios-msx1-logo"},
                      HeadlessCase{Cbios::msx2, "msx-nms8250", 120, 576, 0xc8f07001, "cbios-msx2-logo"},
                      HeadlessCase{Cbios::msx2plus, "msx-phc70fd2", 120, 576, 0xc8f07001, "cbios-msx2-logo"}));

}  // namespace
}  // namespace plena::cores::msx
