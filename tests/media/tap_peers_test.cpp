// A .tap made by zmakebas, read, listed by tzxlist and written back.
#include <gtest/gtest.h>

#include "media/peer_tools.hpp"
#include "media/tap_file.hpp"
#include "support/temp_dir.hpp"

namespace plena::media {
namespace {

TEST(TapPeers, ZmakebasTapeReadsListsAndWritesBack) {
  PLENA_REQUIRE_TOOL(zmakebas, "zmakebas");
  plena::test::TempDir dir;
  const auto made = plena::test::zmakebas_tape(zmakebas, dir);
  ASSERT_FALSE(made.empty());
  const auto bytes = plena::test::read_bytes(made);

  const auto tape = read_tap(bytes, "prueba.tap");
  ASSERT_TRUE(tape);
  ASSERT_EQ(tape->size(), 2u);
  const auto& header = std::get<DataBlock>((*tape)[0]);
  const auto& data = std::get<DataBlock>((*tape)[1]);
  EXPECT_EQ(header.data.size(), 19u);
  EXPECT_EQ(header.pilot_count, 8063);
  EXPECT_EQ(data.pilot_count, 3223);

  // This comparison runs only where tzxlist is installed. The expected text is built from the
  // blocks just read, so it checks lengths and pauses together with their order.
  if (const auto tzxlist = plena::test::find_tool("tzxlist")) {
    const auto listed = plena::test::run_executable(*tzxlist, {made.string()});
    ASSERT_EQ(listed.code, 0);
    std::string expected;
    for (const TapeBlock& block : *tape) {
      const auto& b = std::get<DataBlock>(block);
      expected += "Block length: " + std::to_string(b.data.size()) +
                  " bytes;Pause length: " + std::to_string(b.pause_ms) + " ms;";
    }
    std::string seen;
    std::size_t at = 0;
    // Each turn takes one length line and the pause line after it, both cut at the newline. The
    // search then resumes from the pause, which lies further on, so the loop always advances and
    // ends at npos.
    while ((at = listed.out.find("Block length: ", at)) != std::string::npos) {
      seen += listed.out.substr(at, listed.out.find('\n', at) - at) + ";";
      const std::size_t pause = listed.out.find("Pause length: ", at);
      ASSERT_NE(pause, std::string::npos);
      seen += listed.out.substr(pause, listed.out.find('\n', pause) - pause) + ";";
      at = pause;
    }
    EXPECT_EQ(seen, expected);
  }

  // Writing to an empty file must give back the very bytes of zmakebas, so no length, flag or
  // checksum may change on the way.
  std::vector<DataBlock> blocks{header, data};
  const auto written = write_tap({}, blocks);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, bytes);
  // As a last check, listbasic must find the same two program lines in the written copy.
  if (const auto listbasic = plena::test::find_tool("listbasic")) {
    const auto copy = dir / "copia.tap";
    plena::test::write_bytes(copy, *written);
    const auto listed = plena::test::run_executable(*listbasic, {copy.string()});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, "   10 PRINT \"HOLA\"\n   20 GO TO 10\n");
  }
}

}  // namespace
}  // namespace plena::media
