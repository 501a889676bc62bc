/*
 * Checks the lookup of a media format by file extension and the sorting of the tape extensions a
 * JSON document declares. Both tests use one table, whose last row has a null writer and so stands
 * for a format that can be read but not saved.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "media/media_format.hpp"
#include "sdk/definition_fields.hpp"

namespace plena {
namespace {

int read_stub(std::string_view) { return 1; }
int write_stub(int) { return 2; }

using TapeRow = MediaFormat<int (*)(std::string_view), int (*)(int)>;

constexpr std::array<TapeRow, 3> tapes{
    {{"tap", &read_stub, &write_stub}, {"tzx", &read_stub, &write_stub}, {"p", &read_stub, nullptr}}};

TEST(MediaFormat, FindsRowsByExactExtension) {
  EXPECT_EQ(find_media_format(std::span(tapes), "tzx"), &tapes[1]);
  EXPECT_EQ(find_media_format(std::span(tapes), "p")->writer, nullptr);
  // The match is exact: upper case and a leading dot both miss.
  EXPECT_EQ(find_media_format(std::span(tapes), "TAP"), nullptr);
  EXPECT_EQ(find_media_format(std::span(tapes), ".tap"), nullptr);
  EXPECT_EQ(find_media_format(std::span(tapes), ""), nullptr);
}

TEST(MediaFormat, ATapeTableSplitsTheDeclaredExtensions) {
  const auto document = nlohmann::json::parse(R"({"media":{"tape":{"extensions":["tap","csw","p"]}}})");
  const auto found = sdk::read_media_extensions(document, std::span(tapes));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->tape, (std::vector<std::string>{"tap", "p"}));
  // An extension without a row in the table is kept apart, not dropped or refused.
  EXPECT_EQ(found->other, (std::vector<std::string>{"csw"}));
}

}  // namespace
}  // namespace plena
