// The tokeniser, number forms and lister against zmakebas and listbasic, with the real
// 48K ROM parsing the literals that have no direct form.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/spectrum/basic_text.hpp"
#include "media/peer_tools.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keywords, strings, REM, DEF FN, BIN, integers and exact fractions.
constexpr std::string_view fixture =
    "10 REM hola 12\n"
    "20 DEF FN f(x,y$)=x+LEN y$\n"
    "30 LET a=BIN 101: LET b=1.5+0.25*3\n"
    "40 PRINT \"A1\";a1;FN f(2,\"xy\")\n"
    "50 IF a<>5 THEN GO TO 10\n"
    "60 PRINT 1e3,.5,65536\n";

class BasicOracles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto rom = plena::test::testdata_file("roms/spectrum.rom");
    if (!rom) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
    const auto tool = plena::test::find_tool("zmakebas");
    if (!tool) PLENA_SKIP_ABSENT() << "tool absent: zmakebas";
    zmakebas_ = *tool;
    sandbox_ = make_number_sandbox(plena::test::read_bytes(*rom));
  }

  Bytes zmakebas(const std::vector<std::string>& args, std::string_view text, const char* output) {
    const auto source = dir_.write("programa.bas", text);
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-o", (dir_ / output).string(), source.string()});
    if (plena::test::run_executable(zmakebas_, all).code != 0) return {};
    return plena::test::read_bytes(dir_ / output);
  }

  // Our stored program for the text, one line after another.
  Bytes stored_program(std::string_view text) {
    const NumberFormFn forms = number_form_function(sandbox_);
    Bytes program;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      const auto tokens = tokenise_line(text.substr(start, end - start), false, true);
      EXPECT_TRUE(tokens);
      const auto bytes = embed_number_forms(tokens->cells, forms);
      EXPECT_TRUE(bytes);
      const auto line = frame_line(*tokens->number, *bytes);
      program.insert(program.end(), line->begin(), line->end());
      start = end + 1;
    }
    return program;
  }

  plena::test::TempDir dir_;
  std::string zmakebas_;
  std::vector<std::uint8_t> sandbox_;
};

// The ROM's parser, which the machine itself runs when a line is typed, gives .5 and 0.25
// one unit low in the last place; zmakebas computes them exactly. Both differ by design.
const std::vector<std::pair<Bytes, Bytes>> rom_differences{
    {{0x0E, 0x80, 0x00, 0x00, 0x00, 0x00}, {0x0E, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF}},
    {{0x0E, 0x7F, 0x00, 0x00, 0x00, 0x00}, {0x0E, 0x7E, 0x7F, 0xFF, 0xFF, 0xFF}},
};

Bytes with_rom_forms(Bytes bytes) {
  for (const auto& [exact, rom] : rom_differences) {
    for (auto at = std::search(bytes.begin(), bytes.end(), exact.begin(), exact.end()); at != bytes.end();
         at = std::search(at + 6, bytes.end(), exact.begin(), exact.end())) {
      std::copy(rom.begin(), rom.end(), at);
    }
  }
  return bytes;
}

TEST_F(BasicOracles, RomNumberFormsEqualZmakebas) {
  for (const std::string_view literal : {"1.5", "1e3", ".5", "65536", "0.25", "3.14159"}) {
    SCOPED_TRACE(literal);
    const Bytes text(literal.begin(), literal.end());
    EXPECT_FALSE(parse_number_literal(text));
    const auto form = rom_number_form(sandbox_, text);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->length, literal.size());
    // zmakebas's line "10 PRINT <literal>" ends in 0x0E, the five bytes and ENTER.
    const Bytes made = zmakebas({"-r"}, fmt::format("10 PRINT {}\n", literal), "numero.bin");
    ASSERT_GE(made.size(), 7u);
    Bytes ours{0x0E};
    ours.insert(ours.end(), form->bytes.begin(), form->bytes.end());
    EXPECT_EQ(ours, with_rom_forms(Bytes(made.end() - 7, made.end() - 1)));
  }
  // The parser passes over the spaces after the number; an error restart gives no form.
  EXPECT_EQ(rom_number_form(sandbox_, Bytes{'2', '.', '5', ' ', ' ', '+'})->length, 5u);
  EXPECT_FALSE(rom_number_form(sandbox_, Bytes{'1', 'e', '9', '9'}));
}

TEST_F(BasicOracles, TheFixtureProgramEqualsZmakebasSaveForDefFn) {
  const Bytes ours = stored_program(fixture);
  Bytes theirs = zmakebas({"-r"}, fixture, "programa.bin");
  ASSERT_FALSE(theirs.empty());
  // By design, besides the forms of .5 and 0.25: a DEF FN line holds 0x0E and five bytes
  // after each parameter, the ROM's leftovers from us; zmakebas leaves them out. Line 20
  // holds x and y$.
  const auto ours_lines = split_program_lines(ours);
  const auto their_lines = split_program_lines(theirs);
  ASSERT_EQ(ours_lines.size(), 6u);
  ASSERT_EQ(their_lines.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(ours_lines[i].number);
    EXPECT_EQ(ours_lines[i].number, their_lines[i].number);
    Bytes mine(ours_lines[i].text.begin(), ours_lines[i].text.end());
    if (ours_lines[i].number == 20) {
      for (const std::size_t at : {4u, 7u}) {
        ASSERT_EQ(mine[at], 0x0E);
        mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at), mine.begin() + static_cast<std::ptrdiff_t>(at) + 6);
      }
    }
    EXPECT_EQ(mine, with_rom_forms(Bytes(their_lines[i].text.begin(), their_lines[i].text.end())));
  }
}

TEST_F(BasicOracles, ListingEqualsListbasic) {
  const auto listbasic = plena::test::find_tool("listbasic");
  if (!listbasic) PLENA_SKIP_ABSENT() << "tool absent: listbasic";
  const Bytes tape = zmakebas({"-a", "10", "-n", "programa"}, fixture, "programa.tap");
  ASSERT_FALSE(tape.empty());
  const auto listed = plena::test::run_executable(*listbasic, {(dir_ / "programa.tap").string()});
  ASSERT_EQ(listed.code, 0);
  // listbasic right-aligns the line numbers; spacing aside the lines are the same.
  const auto squeeze = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c != ' ') out.push_back(c);
    }
    return out;
  };
  // The data block of the .tap: after the 19-byte header block and its framing.
  const std::size_t data_at = 2 + 19 + 2 + 1;
  const Bytes image(tape.begin() + data_at, tape.end() - 1);
  EXPECT_EQ(squeeze(list_program(image, false)), squeeze(listed.out));
  EXPECT_EQ(squeeze(list_program(stored_program(fixture), false)), squeeze(listed.out));
}

}  // namespace
}  // namespace plena::cores::spectrum
