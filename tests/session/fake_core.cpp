/*
 * A scripted core behind the plain C function table, for testing the host without a real machine.
 * The entry functions hand out tables that are complete or wrong in one chosen way. create() reads
 * its script from the JSON definition, and most later calls answer from fields of the
 * FakeInstance, which tests set directly. Several calls record their arguments there, and some can
 * report odd lengths on purpose, so that the host's handling of them can be checked.
 */
#include "session/fake_core.hpp"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

namespace plena::test {

namespace {

// Static because the info structs carry only pointers to these lists, which must stay valid after
// info returns.
const char* const machine_ids[] = {"fake-a", "fake-b"};
const char* const ids_with_null[] = {"fake-a", nullptr};

plena_status fail(plena_instance* self, plena_status status, const std::string& text) {
  return sdk::fail(self, status, text);
}

// The common ending of most calls: OK unless the test has set a status, which then goes out with
// the test's error text.
plena_status scripted(plena_instance* self) {
  auto& f = fake(self);
  return f.status == PLENA_STATUS_OK ? PLENA_STATUS_OK : fail(self, f.status, f.error_text);
}

plena_status info_ok(plena_core_info* out) {
  *out = {"fake", "Nucleo falso", "1.2.3", 2, machine_ids};
  return PLENA_STATUS_OK;
}
plena_status info_fails(plena_core_info*) { return fail(nullptr, PLENA_STATUS_INTERNAL, "info: roto"); }
plena_status info_null_name(plena_core_info* out) {
  *out = {"fake", nullptr, "1", 0, nullptr};
  return PLENA_STATUS_OK;
}
// No list is needed when the count is 0. The next function pairs a null list with a count of 2,
// which contradicts itself.
plena_status info_no_machines(plena_core_info* out) {
  *out = {"empty", "Vacio", "1", 0, nullptr};
  return PLENA_STATUS_OK;
}
plena_status info_missing_list(plena_core_info* out) {
  *out = {"fake", "Nucleo falso", "1", 2, nullptr};
  return PLENA_STATUS_OK;
}
plena_status info_null_machine_id(plena_core_info* out) {
  *out = {"fake", "Nucleo falso", "1", 2, ids_with_null};
  return PLENA_STATUS_OK;
}

// Answers in two calls: a null buffer gets the length needed and the status the caller chose as
// first, then a second call gets the text. The length counts the ending zero, so "no es json"
// needs 11. A buffer that is too short receives nothing but the needed length, so the caller can
// try again.
plena_status answer_text(const std::string& text, plena_status first, char* buf, std::size_t* len) {
  const std::size_t need = text.size() + 1;
  if (buf == nullptr) {
    *len = need;
    return first;
  }
  if (*len < need) {
    *len = need;
    return PLENA_STATUS_BUFFER_TOO_SMALL;
  }
  std::memcpy(buf, text.c_str(), need);
  *len = need;
  return PLENA_STATUS_OK;
}

plena_status machine_info(const char* id, char* buf, std::size_t* len) {
  const std::string name = id;
  if (name == "fake-a") return answer_text(R"({"id":"fake-a","channels":2})", PLENA_STATUS_BUFFER_TOO_SMALL, buf, len);
  if (name == "fake-b") return answer_text("no es json", PLENA_STATUS_BUFFER_TOO_SMALL, buf, len);
  // There is no instance at this point, so the error is reported with a null one.
  return fail(nullptr, PLENA_STATUS_INVALID_ARGUMENT, "maquina desconocida");
}

// The callbacks come before the scripted status is looked at, so a create that fails by script has
// already announced its formats. Only a refused pixel format ends earlier, before audio and
// geometry. The definition must be valid JSON, since parse throws otherwise.
plena_status create(const plena_create_params* params, plena_instance** out) {
  *out = nullptr;
  const auto definition = nlohmann::json::parse(params->definition_json);
  auto* made = new FakeInstance;
  made->callback = params->callback;
  made->user_data = params->user_data;
  if (definition.contains("destroyed")) {
    // The integer is the address of a counter in the test, which has to live at least as long as
    // this instance.
    made->destroyed = reinterpret_cast<int*>(definition["destroyed"].get<std::uintptr_t>());
  }
  plena_pixel_format_request pixel{definition.value("pixel_format", 1u)};
  if (!params->callback(params->user_data, PLENA_HOST_PIXEL_FORMAT, &pixel)) {
    delete made;
    return fail(nullptr, PLENA_STATUS_UNSUPPORTED, "el programa no acepta el formato XRGB8888");
  }
  plena_audio_format audio{44100, 2};
  params->callback(params->user_data, PLENA_HOST_AUDIO_FORMAT, &audio);
  plena_video_geometry geometry{320, 240, 320, 240, 4.0 / 3.0};
  params->callback(params->user_data, PLENA_HOST_VIDEO_GEOMETRY, &geometry);
  const plena_status status = definition.value("status", 0);
  // Reports success while *out stays null, a broken promise the host has to notice. The error text
  // goes to the thread because no instance is left to hold it.
  if (definition.value("null_instance", false)) {
    delete made;
    sdk::set_thread_error(definition.value("error", std::string()));
    return PLENA_STATUS_OK;
  }
  if (status != PLENA_STATUS_OK || definition.value("instance_anyway", false)) {
    sdk::set_thread_error(definition.value("error", std::string()));
    // The instance is handed over together with the status, and the caller then has to destroy it.
    // Without this key it is deleted here and *out stays null.
    if (definition.value("instance_anyway", false)) {
      *out = made;
    } else {
      delete made;
    }
    return status;
  }
  *out = made;
  return PLENA_STATUS_OK;
}

// The hint goes out before the status, because the host accepts a name only during the call. It
// points into the instance's own string, so it is good only while that string is unchanged.
plena_status load(plena_instance* self) {
  auto& f = fake(self);
  if (f.other_machine) {
    plena_machine_hint hint{f.other_machine->c_str(), f.other_machine->size()};
    f.callback(f.user_data, PLENA_HOST_OTHER_MACHINE, &hint);
  }
  return scripted(self);
}

plena_status load_content(plena_instance* self, const plena_content*) { return load(self); }
plena_status media_insert(plena_instance* self, uint32_t, const plena_content*) { return load(self); }

plena_status media_list(plena_instance* self, plena_media_unit* out, uint32_t* count) {
  auto& f = fake(self);
  if (f.status != PLENA_STATUS_OK) return scripted(self);
  // Read before the count is overwritten with the real number. With 3 units and room for 2, the
  // caller gets a count of 3, BUFFER_TOO_SMALL and no units copied. An empty list is OK even
  // without a buffer.
  const uint32_t capacity = *count;
  *count = static_cast<uint32_t>(f.units.size());
  if (out == nullptr || capacity < f.units.size())
    return f.units.empty() ? PLENA_STATUS_OK : PLENA_STATUS_BUFFER_TOO_SMALL;
  std::copy(f.units.begin(), f.units.end(), out);
  return PLENA_STATUS_OK;
}

plena_status media_position(plena_instance* self, uint32_t unit, plena_media_position* out) {
  auto& f = fake(self);
  // Units past the end of position_status succeed, so a test lists statuses only as far as it
  // needs. Unit 1 then answers 11, 21 and 1.
  if (unit < f.position_status.size() && f.position_status[unit] != PLENA_STATUS_OK) {
    return fail(self, f.position_status[unit], "media_position: esa unidad no existe");
  }
  *out = {unit + 10, unit + 20, 1};
  return PLENA_STATUS_OK;
}

// The size query answers with first_call_status, so a test can choose either convention. The
// second call copies no more than the buffer holds, but reports the full size plus extra_reported:
// with 4 bytes and an extra of 2 it reports 6. A short buffer is not refused, so the reported
// length can exceed what was written.
plena_status answer_bytes(plena_instance* self, uint8_t* buf, std::size_t* len) {
  auto& f = fake(self);
  if (f.status != PLENA_STATUS_OK) return scripted(self);
  if (buf == nullptr) {
    *len = f.bytes.size();
    return f.first_call_status;
  }
  std::memcpy(buf, f.bytes.data(), std::min(*len, f.bytes.size()));
  *len = f.bytes.size() + f.extra_reported;
  return PLENA_STATUS_OK;
}

plena_status media_save(plena_instance* self, uint32_t, uint8_t* buf, std::size_t* len) {
  return answer_bytes(self, buf, len);
}

// A scripted failure wins even over the size query, leaving the length untouched.
plena_status text_op(plena_instance* self, char* buf, std::size_t* len) {
  auto& f = fake(self);
  if (f.status != PLENA_STATUS_OK) return scripted(self);
  return answer_text(f.text, f.first_call_status, buf, len);
}

plena_status media_blocks(plena_instance* self, uint32_t, char* buf, std::size_t* len) {
  return text_op(self, buf, len);
}
plena_status basic_list(plena_instance* self, char* buf, std::size_t* len) { return text_op(self, buf, len); }

plena_status type_text(plena_instance* self, const char* text) {
  // Recorded before the status is decided, so a test can see the text of a refused call too.
  fake(self).typed = text;
  return scripted(self);
}

plena_status input_devices(plena_instance* self, plena_input_device* out, uint32_t* count) {
  auto& f = fake(self);
  const uint32_t capacity = *count;
  *count = static_cast<uint32_t>(f.devices.size());
  // Unlike media_list, a null buffer gets BUFFER_TOO_SMALL even when there are no devices, and the
  // scripted status plays no part.
  if (out == nullptr || capacity < f.devices.size()) return PLENA_STATUS_BUFFER_TOO_SMALL;
  std::copy(f.devices.begin(), f.devices.end(), out);
  return PLENA_STATUS_OK;
}

plena_status set_input(plena_instance* self, uint32_t port, const plena_input_state* state) {
  // The input is stored before the port is checked, so refused ones on port 3 are recorded as
  // well.
  fake(self).inputs.emplace_back(port, *state);
  if (port == 3) return fail(self, PLENA_STATUS_INVALID_ARGUMENT, "set_input: puerto invalido");
  return PLENA_STATUS_OK;
}

plena_status state_size(plena_instance* self, std::size_t* out) {
  *out = fake(self).bytes.size();
  return PLENA_STATUS_OK;
}

plena_status save_state(plena_instance* self, uint8_t* buf, std::size_t capacity, std::size_t* written) {
  auto& f = fake(self);
  if (f.status != PLENA_STATUS_OK) return scripted(self);
  std::memcpy(buf, f.bytes.data(), std::min(capacity, f.bytes.size()));
  *written = f.bytes.size() + f.extra_reported;
  return PLENA_STATUS_OK;
}

plena_status memory(plena_instance* self, uint32_t, plena_memory_view* out) {
  *out = fake(self).view;
  return scripted(self);
}

plena_status set_option(plena_instance* self, const char* id, const char* value, uint8_t* needs_reset) {
  auto& f = fake(self);
  f.option_id = id;
  f.option_value = value;
  *needs_reset = f.needs_reset;
  return scripted(self);
}

plena_status video(plena_instance* self, plena_video_frame* out) {
  *out = fake(self).frame;
  return scripted(self);
}

plena_status audio(plena_instance* self, plena_audio_buffer* out) {
  *out = fake(self).audio;
  return scripted(self);
}

// Calls with nothing of their own to fake. The plain ones are named by their parameters, because
// one function can fill several table entries with the same signature.
plena_status any_instance(plena_instance* self) { return scripted(self); }
plena_status with_u32(plena_instance* self, uint32_t) { return scripted(self); }
plena_status with_two_u32(plena_instance* self, uint32_t, uint32_t) { return scripted(self); }
plena_status with_u64(plena_instance* self, uint64_t) { return scripted(self); }
plena_status basic_load(plena_instance* self, const char*, const char*) { return scripted(self); }
plena_status typing_status(plena_instance* self, char* buf, std::size_t* len) { return text_op(self, buf, len); }
plena_status load_state(plena_instance* self, const uint8_t*, std::size_t) { return scripted(self); }
plena_status options(plena_instance* self, char* buf, std::size_t* len) { return text_op(self, buf, len); }
plena_status trace(plena_instance* self, plena_trace_fn, void*) { return scripted(self); }
plena_status peek(plena_instance* self, uint32_t, uint8_t*) { return scripted(self); }
plena_status poke(plena_instance* self, uint32_t, uint8_t) { return scripted(self); }

}  // namespace

// The cast holds only for instances made by create() here, and the pointer must not be null.
FakeInstance& fake(plena_instance* instance) { return *static_cast<FakeInstance*>(instance); }

plena_core_api fake_table(FakeInfo info) {
  // Starts with all entries null, so a function added to the contract but not filled in below
  // stays null. Registration refuses a table with null functions.
  plena_core_api table{};
  table.contract_version = PLENA_CONTRACT_VERSION;
  table.table_size = sizeof(plena_core_api);
  switch (info) {
    case FakeInfo::ok: table.info = info_ok; break;
    case FakeInfo::fails: table.info = info_fails; break;
    case FakeInfo::null_name: table.info = info_null_name; break;
    case FakeInfo::no_machines: table.info = info_no_machines; break;
    case FakeInfo::missing_list: table.info = info_missing_list; break;
    case FakeInfo::null_machine_id: table.info = info_null_machine_id; break;
  }
  table.machine_info = machine_info;
  table.create = create;
  table.destroy = sdk::destroy_instance;
  table.reset = with_u32;
  table.load_content = load_content;
  table.media_list = media_list;
  table.media_insert = media_insert;
  table.media_eject = with_u32;
  table.media_position = media_position;
  table.media_control = with_two_u32;
  table.media_save = media_save;
  table.media_blocks = media_blocks;
  table.media_seek = with_two_u32;
  table.type_text = type_text;
  table.basic_load = basic_load;
  table.basic_list = basic_list;
  table.typing_status = typing_status;
  table.typing_stop = any_instance;
  table.run_frame = any_instance;
  table.run_ticks = with_u64;
  table.video = video;
  table.audio = audio;
  table.input_devices = input_devices;
  table.set_input = set_input;
  table.state_size = state_size;
  table.save_state = save_state;
  table.load_state = load_state;
  table.memory = memory;
  table.options = options;
  table.set_option = set_option;
  table.trace = trace;
  // The same function as options, so both answer with the instance's single text field.
  table.registers = options;
  table.peek = peek;
  table.poke = poke;
  table.last_error = sdk::last_error_text;
  return table;
}

namespace {
// Each info variant gets its own static table, built at the first call. Later calls return the
// same address, which lets a test compare it with the one kept at registration.
template <FakeInfo info>
const plena_core_api* entry_with() {
  static const plena_core_api table = fake_table(info);
  return &table;
}
// The functions are filled in as usual and only the two header numbers are replaced, so a refusal
// can come from nothing else.
plena_core_api with_size(uint32_t version, uint32_t size) {
  plena_core_api table = fake_table();
  table.contract_version = version;
  table.table_size = size;
  return table;
}
}  // namespace

const plena_core_api* fake_entry() { return entry_with<FakeInfo::ok>(); }
const plena_core_api* fake_entry_info_fails() { return entry_with<FakeInfo::fails>(); }
const plena_core_api* fake_entry_null_name() { return entry_with<FakeInfo::null_name>(); }
const plena_core_api* fake_entry_no_machines() { return entry_with<FakeInfo::no_machines>(); }
const plena_core_api* fake_entry_missing_list() { return entry_with<FakeInfo::missing_list>(); }
const plena_core_api* fake_entry_null_machine_id() { return entry_with<FakeInfo::null_machine_id>(); }
const plena_core_api* fake_entry_null_table() { return nullptr; }
const plena_core_api* fake_entry_size_288() {
  // The current version with a size that is too small, so the size alone has to give it away.
  static const plena_core_api table = with_size(7, 288);
  return &table;
}
const plena_core_api* fake_entry_version_6() {
  // Here the size is the expected one and only the version is behind.
  static const plena_core_api table = with_size(6, 296);
  return &table;
}
const plena_core_api* fake_entry_null_last_error() {
  // last_error is cleared in an otherwise complete table, to show that a single null function is
  // enough to be refused.
  static const plena_core_api table = [] {
    plena_core_api t = fake_table();
    t.last_error = nullptr;
    return t;
  }();
  return &table;
}

}  // namespace plena::test
