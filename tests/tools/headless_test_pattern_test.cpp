// A headless run of the compiled-in test-pattern machine on its real core.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/plena_core.h"
#include "session/core_host.hpp"
#include "tools/headless_run.hpp"

namespace plena::cli {
namespace {

class TestPatternRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catalogue has to be loaded before the lookup and kept as a member, since the definition
    // is found in it. The assertions here stop a test from running with a null definition.
    catalogue = load_definition_catalogue(load_embedded_data_files().definitions);
    definition = find_definition(catalogue.definitions, "test-pattern");
    ASSERT_NE(definition, nullptr);
    ASSERT_TRUE(register_core(cores, plena_core_entry_test).has_value());
  }
  // Made anew for each run, because run_headless takes its configuration over. It holds the
  // address of the first core record, so no core may be registered after this call: the vector
  // could move its records.
  SessionConfig config() {
    SessionConfig made;
    made.core = &cores[0];
    made.definition = definition;
    made.document = definition->document;
    return made;
  }

  LoadedDefinitions catalogue;
  const MachineDefinition* definition = nullptr;
  std::vector<CoreRecord> cores;
};

TEST_F(TestPatternRun, HundredFramesGiveTheLastPictureTheSoundAndOneTraceLineEach) {
  SessionConfig made = config();
  // The sink moves into the run together with the configuration; shared ownership keeps the lines
  // readable here afterwards. Each line is copied into a string, so it does not depend on the view
  // it came in.
  auto lines = std::make_shared<std::vector<std::string>>();
  made.trace_sink = [lines](std::string_view line) { lines->emplace_back(line); };
  const auto result = run_headless(std::move(made), HeadlessRequest{100, std::nullopt}, headless_timeout_ms);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->frames, 100u);
  EXPECT_GT(result->frame.width, 0u);
  EXPECT_GT(result->frame.height, 0u);
  EXPECT_EQ(result->video_crc32, visible_frame_crc32(result->frame));
  EXPECT_NE(result->video_crc32, 0u);
  EXPECT_GT(result->sample_rate, 0u);
  EXPECT_GT(result->channels, 0u);
  EXPECT_GT(result->audio_samples, 0u);
  // The samples have to divide evenly among the channels.
  EXPECT_EQ(result->audio_samples % result->channels, 0u);
  ASSERT_EQ(lines->size(), 100u);
  // regex_match needs the whole line to fit, so extra text at either end fails too.
  const std::regex line("FRAME=\\d{6} TICK=\\d{10} VCRC=[0-9a-f]{8}");
  for (const auto& text : *lines) EXPECT_TRUE(std::regex_match(text, line)) << text;
  // The 12 characters are "FRAME=" and six digits; the last of the 100 lines carries the number
  // 100.
  EXPECT_EQ(lines->back().substr(0, 12), "FRAME=000100");
}

// Two separate runs with equal settings, so anything carried over or taken from the clock into
// picture or sound would show as a difference.
TEST_F(TestPatternRun, TheSameRunGivesTheSameChecksums) {
  const auto first = run_headless(config(), HeadlessRequest{20, std::nullopt}, headless_timeout_ms);
  const auto second = run_headless(config(), HeadlessRequest{20, std::nullopt}, headless_timeout_ms);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(first->video_crc32, second->video_crc32);
  EXPECT_EQ(first->audio_crc32, second->audio_crc32);
  EXPECT_EQ(first->audio_samples, second->audio_samples);
}

}  // namespace
}  // namespace plena::cli
