/*
 * Drives CoreHost through calls that bring back text, bytes, lists and views, against the scripted
 * core of CoreHostTest. A test starts a machine, plants the core's answer in instance(), calls the
 * host and checks how the answer is copied, converted or refused. fail_with() makes the core
 * refuse with a given status and text, and the tests expect to find both in the host's error.
 * Planted values stay until replaced, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "session/core_host_fixture.hpp"
#include "session/typing_calls.hpp"

namespace plena {
namespace {

using test::CoreHostTest;

TEST_F(CoreHostTest, TypeTextRefusesNulBytesBeforeTheCore) {
  start();
  // A marker that survives the refusal shows the core was never called; the empty text below is
  // valid and does replace it.
  instance().typed = "sin llamar";
  // The explicit length of 7 keeps the nul byte and the two quotes after it; built from the
  // literal alone, the view would end at LOAD.
  auto refused = host.type_text(std::string_view("LOAD\0\"\"", 7));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::invalid_argument);
  EXPECT_EQ(refused.error().message, "type_text: el texto tiene un caracter nulo");
  EXPECT_EQ(instance().typed, "sin llamar");
  ASSERT_TRUE(host.type_text("").has_value());
  EXPECT_EQ(instance().typed, "");
}

TEST_F(CoreHostTest, TypingStatusIsReadIntoItsRecord) {
  start();
  instance().text = R"({"issues":[{"code":"syntax","detail":"","line":2}],"lines_done":1,"lines_total":3,)"
                    R"("outcome":"running","program":true})";
  const auto status = typing_status(host);
  ASSERT_TRUE(status.has_value()) << status.error().message;
  EXPECT_EQ(status->outcome, TypingOutcome::running);
  EXPECT_EQ(status->lines_total, 3u);
  ASSERT_EQ(status->issues.size(), 1u);
  EXPECT_EQ(status->issues[0].line, 2u);

  // Both faults lie in the core's answer and not in the caller's arguments, hence the internal
  // kind.
  for (const auto& [text, message] :
       {std::pair{R"({"outcome":"x"})", R"(typing_status: outcome: valor no valido: "x")"},
        std::pair{"no es json", "typing_status: el estado del tipeo debe ser un objeto"}}) {
    instance().text = text;
    const auto refused = typing_status(host);
    ASSERT_FALSE(refused.has_value()) << text;
    EXPECT_EQ(refused.error().kind, ErrorKind::internal);
    EXPECT_EQ(refused.error().message, message);
  }
}

TEST_F(CoreHostTest, TextProtocol) {
  start();
  instance().text = "";
  auto empty = host.basic_list();  // first call: buffer_too_small with length 1
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
  instance().text = "10 PRINT \"HOLA\"";
  instance().first_call_status = PLENA_STATUS_OK;  // a first call may also answer ok
  auto listing = host.basic_list();
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(*listing, "10 PRINT \"HOLA\"");
  fail_with(PLENA_STATUS_UNSUPPORTED, "la maquina no tiene BASIC");
  auto refused = host.basic_list();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::unsupported);
  EXPECT_EQ(refused.error().message, "la maquina no tiene BASIC");
}

TEST_F(CoreHostTest, MediaListCopiesUnitsAndPositions) {
  start();
  // Null names are legal in a unit and come out as empty strings.
  instance().units = {{1, "Cinta", "juego.tap", 1, 0, 0, 0, 0},
                      {2, "Disco A", nullptr, 0, 0, 0, 0, 1},
                      {2, nullptr, "dos.dsk", 1, 1, 2, 1, 0}};
  // One status per unit, in list order: the second fails, so its position stays 0 while the list
  // as a whole succeeds. The others report 10 plus their index, hence 10 and 12.
  instance().position_status = {0, PLENA_STATUS_INVALID_ARGUMENT, 0};
  auto units = host.media_list();
  ASSERT_TRUE(units.has_value());
  ASSERT_EQ(units->size(), 3u);
  EXPECT_EQ((*units)[0].label, "Cinta");
  EXPECT_EQ((*units)[0].medium_name, "juego.tap");
  EXPECT_EQ((*units)[0].position, 10u);
  EXPECT_EQ((*units)[0].length, 20u);
  EXPECT_EQ((*units)[0].active, 1);
  EXPECT_EQ((*units)[1].medium_name, "");
  EXPECT_EQ((*units)[1].write_protected, 1);
  EXPECT_EQ((*units)[1].position, 0u);  // its media_position failed
  EXPECT_EQ((*units)[1].active, 0);
  EXPECT_EQ((*units)[2].label, "");
  EXPECT_EQ((*units)[2].sides, 2u);
  EXPECT_EQ((*units)[2].side, 1u);
  EXPECT_EQ((*units)[2].position, 12u);

  fail_with(PLENA_STATUS_INTERNAL, "roto");
  EXPECT_EQ(host.media_list().error().message, "roto");
}

TEST_F(CoreHostTest, MediaSaveAndSaveStateCheckTheReportedLength) {
  start();
  instance().bytes = {1, 2, 3, 4};
  auto saved = host.media_save(0);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, (std::vector<uint8_t>{1, 2, 3, 4}));
  auto state = host.save_state();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->size(), 4u);

  // The core now reports one byte more than the capacity it was given; taking that length as true
  // would read past the buffer.
  instance().extra_reported = 1;
  EXPECT_EQ(host.media_save(0).error().message, "media_save: el core informo mas bytes que la capacidad");
  auto too_long = host.save_state();
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().kind, ErrorKind::internal);
  EXPECT_EQ(too_long.error().message, "el core informo mas bytes de estado que la capacidad");

  // A refusal by status is told apart from a false length: the core's own kind and text come
  // through.
  fail_with(PLENA_STATUS_BUFFER_TOO_SMALL, "save_state: buffer chico");
  auto small = host.save_state();
  ASSERT_FALSE(small.has_value());
  EXPECT_EQ(small.error().kind, ErrorKind::buffer_too_small);
  EXPECT_EQ(small.error().message, "save_state: buffer chico");
}

TEST_F(CoreHostTest, SaveStateKeepsAShorterAnswer) {
  start();
  instance().bytes = {1, 2, 3, 4};
  // The cast wraps, so adding it to 4 gives 2, and the state is cut to the bytes reported.
  instance().extra_reported = static_cast<std::size_t>(-2);  // reports 2 bytes
  auto state = host.save_state();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(*state, (std::vector<uint8_t>{1, 2}));
}

TEST_F(CoreHostTest, MediaBlocksParsing) {
  start();
  struct Case {
    std::string text;
    std::string error;
  };
  // A list with one bad block is refused whole, even when the blocks before it are good.
  const Case refused[] = {
      {"{}", "media_blocks: el core no devolvio una lista JSON"},
      {"[1", "media_blocks: el core no devolvio una lista JSON"},
      {"[1]", "media_blocks: un bloque no es un objeto"},
      {R"([{"kind":"data"},"x"])", "media_blocks: un bloque no es un objeto"},
  };
  for (const auto& c : refused) {
    instance().text = c.text;
    auto blocks = host.media_blocks(0);
    ASSERT_FALSE(blocks.has_value()) << c.text;
    EXPECT_EQ(blocks.error().kind, ErrorKind::internal);
    EXPECT_EQ(blocks.error().message, c.error);
  }
  instance().text = "[]";
  EXPECT_TRUE(host.media_blocks(0)->empty());

  // Odd fields do not refuse a block, they fall back: header_type 4 becomes absent while 3 is
  // kept, and ms of -5 or 2.5 becomes 0. A kind that is missing, not a string or in another case,
  // such as Data, reads as other.
  instance().text = R"([{"kind":"turbo","header_type":4,"bytes":19,"ms":-5},{},
    {"kind":"header","header_type":3,"name":"JUEGO","bytes":17,"ms":2.5,"otro":1},
    {"kind":"level"},{"kind":7},{"kind":"Data"}])";
  auto blocks = host.media_blocks(0);
  ASSERT_TRUE(blocks.has_value());
  ASSERT_EQ(blocks->size(), 6u);
  EXPECT_EQ((*blocks)[0].kind, MediaBlockKind::turbo);
  EXPECT_FALSE((*blocks)[0].header_type.has_value());
  EXPECT_EQ((*blocks)[0].bytes, 19u);
  EXPECT_EQ((*blocks)[0].ms, 0u);
  EXPECT_EQ((*blocks)[1].kind, MediaBlockKind::other);
  EXPECT_EQ((*blocks)[1].name, "");
  EXPECT_EQ((*blocks)[2].kind, MediaBlockKind::header);
  EXPECT_EQ((*blocks)[2].header_type, 3);
  EXPECT_EQ((*blocks)[2].name, "JUEGO");
  EXPECT_EQ((*blocks)[2].ms, 0u);
  EXPECT_EQ((*blocks)[3].kind, MediaBlockKind::level);
  EXPECT_EQ((*blocks)[4].kind, MediaBlockKind::other);
  EXPECT_EQ((*blocks)[5].kind, MediaBlockKind::other);
}

TEST_F(CoreHostTest, MediaBlocksRefusesHugeLists) {
  start();
  std::string text = "[";
  // Builds 1,000,001 empty objects, which are valid blocks in a shorter list, so the count alone
  // causes the refusal.
  for (int i = 0; i < 1'000'001; ++i) text += i == 0 ? "{}" : ",{}";
  instance().text = text + "]";
  EXPECT_EQ(host.media_blocks(0).error().message, "media_blocks: demasiados bloques");
}

TEST_F(CoreHostTest, MemoryViews) {
  start();
  uint8_t ram[16] = {};
  instance().view = {ram, sizeof ram};
  auto view = host.memory(2);
  ASSERT_TRUE(view.has_value());
  // The same address shows that the view points into the core's own memory and is no copy.
  EXPECT_EQ(view->data(), ram);
  EXPECT_EQ(view->size(), 16u);
  instance().view = {ram, 0};
  auto empty = host.memory(1);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  // A size with no data behind it is refused, whereas a size of zero gave a valid empty view.
  instance().view = {nullptr, 8};
  EXPECT_EQ(host.memory(2).error().message, "el core dio una memoria sin datos");
  fail_with(PLENA_STATUS_UNSUPPORTED, "el ZX Spectrum no tiene memoria de guardado propia");
  EXPECT_EQ(host.memory(1).error().kind, ErrorKind::unsupported);
}

TEST_F(CoreHostTest, InputDevicesAndOptions) {
  start();
  instance().devices = {{2, "keyboard", "Teclado"}, {1, nullptr, nullptr}};
  auto devices = host.input_devices();
  ASSERT_TRUE(devices.has_value());
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ((*devices)[0].label, "Teclado");
  EXPECT_EQ((*devices)[1].id, "");

  instance().needs_reset = 1;
  // The value crosses to the core as compact JSON text, and its reset flag of 1 comes back as
  // true.
  auto reset = host.set_option("model", nlohmann::json{{"ram", 48}});
  ASSERT_TRUE(reset.has_value());
  EXPECT_TRUE(*reset);
  EXPECT_EQ(instance().option_id, "model");
  EXPECT_EQ(instance().option_value, R"({"ram":48})");
  fail_with(PLENA_STATUS_OPTION_INVALID, "opcion desconocida: model");
  EXPECT_EQ(host.set_option("model", 1).error().kind, ErrorKind::option_invalid);
}

}  // namespace
}  // namespace plena
