/*
 * Stands in for a real emulator so that tests can watch what the adapter does with each call. Made
 * creates an instance through the table and lends it a Host; Family::create asks that host for a
 * pixel format and only then builds a Machine. Machine notes the arguments it receives in public
 * fields and answers from values a test has set there. machine_of reaches those fields behind the
 * table, so a test can set up a failure before a call and read the traces after it.
 */
#pragma once
// A machine family with no emulation behind it, driven through the table the adapter
// makes from it. Full machines have every optional feature; bare ones have none.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/core_adapter.hpp"

namespace plena::sdk::fake {

// The 99 defaults mean nothing was recorded yet, which keeps an untouched record distinct from a
// real call on unit 0.
struct Received {
  plena_media_kind kind = 99;
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::uint32_t unit = 99;
};

template <bool Full>
struct Machine {
  explicit Machine(HostLink link) : host(link) {}

  HostLink host;
  // In the state, block "fake" version 1.
  std::uint64_t frames = 0;
  std::uint32_t tone = 440;
  bool flag = false;
  std::int16_t axis = -1;
  // Not in the state.
  int after_loads = 0;
  int throw_in_run = 0;     // 1 a standard exception, 2 anything else
  int throw_in_load = 0;    // loads that throw before the reader is touched
  bool unreadable = false;  // load_state refuses every state, its own backup too
  std::string text = "{\"frame\":0}";
  std::vector<plena_media_unit> units;
  std::vector<plena_input_device> devices;
  std::vector<std::uint8_t> medium;
  bool modified = true;
  Received received;
  std::uint32_t order = 0;
  plena_trace_fn trace_fn = nullptr;
  void* trace_user = nullptr;
  std::uint8_t ram[4] = {1, 2, 3, 4};
  std::uint32_t pixels[4] = {};
  std::int16_t samples[4] = {};

  // Clears only the frame counter; tone, flag and axis keep their values across a reset.
  void reset(std::uint32_t) { frames = 0; }

  Result<void> load_content(const ContentView& content) {
    if (content.name == "mal.nada") {
      return std::unexpected(CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED, "contenido no reconocido: 'mal.nada'"});
    }
    // The unit stays 99 here, so a test can tell content loaded this way from media_insert, which
    // records the real unit.
    received = {content.kind, std::string(content.name), {content.bytes.begin(), content.bytes.end()}, 99};
    return {};
  }

  const std::vector<plena_media_unit>& media_list() const { return units; }

  Result<void> media_insert(std::uint32_t unit, const ContentView& content) {
    if (unit != 0) {
      return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, "media_insert: esa unidad no existe"});
    }
    received = {content.kind, std::string(content.name), {content.bytes.begin(), content.bytes.end()}, unit};
    return {};
  }

  void media_eject(std::uint32_t unit) { received.unit = unit; }
  // Echoes the unit number as the first value, which shows that the caller's unit arrived
  // unchanged.
  plena_media_position media_position(std::uint32_t unit) const { return {unit, medium.size(), 1}; }
  void media_control(std::uint32_t, std::uint32_t given) { order = given; }

  Result<std::span<const std::uint8_t>> media_save(std::uint32_t unit) const {
    if (unit != 0) {
      return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, "media_save: no hay disco"});
    }
    // The span points into medium without copying it, so it holds only until medium is resized or
    // the machine is destroyed.
    return std::span<const std::uint8_t>(medium);
  }
  void media_saved(std::uint32_t) { modified = false; }

  void run_frame() {
    if (throw_in_run == 1) {
      throw std::runtime_error("fallo de prueba");
    }
    if (throw_in_run == 2) {
      throw 42;
    }
    ++frames;
  }
  // Adds to the same counter as run_frame, so five ticks and five frames leave the same state.
  void run_ticks(std::uint64_t ticks) { frames += ticks; }

  plena_video_frame video() const { return {pixels, 2, 2, 8, PLENA_PIXEL_XRGB8888, 4.0 / 3.0}; }
  plena_audio_buffer audio() const { return {samples, 2, 2, 44100}; }

  const std::vector<plena_input_device>& input_devices() const { return devices; }

  Result<void> set_input(std::uint32_t port, const plena_input_state& state) {
    if (port != 0) {
      return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, "set_input: puerto invalido"});
    }
    // Of the whole input state only x is kept, and since axis is saved in the state, a test can
    // follow it through a save and a load.
    axis = state.x;
    return {};
  }

  // The order and width of these fields are the format: load_state reads them back in the same
  // sequence, so a change here needs the same change there.
  void save_state(StateWriter& writer) const {
    writer.begin_block("fake", 1);
    writer.put_u64(frames);
    writer.put_u32(tone);
    writer.put_bool(flag);
    writer.put_i16(axis);
    writer.end_block();
  }

  void load_state(StateReader& reader) {
    if (throw_in_load > 0) {
      // Counting down before the throw makes a value of 1 break one load and let the next succeed,
      // while 2 breaks two in a row.
      --throw_in_load;
      // Damages the machine before failing, so a test can see whether the old state was put back
      // or the half-changed one survived.
      frames = 0xDEAD;
      throw std::runtime_error("lectura rota");
    }
    if (unreadable) {
      frames = 0xDEAD;
      // Reports failure through the reader and returns normally, the other way a load can fail
      // besides throwing. The switch stays on, so later loads fail too.
      reader.fail("estado ilegible");
      return;
    }
    reader.begin_block("fake", 1);
    reader.read_u64("frames", frames);
    reader.read_u32("tone", tone);
    reader.read_bool("flag", flag);
    reader.read_i16("axis", axis);
    reader.end_block();
  }

  // Counts calls, which lets a test tell whether the step after a load ran and how often.
  void after_load_state() { ++after_loads; }

  Result<plena_memory_view> memory(std::uint32_t kind) {
    if (kind != PLENA_MEMORY_SAVE_RAM) {
      return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, "la maquina falsa no expone esa memoria"});
    }
    // Exposes the machine's own four bytes, not a copy, so writes through the view change ram and
    // the view ends with the machine.
    return plena_memory_view{ram, sizeof ram};
  }

  std::string options() const { return "[{\"id\":\"tone\"}]"; }

  // "text" sets the text registers gives; "throw" makes run_frame throw; "flag" returns a
  // flag byte; "zero" reports a failure with status 0, which a family must never do.
  Result<std::uint8_t> set_option(std::string_view id, const nlohmann::json& value) {
    if (id == "text" && value.is_string()) {
      text = value.get<std::string>();
      return 0;
    }
    if (id == "throw" && value.is_number_unsigned()) {
      // The value selects the failure of the next run_frame: 1 throws a runtime_error, 2 throws an
      // int, which a handler for std::exception does not catch, and 0 turns failures off.
      throw_in_run = value.get<int>();
      return 0;
    }
    if (id == "flag") {
      return 0x5A;
    }
    if (id == "zero") {
      return std::unexpected(CoreError{PLENA_STATUS_OK, "fallo sin codigo"});
    }
    if (id == "tone" && value.is_number_unsigned()) {
      tone = value.get<std::uint32_t>();
      return 0;
    }
    return std::unexpected(CoreError{PLENA_STATUS_OPTION_INVALID, "opcion invalida: " + std::string(id)});
  }

  void trace(plena_trace_fn fn, void* user) {
    trace_fn = fn;
    trace_user = user;
  }

  // Returns text as it stands, so setting the "text" option to something that is not JSON makes
  // this answer malformed as well.
  std::string registers() const { return text; }

  // The members from here on exist only when Full is true. With bare machines the constraint
  // fails, so code that tests for them at compile time finds them absent.
  std::string media_blocks(std::uint32_t) const requires Full { return text; }
  void media_seek(std::uint32_t unit, std::uint32_t) requires Full { received.unit = unit; }
  void type_text(std::string_view typed) requires Full { text = typed; }
  void basic_load(std::string_view program, std::string_view) requires Full { text = program; }
  std::string basic_list() const requires Full { return text; }
  std::string typing_status() const requires Full { return text; }
  void typing_stop() requires Full { text.clear(); }
  Result<std::uint8_t> peek(std::uint32_t address) const requires Full {
    if (address > 0xFFFF) {
      return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, "peek: direccion mayor que 0xFFFF"});
    }
    // Answers with the low byte of the address and does not read ram: 0x1234 gives 0x34.
    return static_cast<std::uint8_t>(address);
  }
  // The mask folds any address onto the four bytes, so 0x4001 writes ram[1] and no address can
  // leave the array.
  void poke(std::uint32_t address, std::uint8_t value) requires Full { ram[address & 3] = value; }
};

// Sends request 3 as a family's create does; definitions steer the outcome.
template <bool Full, bool Copy>
struct Family {
  static constexpr const char* id = "fake";
  static constexpr const char* name = "Maquina falsa";
  static constexpr const char* version = "9.9.9";
  static constexpr const char* machine_ids[] = {"fake-a", "fake-b"};
  static constexpr bool load_state_into_copy = Copy;
  using Machine = fake::Machine<Full>;

  // Has one answer for each way a family can respond: "boom" throws, an unlisted machine returns
  // an error, and the two listed ids return a document.
  static Result<std::string> machine_info(std::string_view machine) {
    if (machine == "boom") {
      throw std::runtime_error("machine_info rota");
    }
    if (machine != "fake-a" && machine != "fake-b") {
      return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, "maquina desconocida"});
    }
    return "{\"id\":\"" + std::string(machine) + "\"}";
  }

  static Result<std::unique_ptr<Machine>> create(std::string_view, const nlohmann::json& definition, HostLink host) {
    plena_pixel_format_request format{PLENA_PIXEL_XRGB8888};
    // The request goes out before the definition is looked at, so a refusing host gets the format
    // error whatever the definition says.
    if (!host.send(PLENA_HOST_PIXEL_FORMAT, &format)) {
      return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, "el programa no acepta el formato XRGB8888"});
    }
    if (definition.value("null_machine", false)) {
      // This is a successful result that holds an empty pointer, not an error, so a caller that
      // checks only for success would go on without a machine.
      return nullptr;
    }
    if (definition.contains("throw")) {
      (void)definition.at("throw").get<std::string>();  // a type error from the JSON library
    }
    // Any tone is refused, whatever its value; the key exists only to produce a definition error.
    if (definition.contains("tone")) {
      return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, "definicion: /tone: fuera de rango"});
    }
    return std::make_unique<Machine>(host);
  }
};

using FullFamily = Family<true, false>;
using BareFamily = Family<false, false>;
using CopyFamily = Family<true, true>;

// A host that accepts XRGB8888 and counts what it was asked.
struct Host {
  int pixel_requests = 0;
  static bool callback(void* user, std::uint32_t request, void*) {
    auto& self = *static_cast<Host*>(user);
    if (request == PLENA_HOST_PIXEL_FORMAT) {
      ++self.pixel_requests;
      return true;
    }
    return false;
  }
};

// One instance made through a table and destroyed through it.
class Made {
 public:
  explicit Made(const plena_core_api& api, const char* definition = "{}") : api_(api) {
    // The callback receives the address of the host member, so this object must stay where it is
    // while the instance lives. That is why copying is deleted below.
    const plena_create_params params{"fake-a", definition, &Host::callback, &host};
    status = api_.create(&params, &instance);
  }
  // The destructor body runs before members are destroyed, so host is still alive if the instance
  // calls back while it is being destroyed.
  ~Made() { api_.destroy(instance); }
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;

  std::string error() const { return api_.last_error(instance); }

  Host host;
  // Starts at a value other than PLENA_STATUS_OK, so a status that was never assigned cannot pass
  // for success.
  plena_status status = -1;
  plena_instance* instance = nullptr;

 private:
  // Held by reference, so the table must outlive this object, whose destructor and error() both
  // call through it.
  const plena_core_api& api_;
};

// The cast is unchecked: F must be the family whose adapter created the instance. Naming another
// family, even one with the same kind of machine, is undefined behaviour.
template <class F>
typename F::Machine& machine_of(plena_instance* instance) {
  return *static_cast<typename CoreAdapter<F>::Instance*>(instance)->machine;
}

}  // namespace plena::sdk::fake
