// Argument checks of every slot and the fixed answers for absent features, through the
// tables the adapter makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/core_adapter.hpp"
#include "tests/sdk/fake_family.hpp"

namespace plena::sdk {
namespace {

using fake::Made;

// One bad call and the answer it must get. The call receives the table under test and a live
// instance, and a case about a null instance ignores the second and passes nullptr itself.
struct ArgCase {
  const char* what;
  // std::function fixes the parameter types, so the generic lambdas in the table can write auto
  // for both and still be stored side by side.
  std::function<plena_status(const plena_core_api&, plena_instance*)> call;
  bool with_instance;  // the call gets a live instance, so the text goes there
  // The status is checked in every case, even where the text stays "antes", so a slot that stores
  // no message must still report the bad argument.
  plena_status status;
  std::string text;  // "antes" where the slot stores no new text
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Both families run this same list, which means a new row has to hold for a family without
// optional features as well.
const std::vector<ArgCase>& argument_cases() {
  static const std::vector<ArgCase> cases = {
      {"info out", [](auto& a, auto*) { return a.info(nullptr); }, false, PLENA_STATUS_INVALID_ARGUMENT,
       "info: out nulo"},
      {"machine_info id",
       [](auto& a, auto*) {
         // A real length variable leaves the null id as the only fault. The other rows with a
         // local output work the same way: everything is valid except the argument named in the
         // label.
         std::size_t n = 0;
         return a.machine_info(nullptr, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "machine_info: id nulo"},
      {"machine_info len", [](auto& a, auto*) { return a.machine_info("fake-a", nullptr, nullptr); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "antes"},
      {"create params",
       [](auto& a, auto*) {
         // The output pointer is good here and the parameters are missing; the next row swaps the
         // two. Both get the same text, as do a null machine id and a null definition inside the
         // structure.
         plena_instance* o = nullptr;
         return a.create(nullptr, &o);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "create: parametros nulos"},
      {"create out",
       [](auto& a, auto*) {
         const plena_create_params p{"fake-a", "{}", nullptr, nullptr};
         return a.create(&p, nullptr);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "create: parametros nulos"},
      {"create machine id",
       [](auto& a, auto*) {
         // The structure itself is present, so this reaches the check of its first field. The
         // definition is filled in to keep it from being the cause.
         const plena_create_params p{nullptr, "{}", nullptr, nullptr};
         plena_instance* o = nullptr;
         return a.create(&p, &o);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "create: parametros nulos"},
      {"create definition",
       [](auto& a, auto*) {
         // The machine id is a valid one, so the null definition alone must cause the rejection.
         const plena_create_params p{"fake-a", nullptr, nullptr, nullptr};
         plena_instance* o = nullptr;
         return a.create(&p, &o);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "create: parametros nulos"},
      {"reset instance", [](auto& a, auto*) { return a.reset(nullptr, PLENA_RESET_SOFT); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "reset: argumento invalido"},
      {"reset kind 2 without instance", [](auto& a, auto*) { return a.reset(nullptr, 2); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "reset: argumento invalido"},
      {"reset kind 2", [](auto& a, auto* i) { return a.reset(i, 2); }, true, PLENA_STATUS_INVALID_ARGUMENT,
       "reset: argumento invalido"},
      {"load_content instance",
       [](auto& a, auto*) {
         // Null data with size 0 is an acceptable content, as the blank medium test below shows,
         // so only the null instance can be at fault. The text confirms it: "instancia nula" and
         // not "contenido invalido".
         const plena_content c{0, "x", nullptr, 0, nullptr};
         return a.load_content(nullptr, &c);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "load_content: instancia nula"},
      {"media_list instance",
       [](auto& a, auto*) {
         std::uint32_t n = 0;
         return a.media_list(nullptr, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "media_list: argumento nulo"},
      {"media_list count", [](auto& a, auto* i) { return a.media_list(i, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "media_list: argumento nulo"},
      {"media_insert instance",
       [](auto& a, auto*) {
         // Uses the same well-formed empty content as the load_content row, so the instance check
         // is what answers, under this slot's own name.
         const plena_content c{0, "x", nullptr, 0, nullptr};
         return a.media_insert(nullptr, 0, &c);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "media_insert: instancia nula"},
      {"media_eject instance", [](auto& a, auto*) { return a.media_eject(nullptr, 0); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "media_eject: instancia nula"},
      {"media_position instance",
       [](auto& a, auto*) {
         plena_media_position p{};
         return a.media_position(nullptr, 0, &p);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "media_position: argumento nulo"},
      {"media_position out", [](auto& a, auto* i) { return a.media_position(i, 0, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "media_position: argumento nulo"},
      {"media_control instance", [](auto& a, auto*) { return a.media_control(nullptr, 0, 1); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "media_control: instancia nula"},
      {"media_control order 0", [](auto& a, auto* i) { return a.media_control(i, 0, 0); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "media_control: orden desconocida"},
      {"media_control order 7", [](auto& a, auto* i) { return a.media_control(i, 0, 7); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "media_control: orden desconocida"},
      {"media_save instance",
       [](auto& a, auto*) {
         // A null buffer with a valid length is not the fault here, since the media_save row after
         // this one passes a null length with a live instance and gets the same text.
         std::size_t n = 0;
         return a.media_save(nullptr, 0, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "media_save: argumento nulo"},
      {"media_save len", [](auto& a, auto* i) { return a.media_save(i, 0, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "media_save: argumento nulo"},
      {"media_blocks instance",
       [](auto& a, auto*) {
         // For a family without tape this must still be an invalid argument. The same slot answers
         // unsupported only once the instance and the length are both present.
         std::size_t n = 0;
         return a.media_blocks(nullptr, 0, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "media_blocks: argumento nulo"},
      {"media_blocks len", [](auto& a, auto* i) { return a.media_blocks(i, 0, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "media_blocks: argumento nulo"},
      {"media_seek instance", [](auto& a, auto*) { return a.media_seek(nullptr, 0, 0); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "media_seek: instancia nula"},
      {"type_text instance", [](auto& a, auto*) { return a.type_text(nullptr, "hola"); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "type_text: argumento nulo"},
      {"type_text text", [](auto& a, auto* i) { return a.type_text(i, nullptr); }, true, PLENA_STATUS_INVALID_ARGUMENT,
       "type_text: argumento nulo"},
      {"basic_load instance", [](auto& a, auto*) { return a.basic_load(nullptr, "10 REM", "{}"); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "basic_load: argumento nulo"},
      {"basic_load program", [](auto& a, auto* i) { return a.basic_load(i, nullptr, "{}"); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "basic_load: argumento nulo"},
      {"basic_load options", [](auto& a, auto* i) { return a.basic_load(i, "10 REM", nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "basic_load: argumento nulo"},
      {"basic_list instance",
       [](auto& a, auto*) {
         // The row after this one leaves out the length on a live instance. Both faults share one
         // text, but it is stored in different places: the thread for this row, the instance for
         // the next.
         std::size_t n = 0;
         return a.basic_list(nullptr, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "basic_list: argumento nulo"},
      {"basic_list len", [](auto& a, auto* i) { return a.basic_list(i, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "basic_list: argumento nulo"},
      {"typing_status instance",
       [](auto& a, auto*) {
         std::size_t n = 0;
         return a.typing_status(nullptr, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "typing_status: argumento nulo"},
      {"typing_status len", [](auto& a, auto* i) { return a.typing_status(i, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "typing_status: argumento nulo"},
      {"typing_stop instance", [](auto& a, auto*) { return a.typing_stop(nullptr); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "typing_stop: instancia nula"},
      {"run_frame instance", [](auto& a, auto*) { return a.run_frame(nullptr); }, false, PLENA_STATUS_INVALID_ARGUMENT,
       "run_frame: instancia nula"},
      {"run_ticks instance", [](auto& a, auto*) { return a.run_ticks(nullptr, 10); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "run_ticks: instancia nula"},
      {"video instance",
       [](auto& a, auto*) {
         plena_video_frame f{};
         return a.video(nullptr, &f);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "video: argumento nulo"},
      {"video out", [](auto& a, auto* i) { return a.video(i, nullptr); }, true, PLENA_STATUS_INVALID_ARGUMENT,
       "video: argumento nulo"},
      {"audio instance",
       [](auto& a, auto*) {
         plena_audio_buffer b{};
         return a.audio(nullptr, &b);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "audio: argumento nulo"},
      {"audio out", [](auto& a, auto* i) { return a.audio(i, nullptr); }, true, PLENA_STATUS_INVALID_ARGUMENT,
       "audio: argumento nulo"},
      {"input_devices instance",
       [](auto& a, auto*) {
         std::uint32_t n = 0;
         return a.input_devices(nullptr, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "input_devices: argumento nulo"},
      {"input_devices count", [](auto& a, auto* i) { return a.input_devices(i, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "input_devices: argumento nulo"},
      {"set_input instance",
       [](auto& a, auto*) {
         // The state is zeroed and valid, so the null instance is the only fault. The next row
         // keeps device 0 and drops the state instead.
         plena_input_state s{};
         return a.set_input(nullptr, 0, &s);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "set_input: argumento nulo"},
      {"set_input state", [](auto& a, auto* i) { return a.set_input(i, 0, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "set_input: argumento nulo"},
      {"state_size instance",
       [](auto& a, auto*) {
         std::size_t n = 0;
         return a.state_size(nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "state_size: argumento nulo"},
      {"state_size out", [](auto& a, auto* i) { return a.state_size(i, nullptr); }, true, PLENA_STATUS_INVALID_ARGUMENT,
       "state_size: argumento nulo"},
      {"save_state instance",
       [](auto& a, auto*) {
         // Null buffer, capacity 0 and a valid length: apart from the instance, nothing here is
         // wrong. Compare the capacity 1 row below, where the buffer itself is the fault.
         std::size_t n = 0;
         return a.save_state(nullptr, nullptr, 0, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "save_state: argumento invalido"},
      {"save_state out_len", [](auto& a, auto* i) { return a.save_state(i, nullptr, 0, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "save_state: argumento invalido"},
      {"save_state null buffer with capacity 1",
       [](auto& a, auto* i) {
         // A capacity of 1 promises room for a byte that a null buffer cannot hold, so the call is
         // refused even though the instance and the length are valid.
         std::size_t n = 0;
         return a.save_state(i, nullptr, 1, &n);
       },
       true, PLENA_STATUS_INVALID_ARGUMENT, "save_state: argumento invalido"},
      {"load_state instance", [](auto& a, auto*) { return a.load_state(nullptr, nullptr, 0); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "load_state: argumento invalido"},
      {"load_state null data with length 5", [](auto& a, auto* i) { return a.load_state(i, nullptr, 5); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "load_state: argumento invalido"},
      {"memory instance",
       [](auto& a, auto*) {
         plena_memory_view v{};
         return a.memory(nullptr, 1, &v);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "memory: argumento nulo"},
      {"memory out", [](auto& a, auto* i) { return a.memory(i, 1, nullptr); }, true, PLENA_STATUS_INVALID_ARGUMENT,
       "memory: argumento nulo"},
      {"options instance",
       [](auto& a, auto*) {
         // Here the null instance gets a text, while the null length in the next row leaves
         // "antes" in place. registers splits its two faults the same way.
         std::size_t n = 0;
         return a.options(nullptr, nullptr, &n);
       },
       false, 6, "options: instancia nula"},
      {"options len", [](auto& a, auto* i) { return a.options(i, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "antes"},
      {"set_option instance",
       [](auto& a, auto*) {
         // Four pointers are checked in this slot: instance, id, value and output. Each of the
         // four rows nulls one and keeps the rest valid, and all of them expect the same text.
         std::uint8_t f = 0;
         return a.set_option(nullptr, "tone", "1", &f);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "set_option: argumento nulo"},
      {"set_option id",
       [](auto& a, auto* i) {
         std::uint8_t f = 0;
         return a.set_option(i, nullptr, "1", &f);
       },
       true, 6, "set_option: argumento nulo"},
      {"set_option value",
       [](auto& a, auto* i) {
         std::uint8_t f = 0;
         return a.set_option(i, "tone", nullptr, &f);
       },
       true, PLENA_STATUS_INVALID_ARGUMENT, "set_option: argumento nulo"},
      {"set_option out", [](auto& a, auto* i) { return a.set_option(i, "tone", "1", nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "set_option: argumento nulo"},
      {"trace instance", [](auto& a, auto*) { return a.trace(nullptr, nullptr, nullptr); }, false,
       PLENA_STATUS_INVALID_ARGUMENT, "trace: instancia nula"},
      {"registers instance",
       [](auto& a, auto*) {
         std::size_t n = 0;
         return a.registers(nullptr, nullptr, &n);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "registers: instancia nula"},
      {"registers len", [](auto& a, auto* i) { return a.registers(i, nullptr, nullptr); }, true,
       PLENA_STATUS_INVALID_ARGUMENT, "antes"},
      {"peek instance",
       [](auto& a, auto*) {
         // Address 0 is passed in both peek rows, so the rows differ only in which pointer is
         // null.
         std::uint8_t v = 0;
         return a.peek(nullptr, 0, &v);
       },
       false, PLENA_STATUS_INVALID_ARGUMENT, "peek: argumento nulo"},
      {"peek out", [](auto& a, auto* i) { return a.peek(i, 0, nullptr); }, true, PLENA_STATUS_INVALID_ARGUMENT,
       "peek: argumento nulo"},
      {"poke instance", [](auto& a, auto*) { return a.poke(nullptr, 0, 0); }, false, PLENA_STATUS_INVALID_ARGUMENT,
       "poke: instancia nula"},
  };
  return cases;
}

// Runs the table on one family's table: the status, and the text where it belongs, while
// the other place keeps its own.
void check_argument_table(const plena_core_api& api) {
  for (const auto& c : argument_cases()) {
    SCOPED_TRACE(c.what);
    // A new instance for each case keeps a message or a state change from one call out of the
    // next.
    Made made(api);
    // ASSERT returns from this helper only, so a failed creation ends the whole table and not just
    // the current case.
    ASSERT_EQ(made.status, 0);
    // Both places get a known text after creation and before the call. That makes a slot that
    // writes to the wrong place visible, and also one that writes nothing. The thread's text would
    // otherwise carry over from the previous case.
    made.instance->set_error("antes");
    set_thread_error("antes");
    EXPECT_EQ(c.call(api, made.instance), c.status);
    // last_error with an instance reads that instance's text, and with nullptr the thread's. A
    // call that got a live instance must change only the first, and a call without one only the
    // second.
    if (c.with_instance) {
      // Copying into std::string compares the characters; two const char pointers would be
      // compared by address.
      EXPECT_EQ(std::string(api.last_error(made.instance)), c.text);
      EXPECT_EQ(std::string(api.last_error(nullptr)), "antes");
    } else {
      EXPECT_EQ(std::string(api.last_error(nullptr)), c.text);
      EXPECT_EQ(std::string(api.last_error(made.instance)), "antes");
    }
  }
}

TEST(CoreAdapterArguments, EverySlotOfAFullFamily) { check_argument_table(*CoreAdapter<fake::FullFamily>::api()); }

// Runs the same table on a family that lacks tape, typing, BASIC and addressable memory. A null
// instance passed to peek, for example, must still give "peek: argumento nulo" and not the
// unsupported answer, so the argument checks have to come first in every slot listed.
TEST(CoreAdapterArguments, ArgumentChecksComeBeforeAbsentFeatures) {
  check_argument_table(*CoreAdapter<fake::BareFamily>::api());
}

// There is no status field because every case expects PLENA_STATUS_UNSUPPORTED, and no instance
// flag because every call gets a live one.
struct AbsentCase {
  const char* what;
  std::function<plena_status(const plena_core_api&, plena_instance*)> call;
  std::string text;
};

// Each call runs twice, on the family without the feature and on the one with it. The second run
// shows that the answer comes from the family and not from the call's arguments.
TEST(CoreAdapterArguments, AbsentFeaturesAnswerUnsupportedWithTheirText) {
  const auto& bare = *CoreAdapter<fake::BareFamily>::api();
  const auto& full = *CoreAdapter<fake::FullFamily>::api();
  const AbsentCase cases[] = {
      {"media_blocks",
       [](auto& a, auto* i) {
         // The arguments pass the null checks, so the call gets as far as the missing feature.
         // Unit 7 is an arbitrary number that must not change the answer: the text is about the
         // tape and not about the unit.
         std::size_t n = 0;
         return a.media_blocks(i, 7, nullptr, &n);
       },
       "la maquina no tiene cinta"},
      {"media_seek", [](auto& a, auto* i) { return a.media_seek(i, 12345, 3); }, "la maquina no tiene cinta"},
      {"type_text", [](auto& a, auto* i) { return a.type_text(i, "LOAD \"\""); }, "la maquina no acepta texto tipeado"},
      {"basic_load", [](auto& a, auto* i) { return a.basic_load(i, "10 PRINT 1", "{}"); }, "la maquina no tiene BASIC"},
      {"basic_list",
       [](auto& a, auto* i) {
         // A null buffer with a valid length passes the argument checks, so what answers is the
         // lack of BASIC. basic_load expects the same text.
         std::size_t n = 0;
         return a.basic_list(i, nullptr, &n);
       },
       "la maquina no tiene BASIC"},
      {"typing_status",
       [](auto& a, auto* i) {
         std::size_t n = 0;
         return a.typing_status(i, nullptr, &n);
       },
       "la maquina no tiene teclado"},
      {"typing_stop", [](auto& a, auto* i) { return a.typing_stop(i); }, "la maquina no tiene teclado"},
      {"peek",
       [](auto& a, auto* i) {
         // The output pointer is valid and the address is large, yet the answer must be the same
         // text that poke gives at address 0.
         std::uint8_t v = 0;
         return a.peek(i, 0x123456, &v);
       },
       "la maquina no tiene memoria direccionable"},
      {"poke", [](auto& a, auto* i) { return a.poke(i, 0, 1); }, "la maquina no tiene memoria direccionable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so the text compared below cannot come from an earlier call.
    Made without(bare);
    EXPECT_EQ(c.call(bare, without.instance), PLENA_STATUS_UNSUPPORTED);
    EXPECT_EQ(without.error(), c.text);
    Made with(full);
    // Only unsupported is ruled out. The full family may still refuse these arguments for another
    // reason, so asking for PLENA_STATUS_OK here would test more than the presence of the feature.
    EXPECT_NE(c.call(full, with.instance), PLENA_STATUS_UNSUPPORTED);
  }
}

// load_content and media_insert must judge a bad content alike, with the same status and the same
// text, which carries no slot name. Each case therefore goes through both.
TEST(CoreAdapterArguments, ContentChecksInOrder) {
  const auto& api = *CoreAdapter<fake::FullFamily>::api();
  const std::uint8_t bytes[3] = {1, 2, 3};
  struct ContentCase {
    const char* what;
    const plena_content* content;
    plena_status status;
    std::string text;
  };
  // Size 5 with null data contradicts itself and is an invalid argument. With size 0 the same null
  // pointer would be allowed.
  const plena_content null_data{0, "x.tap", nullptr, 5, nullptr};
  // The path is the only source of content here, and that is unsupported rather than invalid. A
  // path next to real bytes is accepted, as the tape in the next test shows.
  const plena_content by_path{0, "x.tap", nullptr, 0, "/juegos/x.tap"};
  // The bytes and their size are valid, so only the kind can be refused.
  const plena_content kind_5{5, "x.tap", bytes, 3, nullptr};
  const ContentCase cases[] = {
      {"null content", nullptr, PLENA_STATUS_INVALID_ARGUMENT, "contenido invalido"},
      {"null data with size 5", &null_data, PLENA_STATUS_INVALID_ARGUMENT, "contenido invalido"},
      {"by path alone", &by_path, PLENA_STATUS_UNSUPPORTED, "este core solo acepta contenido por bytes"},
      {"kind 5", &kind_5, PLENA_STATUS_INVALID_ARGUMENT, "tipo de medio desconocido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Made made(api);
    EXPECT_EQ(api.load_content(made.instance, c.content), c.status);
    EXPECT_EQ(made.error(), c.text);
    // Overwrites the text left by load_content. Without this, media_insert could store nothing and
    // the comparison after it would still pass.
    made.instance->set_error("");
    EXPECT_EQ(api.media_insert(made.instance, 0, c.content), c.status);
    EXPECT_EQ(made.error(), c.text);
  }
}

TEST(CoreAdapterArguments, FamilyReceivesKindNameAndBytes) {
  const auto& api = *CoreAdapter<fake::FullFamily>::api();
  Made made(api);
  // Gives direct access to the fake machine behind the instance, whose received record shows what
  // the adapter handed over.
  auto& machine = fake::machine_of<fake::FullFamily>(made.instance);
  const std::uint8_t bytes[3] = {7, 8, 9};
  // It carries both bytes and a path, and the call must succeed using the bytes, unlike the
  // content that has a path alone.
  const plena_content tape{PLENA_MEDIA_TAPE, "juego.tzx", bytes, 3, "/juegos/juego.tzx"};
  ASSERT_EQ(api.load_content(made.instance, &tape), PLENA_STATUS_OK);
  EXPECT_EQ(machine.received.kind, PLENA_MEDIA_TAPE);
  EXPECT_EQ(machine.received.name, "juego.tzx");
  EXPECT_EQ(machine.received.bytes, (std::vector<std::uint8_t>{7, 8, 9}));

  // No name and no bytes: an empty name and an empty span, which asks for a blank medium.
  const plena_content blank{PLENA_MEDIA_DISK, nullptr, nullptr, 0, nullptr};
  ASSERT_EQ(api.media_insert(made.instance, 0, &blank), PLENA_STATUS_OK);
  // The record held the tape's kind, name and three bytes until now, so these checks also show
  // that the second call replaced all of them.
  EXPECT_EQ(machine.received.kind, PLENA_MEDIA_DISK);
  EXPECT_EQ(machine.received.name, "");
  EXPECT_TRUE(machine.received.bytes.empty());
  EXPECT_EQ(machine.received.unit, 0u);

  // Unit 0 was accepted just above, so the content is not the problem: the same valid tape is
  // refused because the unit does not exist.
  EXPECT_EQ(api.media_insert(made.instance, 1, &tape), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(made.error(), "media_insert: esa unidad no existe");
  // This content is well formed and passes the adapter's own checks, so the refusal has its own
  // status, apart from an invalid argument. The message quotes the content's name.
  const plena_content rejected{0, "mal.nada", bytes, 3, nullptr};
  EXPECT_EQ(api.load_content(made.instance, &rejected), PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_EQ(made.error(), "contenido no reconocido: 'mal.nada'");
}

}  // namespace
}  // namespace plena::sdk
