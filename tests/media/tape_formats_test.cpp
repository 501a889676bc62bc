/*
 * Checks the tables of tape formats per machine and the lookup that runs a row's reader. A lookup
 * goes from extension to row to reader; an unknown extension or a reader's error comes back as a
 * core error with a status and a message. Fake rows with fixed error codes show how codes turn
 * into statuses, and the real .tap row shows the whole path. The last test covers the report to
 * the host that a tape belongs to another machine.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "media/media_lookup.hpp"
#include "media/tape_formats.hpp"

namespace plena::media {
namespace {

std::vector<std::string> extensions(std::span<const TapeFormat> table) {
  std::vector<std::string> out;
  for (const TapeFormat& row : table) out.emplace_back(row.extension);
  return out;
}

// The comparison is of whole vectors, so moving, adding or removing a row fails here.
TEST(TapeFormats, RowsInListingOrder) {
  EXPECT_EQ(extensions(sinclair_tape_formats), (std::vector<std::string>{"tap", "tzx", "cdt", "p", "81", "p81"}));
  EXPECT_EQ(extensions(ace_tape_formats), (std::vector<std::string>{"tap", "tzx"}));
  EXPECT_EQ(extensions(cpc_tape_formats), (std::vector<std::string>{"cdt", "tzx"}));
  EXPECT_EQ(extensions(msx_tape_formats), (std::vector<std::string>{"cas", "tsx"}));
}

// A null writer marks a format that can be read but not saved. The same extension may also lead to
// different functions per table: .cdt has another writer for the CPC than for the Sinclair
// machines, and .tap another reader for the Ace.
TEST(TapeFormats, ReadOnlyRowsHaveNoWriter) {
  for (const char* ext : {"p", "81", "p81"}) {
    ASSERT_NE(find_sinclair_tape_format(ext), nullptr) << ext;
    EXPECT_EQ(find_sinclair_tape_format(ext)->writer, nullptr) << ext;
  }
  EXPECT_NE(find_media_format(msx_tape_formats, "cas")->writer, nullptr);
  EXPECT_EQ(find_media_format(msx_tape_formats, "tsx")->writer, nullptr);
  EXPECT_NE(find_media_format(cpc_tape_formats, "cdt")->writer, find_sinclair_tape_format("cdt")->writer);
  EXPECT_NE(find_sinclair_tape_format("tap")->writer, nullptr);
  EXPECT_NE(find_media_format(ace_tape_formats, "tap")->reader, find_sinclair_tape_format("tap")->reader);
}

sdk::ContentView content(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  return {PLENA_MEDIA_TAPE, name, bytes};
}

TEST(FindTapeReader, UnknownExtensionsAreUnsupported) {
  const std::vector<std::uint8_t> bytes{0, 0};
  struct Case {
    std::span<const TapeFormat> table;
    std::string_view extension;
    std::string_view message;
  };
  const Case cases[] = {
      {sinclair_tape_formats, "csw", "cinta .csw desconocida"},
      {sinclair_tape_formats, "wav", "cinta .wav desconocida"},
      {sinclair_tape_formats, "TAP", "cinta .TAP desconocida"},
      {sinclair_tape_formats, "", "cinta . desconocida"},
      {msx_tape_formats, "tap", "cinta .tap desconocida"},
      {cpc_tape_formats, "csw", "cinta .csw desconocida"},
  };
  // The lookup matches case exactly, so "TAP" fails where "tap" exists, and the message repeats
  // the extension as it was given. An empty extension leaves "cinta . desconocida". The table
  // matters as well: "tap" is unknown to the MSX one.
  for (const Case& c : cases) {
    const auto result = find_tape_reader(c.table, c.extension, content("juego", bytes));
    ASSERT_FALSE(result) << c.extension;
    EXPECT_EQ(result.error().code, PLENA_STATUS_MEDIA_UNSUPPORTED);
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST(FindTapeReader, GivesTheReadersBlocks) {
  const std::vector<std::uint8_t> bytes{1, 0, 0xFF};
  // The extension is an argument of its own: "tap" picks the row although the content is named
  // JUEGO.TAP. The result is the tape already read, not the reader.
  const auto result = find_tape_reader(sinclair_tape_formats, "tap", content("JUEGO.TAP", bytes));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ(std::get<DataBlock>((*result)[0]).data, std::vector<std::uint8_t>{0xFF});
}

TapeReadResult fail_with(std::int32_t code) { return std::unexpected(FormatError{code, ".x: motivo"}); }
template <std::int32_t Code>
TapeReadResult failing_reader(std::span<const std::uint8_t>, std::string_view) {
  // A table row holds a plain function pointer, which cannot carry a captured code. The template
  // argument makes a separate function for each code instead.
  return fail_with(Code);
}

TEST(FindTapeReader, ReaderErrorsBecomeStatusesNamedByTheContent) {
  const std::array<TapeFormat, 4> table{{{"c0", &failing_reader<0>, nullptr},
                                         {"c1", &failing_reader<1>, nullptr},
                                         {"c2", &failing_reader<2>, nullptr},
                                         {"c3", &failing_reader<3>, nullptr}}};
  const std::pair<std::string_view, plena_status> cases[] = {
      {"c0", PLENA_STATUS_CONTENT_UNRECOGNIZED},
      {"c1", PLENA_STATUS_CONTENT_UNRECOGNIZED},
      {"c2", PLENA_STATUS_MEDIA_UNSUPPORTED},
      {"c3", PLENA_STATUS_CONTENT_UNRECOGNIZED},
  };
  const std::vector<std::uint8_t> bytes;
  // Of the four codes only 2 becomes MEDIA_UNSUPPORTED; 0, 1 and 3 become CONTENT_UNRECOGNIZED.
  // The content's name is put in front of the reader's message.
  for (const auto& [ext, status] : cases) {
    const auto result = find_tape_reader(table, ext, content("cinta.x", bytes));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, status) << ext;
    EXPECT_EQ(result.error().message, "cinta.x: .x: motivo");
  }
  // A real reader's failure, through the real table.
  const std::vector<std::uint8_t> one_byte{7};
  const auto cut = find_tape_reader(sinclair_tape_formats, "tap", content("juego.tap", one_byte));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().code, PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_EQ(cut.error().message, "juego.tap: .tap: largo de bloque cortado");
}

// What record_request saw, kept so that the test can check it after the call.
struct HostRecord {
  std::uint32_t request = 0;
  std::string machine;
};

// Expects user_data to be a HostRecord and the payload a plena_machine_hint. The id is copied by
// its length, so it needs no terminator and outlives the payload.
bool record_request(void* user_data, std::uint32_t request, void* payload) {
  auto& record = *static_cast<HostRecord*>(user_data);
  record.request = request;
  const auto& hint = *static_cast<plena_machine_hint*>(payload);
  record.machine.assign(hint.machine_id, hint.length);
  return true;
}

TEST(ReportWrongMachine, TellsTheHostAndGivesWrongMachine) {
  HostRecord record;
  const sdk::HostLink host{&record_request, &record};
  const sdk::CoreError error = report_wrong_machine(host, "jupiter-ace", "juego.tap: cinta del Jupiter Ace");
  EXPECT_EQ(error.code, PLENA_STATUS_WRONG_MACHINE);
  EXPECT_EQ(error.message, "juego.tap: cinta del Jupiter Ace");
  EXPECT_EQ(record.request, static_cast<std::uint32_t>(PLENA_HOST_OTHER_MACHINE));
  EXPECT_EQ(record.machine, "jupiter-ace");

  // A default HostLink has no callback to tell, yet the caller still gets the same error code and
  // its own message.
  const sdk::CoreError silent = report_wrong_machine(sdk::HostLink{}, "zx81", "otro");
  EXPECT_EQ(silent.code, PLENA_STATUS_WRONG_MACHINE);
  EXPECT_EQ(silent.message, "otro");
}

}  // namespace
}  // namespace plena::media
