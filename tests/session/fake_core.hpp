#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/instance.hpp"
#include "sdk/plena_core.h"

namespace plena::test {

// A hand-written core whose answers a test scripts through its instance: every
// operation returns `status` (with `error` as its text) unless a field says otherwise.
struct FakeInstance final : plena_instance {
  plena_host_callback callback = nullptr;
  void* user_data = nullptr;
  int* destroyed = nullptr;

  plena_status status = PLENA_STATUS_OK;
  std::string error_text;
  // Sent as request 9 by load_content and media_insert before they fail.
  std::optional<std::string> other_machine;

  plena_status first_call_status = PLENA_STATUS_BUFFER_TOO_SMALL;
  std::string text;                // basic_list and media_blocks
  std::vector<uint8_t> bytes;      // media_save and save_state
  std::size_t extra_reported = 0;  // reported beyond the bytes on the second call
  std::vector<plena_media_unit> units;
  std::vector<plena_status> position_status;
  std::vector<plena_input_device> devices;
  plena_memory_view view{};
  plena_video_frame frame{};
  plena_audio_buffer audio{};
  std::vector<std::pair<uint32_t, plena_input_state>> inputs;

  std::string typed;
  std::string option_id;
  std::string option_value;
  uint8_t needs_reset = 0;

  ~FakeInstance() override {
    if (destroyed != nullptr) ++*destroyed;
  }
};

// The fake's table; `variant` picks a broken info for the registration tests.
enum class FakeInfo { ok, fails, null_name, no_machines, missing_list, null_machine_id };
plena_core_api fake_table(FakeInfo info = FakeInfo::ok);

const plena_core_api* fake_entry();
const plena_core_api* fake_entry_info_fails();
const plena_core_api* fake_entry_null_name();
const plena_core_api* fake_entry_no_machines();
const plena_core_api* fake_entry_missing_list();
const plena_core_api* fake_entry_null_machine_id();
const plena_core_api* fake_entry_null_table();
const plena_core_api* fake_entry_size_288();
const plena_core_api* fake_entry_version_6();
const plena_core_api* fake_entry_null_last_error();

// create reads its orders from the definition: "status" (what to return), "error" (the
// text), "instance_anyway" (hand out an instance even so), "null_instance" (succeed
// without one), "pixel_format" (asked with
// request 3; refused gives unsupported), and destroys count into the int whose address
// is given as "destroyed" (a number).
FakeInstance& fake(plena_instance* instance);

}  // namespace plena::test
