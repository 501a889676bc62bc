/*
 * Drives the C function table that CoreAdapter builds around a family type and checks what a host
 * sees through it: statuses, output values and error texts. A test usually takes the table,
 * creates an instance through Made, calls slots, and uses machine_of to set up or inspect the fake
 * machine behind the instance. A failing call leaves its text in the instance, or in the calling
 * thread when there is no instance. The state tests cover two ways of loading: into the live
 * machine with a backup to restore, and into a copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sdk/core_adapter.hpp"
#include "tests/sdk/fake_family.hpp"

namespace plena::sdk {
namespace {

using fake::Made;
using Bytes = std::vector<std::uint8_t>;

const plena_core_api& full_api() { return *CoreAdapter<fake::FullFamily>::api(); }

// Asks for the size first, then hands save_state a buffer of exactly that many bytes and checks
// that it filled all of them. The checks are EXPECT because gtest's ASSERT macros return without a
// value, which does not compile in a function that returns bytes.
Bytes saved_state(const plena_core_api& api, plena_instance* instance) {
  std::size_t size = 0;
  EXPECT_EQ(api.state_size(instance, &size), PLENA_STATUS_OK);
  Bytes state(size);
  std::size_t written = 0;
  EXPECT_EQ(api.save_state(instance, state.data(), state.size(), &written), PLENA_STATUS_OK);
  EXPECT_EQ(written, size);
  return state;
}

TEST(CoreAdapter, TableCarriesVersionSizeAndEverySlot) {
  const plena_core_api& api = full_api();
  EXPECT_EQ(api.contract_version, 7u);
  EXPECT_EQ(api.table_size, 296u);
  // The table is an 8-byte header followed by 36 pointers: 8 + 36 * 8 = 296, the table_size
  // checked above. The static_assert stops the build when a slot is added without raising this
  // count, since the new slot would otherwise escape the null check.
  void* slots[36];
  static_assert(sizeof(plena_core_api) == 8 + sizeof slots);
  // The slots have different function types, so they are copied out as plain pointers to be looped
  // over. memcpy does this without reading them through a pointer of the wrong type.
  std::memcpy(slots, reinterpret_cast<const char*>(&api) + 8, sizeof slots);
  for (void* slot : slots) {
    EXPECT_NE(slot, nullptr);
  }
  // destroy and last_error are the same functions in every table.
  const plena_core_api& bare = *CoreAdapter<fake::BareFamily>::api();
  EXPECT_EQ(api.destroy, bare.destroy);
  EXPECT_EQ(api.last_error, bare.last_error);
}

TEST(CoreAdapter, InfoFromTheFamilyConstants) {
  plena_core_info info{};
  ASSERT_EQ(full_api().info(&info), PLENA_STATUS_OK);
  EXPECT_STREQ(info.id, "fake");
  EXPECT_STREQ(info.name, "Maquina falsa");
  EXPECT_STREQ(info.version, "9.9.9");
  // ASSERT, because the next two lines index machine_ids and must not run when there are fewer
  // entries.
  ASSERT_EQ(info.machine_count, 2u);
  EXPECT_STREQ(info.machine_ids[0], "fake-a");
  EXPECT_STREQ(info.machine_ids[1], "fake-b");
}

TEST(CoreAdapter, CreateSendsRequestsThroughTheHostLink) {
  Made made(full_api());
  ASSERT_EQ(made.status, 0);
  ASSERT_NE(made.instance, nullptr);
  // No slot has been called since create, so the single request must have gone out during
  // creation.
  EXPECT_EQ(made.host.pixel_requests, 1);
  EXPECT_EQ(made.error(), "");  // never null, empty on a fresh instance
}

// Each row must fail with its own status, give back a null instance and leave a text that
// last_error(nullptr) can read, as there is no instance to ask.
TEST(CoreAdapter, CreateFailuresGoToTheThreadAndLeaveNoInstance) {
  const plena_core_api& api = full_api();
  struct CreateCase {
    const char* what;
    const char* machine;
    const char* definition;
    // Null in one row: with no one to answer the pixel format request, create has to fail with a
    // text instead of calling through the null pointer.
    plena_host_callback callback;
    plena_status status;
    // The exact text expected, or empty when the wording belongs to a library; the loop then looks
    // only for a fragment of it.
    std::string text;
  };
  const CreateCase cases[] = {
      {"not JSON", "fake-a", "{", &fake::Host::callback, 6, "definicion JSON invalida"},
      {"not an object", "fake-a", "[1,2]", &fake::Host::callback, 6, "definicion JSON invalida"},
      {"machine of another core", "zx-spectrum-48k", "{}", &fake::Host::callback, 6,
       "el core 'fake' no implementa 'zx-spectrum-48k'"},
      {"family error", "fake-b", "{\"tone\":5}", &fake::Host::callback, 6, "definicion: /tone: fuera de rango"},
      {"no callback", "fake-a", "{}", nullptr, 8, "el programa no acepta el formato XRGB8888"},
      {"family gave nothing", "fake-a", "{\"null_machine\":true}", &fake::Host::callback, 9,
       "create: la familia devolvio nulo"},
      {"family threw", "fake-a", "{\"throw\":1}", &fake::Host::callback, 9, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Host host;
    const plena_create_params params{c.machine, c.definition, c.callback, &host};
    // A non-null marker that is never dereferenced. Had the pointer started as null, the check
    // below would pass even if create never wrote to it.
    auto* out = reinterpret_cast<plena_instance*>(0x1);
    EXPECT_EQ(api.create(&params, &out), c.status);
    EXPECT_EQ(out, nullptr);
    const std::string text = api.last_error(nullptr);
    if (c.text.empty()) {
      EXPECT_NE(text.find("type_error"), std::string::npos) << text;  // the JSON library's own text
    } else {
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST(CoreAdapter, MachineInfoIsATextAnswer) {
  const plena_core_api& api = full_api();
  std::size_t len = 0;
  // A null buffer asks for the length. The answer is 15 characters plus the NUL, so len becomes
  // 16, and a second call with a buffer of that size succeeds.
  EXPECT_EQ(api.machine_info("fake-b", nullptr, &len), 7);
  EXPECT_EQ(len, std::string("{\"id\":\"fake-b\"}").size() + 1);
  std::string buffer(len, '#');
  EXPECT_EQ(api.machine_info("fake-b", buffer.data(), &len), 0);
  EXPECT_STREQ(buffer.c_str(), "{\"id\":\"fake-b\"}");

  // A marker value, so that a write to the length on failure would show up.
  len = 100;
  EXPECT_EQ(api.machine_info("nada", nullptr, &len), 6);
  EXPECT_EQ(len, 100u);  // a failed text leaves the length alone
  EXPECT_STREQ(api.last_error(nullptr), "maquina desconocida");
}

// The length goes in as the capacity and comes out as the size needed, the NUL included. The
// "text" option gives the fake a string of 10 characters, so 11 is the smallest capacity that
// works.
TEST(CoreAdapter, TextProtocolNeedsRoomForTheNul) {
  const plena_core_api& api = full_api();
  Made made(api);
  std::uint8_t flag = 0;
  ASSERT_EQ(api.set_option(made.instance, "text", "\"0123456789\"", &flag), PLENA_STATUS_OK);
  // Plants a known text in the instance, so the short call below can be shown to leave it alone.
  made.instance->set_error("antes");

  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // One too few: the ten characters would fit but the NUL would not. The call must refuse and
  // write nothing, not hand over a truncated or unterminated text.
  std::size_t len = 10;
  EXPECT_EQ(api.registers(made.instance, buffer, &len), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 11u);
  EXPECT_EQ(buffer[0], '#');         // untouched
  EXPECT_EQ(made.error(), "antes");  // no text for a short buffer

  len = 11;
  EXPECT_EQ(api.registers(made.instance, buffer, &len), PLENA_STATUS_OK);
  EXPECT_EQ(len, 11u);
  EXPECT_STREQ(buffer, "0123456789");

  // Every text slot uses the same protocol.
  len = 0;
  EXPECT_EQ(api.options(made.instance, nullptr, &len), 7);
  EXPECT_EQ(len, std::string("[{\"id\":\"tone\"}]").size() + 1);
  len = 0;
  EXPECT_EQ(api.media_blocks(made.instance, 0, nullptr, &len), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 11u);
  len = 0;
  EXPECT_EQ(api.typing_status(made.instance, nullptr, &len), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 11u);
  len = 11;
  EXPECT_EQ(api.basic_list(made.instance, buffer, &len), PLENA_STATUS_OK);
  EXPECT_STREQ(buffer, "0123456789");
}

// Lists use a count that goes in as the capacity in elements and comes out as the number
// available. Unlike the text slots, a list that does not fit also leaves an error text, which
// names the slot and the count needed.
TEST(CoreAdapter, ArrayProtocol) {
  const plena_core_api& api = full_api();
  Made made(api);
  auto& machine = fake::machine_of<fake::FullFamily>(made.instance);

  // A stale count of 5 must be overwritten with 0. With nothing to copy, the null array is
  // accepted and the call succeeds.
  std::uint32_t count = 5;
  EXPECT_EQ(api.media_list(made.instance, nullptr, &count), PLENA_STATUS_OK);  // no units
  EXPECT_EQ(count, 0u);

  machine.units = {{PLENA_MEDIA_TAPE, "Cinta", nullptr, 0, 0, 0, 0, 0},
                   {PLENA_MEDIA_DISK, "Disco A", "juego.dsk", 1, 1, 2, 1, 0},
                   {PLENA_MEDIA_DISK, "Disco B", nullptr, 0, 0, 0, 0, 0}};
  count = 0;
  EXPECT_EQ(api.media_list(made.instance, nullptr, &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(made.error(), "media_list: hace falta lugar para 3 elementos");

  plena_media_unit units[3] = {};
  // Room for two of three units. The call copies none of them, not the first two, so units[0]
  // keeps its null label.
  count = 2;
  EXPECT_EQ(api.media_list(made.instance, units, &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(units[0].label, nullptr);

  count = 3;
  EXPECT_EQ(api.media_list(made.instance, units, &count), PLENA_STATUS_OK);
  EXPECT_STREQ(units[1].label, "Disco A");
  EXPECT_STREQ(units[1].medium, "juego.dsk");
  EXPECT_EQ(units[1].sides, 2u);
  EXPECT_EQ(units[1].side_b, 1u);

  machine.devices = {{PLENA_INPUT_KEYBOARD, "keyboard", "Teclado"}, {PLENA_INPUT_JOYSTICK, "none", "Ninguno"}};
  count = 1;
  plena_input_device devices[2] = {};
  EXPECT_EQ(api.input_devices(made.instance, devices, &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(made.error(), "input_devices: hace falta lugar para 2 elementos");
  count = 2;
  EXPECT_EQ(api.input_devices(made.instance, devices, &count), PLENA_STATUS_OK);
  EXPECT_STREQ(devices[1].label, "Ninguno");
}

// The fake's modified flag stands for unsaved changes. It may be cleared only once the bytes have
// reached the caller; clearing it on a failed save would make the medium look saved when it was
// not.
TEST(CoreAdapter, MediaSaveCopiesThenTellsTheFamily) {
  const plena_core_api& api = full_api();
  Made made(api);
  auto& machine = fake::machine_of<fake::FullFamily>(made.instance);
  machine.medium = {1, 2, 3, 4};

  std::uint8_t buffer[4] = {};
  std::size_t len = 3;
  EXPECT_EQ(api.media_save(made.instance, 0, buffer, &len), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(made.error(), "media_save: buffer chico");
  EXPECT_TRUE(machine.modified);

  // The capacity of 8 is enough for 4 bytes, but there is no buffer. The call answers as if it
  // were too small and still reports the real length.
  len = 8;
  EXPECT_EQ(api.media_save(made.instance, 0, nullptr, &len), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 4u);

  len = 4;
  EXPECT_EQ(api.media_save(made.instance, 0, buffer, &len), PLENA_STATUS_OK);
  EXPECT_EQ(buffer[3], 4);
  EXPECT_FALSE(machine.modified);

  // An empty medium needs no buffer.
  machine.medium.clear();
  // The successful save above cleared the flag, so it is set again to show that saving an empty
  // medium clears it too.
  machine.modified = true;
  len = 0;
  EXPECT_EQ(api.media_save(made.instance, 0, nullptr, &len), PLENA_STATUS_OK);
  EXPECT_EQ(len, 0u);
  EXPECT_FALSE(machine.modified);

  EXPECT_EQ(api.media_save(made.instance, 1, nullptr, &len), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(made.error(), "media_save: no hay disco");
}

TEST(CoreAdapter, ValueAnswersAndFamilyErrors) {
  const plena_core_api& api = full_api();
  Made made(api);
  auto& machine = fake::machine_of<fake::FullFamily>(made.instance);

  plena_video_frame frame{};
  ASSERT_EQ(api.video(made.instance, &frame), PLENA_STATUS_OK);
  // Compares addresses: the frame refers to the machine's own pixels and is not a copy. The memory
  // view below is checked the same way.
  EXPECT_EQ(frame.pixels, machine.pixels);
  EXPECT_EQ(frame.pitch, 8u);
  plena_audio_buffer audio{};
  ASSERT_EQ(api.audio(made.instance, &audio), PLENA_STATUS_OK);
  EXPECT_EQ(audio.sample_rate, 44100u);
  plena_memory_view view{};
  ASSERT_EQ(api.memory(made.instance, PLENA_MEMORY_SAVE_RAM, &view), PLENA_STATUS_OK);
  EXPECT_EQ(view.data, machine.ram);
  EXPECT_EQ(api.memory(made.instance, PLENA_MEMORY_VIDEO, &view), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(made.error(), "la maquina falsa no expone esa memoria");
  plena_media_position position{};
  ASSERT_EQ(api.media_position(made.instance, 0, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.active, 1);

  std::uint8_t byte = 0;
  ASSERT_EQ(api.peek(made.instance, 0x1234, &byte), PLENA_STATUS_OK);
  // The fake answers with the low byte of the address, so 0x1234 gives 0x34. The next call uses
  // 0x10000, the first address that no longer fits in 16 bits.
  EXPECT_EQ(byte, 0x34);
  EXPECT_EQ(api.peek(made.instance, 0x10000, &byte), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(made.error(), "peek: direccion mayor que 0xFFFF");

  plena_input_state state{};
  state.x = 77;
  ASSERT_EQ(api.set_input(made.instance, 0, &state), PLENA_STATUS_OK);
  EXPECT_EQ(machine.axis, 77);
  EXPECT_EQ(api.set_input(made.instance, 3, &state), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(made.error(), "set_input: puerto invalido");

  ASSERT_EQ(api.media_control(made.instance, 0, PLENA_MEDIA_PROTECT_OFF), 0);
  EXPECT_EQ(machine.order, 6u);
  ASSERT_EQ(api.reset(made.instance, PLENA_RESET_POWER_CYCLE), PLENA_STATUS_OK);
  // The fake adds the tick count to its frames, so five ticks give 5. The state tests use the same
  // counter to tell one state from another.
  ASSERT_EQ(api.run_ticks(made.instance, 5), PLENA_STATUS_OK);
  EXPECT_EQ(machine.frames, 5u);
  // Without captures, so it converts to the plain function pointer that the C slot takes. The last
  // argument must reach the family unchanged.
  auto trace = [](void*, const char*, std::size_t) {};
  ASSERT_EQ(api.trace(made.instance, trace, &machine), PLENA_STATUS_OK);
  EXPECT_EQ(machine.trace_user, &machine);
}

TEST(CoreAdapter, SetOption) {
  const plena_core_api& api = full_api();
  Made made(api);
  std::uint8_t flag = 0;
  // A value that does not parse is refused with a text that names the option, while an unknown
  // option with a valid value, further down, gets a different text.
  EXPECT_EQ(api.set_option(made.instance, "tone", "{", &flag), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(made.error(), "valor JSON invalido para la opcion tone");
  EXPECT_EQ(api.set_option(made.instance, "flag", "true", &flag), PLENA_STATUS_OK);
  EXPECT_EQ(flag, 0x5A);
  EXPECT_EQ(api.set_option(made.instance, "nada", "1", &flag), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(made.error(), "opcion invalida: nada");
  EXPECT_EQ(flag, 0x5A);  // written only on success
}

TEST(CoreAdapter, AFailureWithStatusZeroIsInternal) {
  const plena_core_api& api = full_api();
  Made made(api);
  std::uint8_t flag = 0;
  // This option makes the fake fail with a status of zero. Passed on as it is, the host would read
  // it as success, so the adapter has to replace the code while keeping the text.
  EXPECT_EQ(api.set_option(made.instance, "zero", "1", &flag), PLENA_STATUS_INTERNAL);
  EXPECT_EQ(made.error(), "fallo sin codigo");
}

TEST(CoreAdapter, ExceptionsBecomeInternalWithTheTextKept) {
  const plena_core_api& api = full_api();
  Made made(api);
  std::uint8_t flag = 0;
  // Arms the fake to throw on its next run. Value 1 throws something that carries a text, which is
  // kept; value 2 throws something without one, which gets a fixed text. Neither may cross the C
  // boundary.
  ASSERT_EQ(api.set_option(made.instance, "throw", "1", &flag), PLENA_STATUS_OK);
  EXPECT_EQ(api.run_frame(made.instance), PLENA_STATUS_INTERNAL);
  EXPECT_EQ(made.error(), "fallo de prueba");
  ASSERT_EQ(api.set_option(made.instance, "throw", "2", &flag), PLENA_STATUS_OK);
  EXPECT_EQ(api.run_frame(made.instance), PLENA_STATUS_INTERNAL);
  EXPECT_EQ(made.error(), "excepcion desconocida");
  // Success leaves the last text in place.
  ASSERT_EQ(api.set_option(made.instance, "throw", "0", &flag), PLENA_STATUS_OK);
  EXPECT_EQ(api.run_frame(made.instance), PLENA_STATUS_OK);
  EXPECT_EQ(made.error(), "excepcion desconocida");

  // Without an instance the text goes to the thread.
  std::size_t len = 0;
  EXPECT_EQ(api.machine_info("boom", nullptr, &len), 9);
  EXPECT_STREQ(api.last_error(nullptr), "machine_info rota");
}

// Two live instances fail in turn, and each must keep its own text: the second stays empty after
// the first fails, and the first is unchanged after the second fails.
TEST(CoreAdapter, LastErrorPerInstance) {
  const plena_core_api& api = full_api();
  Made first(api);
  Made second(api);
  EXPECT_EQ(api.reset(first.instance, 9), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(first.error(), "reset: argumento invalido");
  EXPECT_EQ(second.error(), "");
  EXPECT_EQ(api.media_control(second.instance, 0, 0), 6);
  EXPECT_EQ(first.error(), "reset: argumento invalido");
  EXPECT_EQ(second.error(), "media_control: orden desconocida");
}

TEST(CoreAdapter, LastErrorPerThreadWithoutAnInstance) {
  const plena_core_api& api = full_api();
  // Clears what an earlier test may have left on this thread, since the text outlives the call
  // that set it.
  set_thread_error("");
  EXPECT_EQ(api.run_frame(nullptr), PLENA_STATUS_INVALID_ARGUMENT);
  std::string other_before;
  std::string other_after;
  std::thread other([&] {
    other_before = api.last_error(nullptr);  // a new thread starts empty
    EXPECT_EQ(api.typing_stop(nullptr), 6);
    other_after = api.last_error(nullptr);
  });
  // The join has to come before the strings are read, because the other thread writes them.
  other.join();
  EXPECT_EQ(other_before, "");
  EXPECT_EQ(other_after, "typing_stop: instancia nula");
  EXPECT_STREQ(api.last_error(nullptr), "run_frame: instancia nula");
}

TEST(CoreAdapter, StateSizeAndSaveState) {
  const plena_core_api& api = full_api();
  Made made(api);
  // 0x0102 has two different bytes, so the saved form shows the byte order: 02 comes first.
  ASSERT_EQ(api.run_ticks(made.instance, 0x0102), PLENA_STATUS_OK);
  std::size_t size = 0;
  ASSERT_EQ(api.state_size(made.instance, &size), PLENA_STATUS_OK);
  EXPECT_EQ(size, 11u + 15u);

  std::size_t out_len = 0;
  EXPECT_EQ(api.save_state(made.instance, nullptr, 0, &out_len), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(out_len, size);
  EXPECT_EQ(made.error(), "save_state: buffer chico");

  // Four spare bytes show that a larger buffer is accepted and that out_len gives the bytes really
  // used, not the capacity. The resize then drops the spare ones.
  Bytes state(size + 4, 0xEE);
  ASSERT_EQ(api.save_state(made.instance, state.data(), state.size(), &out_len), PLENA_STATUS_OK);
  EXPECT_EQ(out_len, size);
  state.resize(out_len);
  // The first row is the 11-byte header: a length of 4, the name "fake", two bytes 01 00, and the
  // payload size 15 in four bytes, low byte first. The payload has the tick counter in 8 bytes
  // (0x0102), a 4-byte value, the flag byte at offset 12 and the 2-byte axis.
  EXPECT_EQ(state, (Bytes{0x04, 'f',  'a', 'k', 'e', 0x01, 0x00, 0x0F, 0x00, 0x00, 0x00,  //
                          0x02, 0x01, 0,   0,   0,   0,    0,    0,    0xB8, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF}));
}

TEST(CoreAdapter, LoadStateRoundTripRunsTheAfterStep) {
  const plena_core_api& api = full_api();
  Made made(api);
  auto& machine = fake::machine_of<fake::FullFamily>(made.instance);
  ASSERT_EQ(api.run_ticks(made.instance, 40), PLENA_STATUS_OK);
  const Bytes state = saved_state(api, made.instance);
  // Moves the counter on to 50, so that finding 40 afterwards can only come from the load.
  ASSERT_EQ(api.run_ticks(made.instance, 10), PLENA_STATUS_OK);
  ASSERT_EQ(api.load_state(made.instance, state.data(), state.size()), PLENA_STATUS_OK);
  EXPECT_EQ(machine.frames, 40u);
  EXPECT_EQ(machine.after_loads, 1);
}

struct RefusedState {
  const char* what;
  Bytes data;
  std::string text;
};

// A refused state leaves the machine as it was, in both ways of loading.
template <class F>
void check_refused_states() {
  const plena_core_api& api = *CoreAdapter<F>::api();
  Made source(api);
  const Bytes good = saved_state(api, source.instance);
  Bytes bad_flag = good;
  // Skips the 11-byte header and 12 payload bytes to reach the flag, which accepts 0 or 1 but not
  // 2.
  bad_flag[11 + 12] = 2;
  Bytes short_block = good;
  short_block.pop_back();
  // Byte 7 is the low byte of the payload size, lowered from 15 to 14 to match the byte removed.
  // The block is then consistent, and the failure comes from the last field running out of data.
  short_block[7] = 14;
  Bytes stray = good;
  stray.push_back(0);
  const RefusedState cases[] = {
      {"no bytes", {}, "estado incompleto: falta el bloque 'fake'"},
      {"flag byte of 2", bad_flag, "estado incompleto: bloque 'fake', campo 'flag'"},
      {"payload one byte short", short_block, "estado incompleto: bloque 'fake', campo 'axis'"},
      {"stray byte", stray, "estado incompatible: sobran datos despues del ultimo bloque"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Made made(api);
    // The good state comes from a fresh machine with a counter of 0. Starting from 33 makes even a
    // partly applied load visible in the comparison below.
    ASSERT_EQ(api.run_ticks(made.instance, 33), PLENA_STATUS_OK);
    const Bytes before = saved_state(api, made.instance);
    // An empty vector may return any pointer from data(), so null is passed explicitly to cover a
    // null state of zero bytes.
    EXPECT_EQ(api.load_state(made.instance, c.data.empty() ? nullptr : c.data.data(), c.data.size()),
              PLENA_STATUS_STATE_INCOMPATIBLE);
    EXPECT_EQ(made.error(), c.text);
    EXPECT_EQ(saved_state(api, made.instance), before);
    EXPECT_EQ(fake::machine_of<F>(made.instance).after_loads, 0);
  }
}

TEST(CoreAdapter, RefusedStateKeepsThePreviousState) { check_refused_states<fake::FullFamily>(); }
TEST(CoreAdapter, RefusedStateKeepsThePreviousStateLoadingIntoACopy) { check_refused_states<fake::CopyFamily>(); }

TEST(CoreAdapter, ExceptionWhileLoadingRestoresTheBackup) {
  const plena_core_api& api = full_api();
  Made made(api);
  auto& machine = fake::machine_of<fake::FullFamily>(made.instance);
  ASSERT_EQ(api.run_ticks(made.instance, 12), PLENA_STATUS_OK);
  const Bytes state = saved_state(api, made.instance);
  ASSERT_EQ(api.run_ticks(made.instance, 5), PLENA_STATUS_OK);
  machine.throw_in_load = 1;
  EXPECT_EQ(api.load_state(made.instance, state.data(), state.size()), PLENA_STATUS_INTERNAL);
  EXPECT_EQ(made.error(), "lectura rota");
  // 17 is 12 + 5, the count just before the load. The saved state holds 12, so this value shows
  // that the backup was put back.
  EXPECT_EQ(machine.frames, 17u);
  EXPECT_EQ(machine.after_loads, 0);
}

TEST(CoreAdapter, BackupThatCannotBeReadBackIsInternal) {
  const plena_core_api& api = full_api();
  Made made(api);
  auto& machine = fake::machine_of<fake::FullFamily>(made.instance);
  const Bytes state = saved_state(api, made.instance);
  // Makes both reads fail, the new state's and then the backup's. Since the old state is lost, the
  // answer is INTERNAL and not the usual incompatible state.
  machine.unreadable = true;
  EXPECT_EQ(api.load_state(made.instance, state.data(), state.size()), PLENA_STATUS_INTERNAL);
  EXPECT_EQ(made.error(), "load_state: no se pudo restaurar el estado anterior");
  // The half-read machine is still made safe to run.
  EXPECT_EQ(machine.after_loads, 1);
}

// Loading into a copy needs no backup: whatever the family's reader does, the machine is
// replaced only when the whole state was accepted.
TEST(CoreAdapter, LoadingIntoACopyNeverLeavesAHalfLoadedMachine) {
  const plena_core_api& api = *CoreAdapter<fake::CopyFamily>::api();
  Made made(api);
  ASSERT_EQ(api.run_ticks(made.instance, 21), PLENA_STATUS_OK);
  const Bytes state = saved_state(api, made.instance);
  // Keeps the address, so the checks can tell whether the machine object was replaced and not just
  // whether its values match.
  auto* before = &fake::machine_of<fake::CopyFamily>(made.instance);
  before->unreadable = true;
  EXPECT_EQ(api.load_state(made.instance, state.data(), state.size()), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(made.error(), "estado ilegible");
  EXPECT_EQ(&fake::machine_of<fake::CopyFamily>(made.instance), before);
  EXPECT_EQ(before->frames, 21u);

  before->unreadable = false;
  before->throw_in_load = 1;
  EXPECT_EQ(api.load_state(made.instance, state.data(), state.size()), PLENA_STATUS_INTERNAL);
  EXPECT_EQ(made.error(), "lectura rota");
  EXPECT_EQ(fake::machine_of<fake::CopyFamily>(made.instance).frames, 21u);

  before->throw_in_load = 0;
  // Moves the counter to 22, so that the return to 21 proves the load took effect.
  ASSERT_EQ(api.run_ticks(made.instance, 1), PLENA_STATUS_OK);
  ASSERT_EQ(api.load_state(made.instance, state.data(), state.size()), PLENA_STATUS_OK);
  // Asks for the machine again, because a load that succeeds replaces it and the old pointer may
  // no longer be valid.
  EXPECT_EQ(fake::machine_of<fake::CopyFamily>(made.instance).frames, 21u);
  EXPECT_EQ(fake::machine_of<fake::CopyFamily>(made.instance).after_loads, 1);
}

}  // namespace
}  // namespace plena::sdk
