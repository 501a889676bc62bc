#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/content_file.hpp"
#include "defs/machine_definition.hpp"
#include "sdk/plena_core.h"
#include "session/core_records.hpp"
#include "session/host_context.hpp"
#include "session/session_error.hpp"

namespace plena {

inline constexpr uint32_t core_contract_version = 7;
inline constexpr uint32_t core_table_size = 296;

// One accepted built-in core; the strings are copies of what its info gave.
struct CoreRecord {
  const plena_core_api* table = nullptr;
  std::string id;
  std::string name;
  std::string version;
  std::vector<std::string> machine_ids;
};

// Checks one built-in core's entry and table and appends its record; the list is left
// unchanged on a refusal.
std::expected<void, SessionError> register_core(std::vector<CoreRecord>& cores, plena_core_entry_fn entry);

// Strict parse of a text a core returned: one JSON value, no comments; a syntax error
// gives a discarded value instead of an exception.
nlohmann::json parse_core_json(std::string_view text);

// The host's handle of one core instance. It owns nothing: the session destroys the
// instance through the table and keeps the context alive until then.
struct CoreHost {
  const CoreRecord* core = nullptr;
  plena_instance* instance = nullptr;
  HostContext* context = nullptr;

  // The core's JSON description of the machine.
  static std::expected<nlohmann::json, SessionError> machine_info(const CoreRecord& core,
                                                                  const MachineDefinition& definition);
  // Throws only the serialiser's error for a definition holding invalid UTF-8.
  static std::expected<CoreHost, SessionError> create(const CoreRecord& core, std::string_view machine_id,
                                                      const nlohmann::json& definition, HostContext* context);
  static bool host_callback(void* user_data, uint32_t request, void* payload) noexcept;

  std::expected<void, SessionError> check_core_result(plena_status status) const;
  // As check_core_result; a wrong_machine error carries the machine the core named
  // during the call.
  std::expected<void, SessionError> check_load_result(plena_status status) const;

  std::expected<void, SessionError> type_text(std::string_view text) const;
  std::expected<std::string, SessionError> basic_list() const;
  std::expected<void, SessionError> load_content(const Content& content) const;
  std::expected<std::vector<MediaUnitInfo>, SessionError> media_list() const;
  std::expected<void, SessionError> media_insert(uint32_t unit, const Content& content) const;
  std::expected<std::vector<uint8_t>, SessionError> media_save(uint32_t unit) const;
  std::expected<std::vector<MediaBlockInfo>, SessionError> media_blocks(uint32_t unit) const;
  // A view into the core's own memory, valid until the next call into the instance.
  std::expected<std::span<uint8_t>, SessionError> memory(uint32_t kind) const;
  std::expected<std::vector<InputDeviceInfo>, SessionError> input_devices() const;
  std::expected<std::vector<uint8_t>, SessionError> save_state() const;
  // The result is needs_reset.
  std::expected<bool, SessionError> set_option(const std::string& id, const nlohmann::json& value) const;
};

}  // namespace plena
