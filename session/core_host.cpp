/*
 * Vets a core's C function table, creates instances through it and turns its status codes into
 * SessionError values. register_core has to accept a table first: the later functions call its
 * slots without testing them for null. CoreHost::create then ties together a record, a new
 * instance and the host context, and the check functions read that handle to explain a failed
 * call. Error texts are copied out of the core as soon as a failure is seen.
 */
#include "session/core_host.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "archive/path_text.hpp"
#include "sdk/error_kind.hpp"
#include "session/host_messages.hpp"
#include "session/two_call.hpp"

namespace plena {

namespace {

// Building a std::string from a null pointer is undefined, so a missing text becomes an empty one.
std::string copy_text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

SessionError status_error(plena_status status, const char* message) {
  return SessionError{sdk::error_kind_of_status(status), copy_text(message), {}};
}

SessionError own_error(ErrorKind kind, std::string message) { return SessionError{kind, std::move(message), {}}; }

// Reads every listed slot, so the table's size must have been checked first; a shorter table would
// be read past its end.
bool table_complete(const plena_core_api& table) {
  const void* const slots[] = {
      reinterpret_cast<const void*>(table.info),          reinterpret_cast<const void*>(table.machine_info),
      reinterpret_cast<const void*>(table.create),        reinterpret_cast<const void*>(table.destroy),
      reinterpret_cast<const void*>(table.reset),         reinterpret_cast<const void*>(table.load_content),
      reinterpret_cast<const void*>(table.media_list),    reinterpret_cast<const void*>(table.media_insert),
      reinterpret_cast<const void*>(table.media_eject),   reinterpret_cast<const void*>(table.media_position),
      reinterpret_cast<const void*>(table.media_control), reinterpret_cast<const void*>(table.media_save),
      reinterpret_cast<const void*>(table.media_blocks),  reinterpret_cast<const void*>(table.media_seek),
      reinterpret_cast<const void*>(table.type_text),     reinterpret_cast<const void*>(table.basic_load),
      reinterpret_cast<const void*>(table.basic_list),    reinterpret_cast<const void*>(table.typing_status),
      reinterpret_cast<const void*>(table.typing_stop),   reinterpret_cast<const void*>(table.run_frame),
      reinterpret_cast<const void*>(table.run_ticks),     reinterpret_cast<const void*>(table.video),
      reinterpret_cast<const void*>(table.audio),         reinterpret_cast<const void*>(table.input_devices),
      reinterpret_cast<const void*>(table.set_input),     reinterpret_cast<const void*>(table.state_size),
      reinterpret_cast<const void*>(table.save_state),    reinterpret_cast<const void*>(table.load_state),
      reinterpret_cast<const void*>(table.memory),        reinterpret_cast<const void*>(table.options),
      reinterpret_cast<const void*>(table.set_option),    reinterpret_cast<const void*>(table.trace),
      reinterpret_cast<const void*>(table.registers),     reinterpret_cast<const void*>(table.peek),
      reinterpret_cast<const void*>(table.poke),          reinterpret_cast<const void*>(table.last_error),
  };
  // Counts the list above, not the struct: a slot added to plena_core_api must be added to both.
  // With 8-byte pointers, 36 slots take 288 of the 296 bytes in core_table_size.
  static_assert(std::size(slots) == 36);
  return std::none_of(std::begin(slots), std::end(slots), [](const void* slot) { return slot == nullptr; });
}

}  // namespace

std::expected<void, SessionError> register_core(std::vector<CoreRecord>& cores, plena_core_entry_fn entry) {
  if (entry == nullptr)
    return std::unexpected(own_error(ErrorKind::invalid_argument, std::string(host_msg::null_entry)));
  const plena_core_api* table = entry();
  if (table == nullptr) {
    return std::unexpected(own_error(ErrorKind::invalid_argument, std::string(host_msg::entry_returned_null)));
  }
  // Both numbers must match exactly, so a newer or larger table is refused just like an older one.
  if (table->contract_version != core_contract_version || table->table_size != core_table_size) {
    return std::unexpected(
        own_error(ErrorKind::version_mismatch, fmt::format(host_msg::version_mismatch, table->contract_version,
                                                           table->table_size, core_contract_version, core_table_size)));
  }
  if (!table_complete(*table))
    return std::unexpected(own_error(ErrorKind::invalid_argument, std::string(host_msg::null_slots)));

  plena_core_info info{};
  // No instance exists yet, so last_error is asked with null.
  if (const plena_status status = table->info(&info); status != PLENA_STATUS_OK) {
    return std::unexpected(status_error(status, table->last_error(nullptr)));
  }
  // A null machine_ids is accepted when the count is 0, because the copy loop below then never
  // reads it.
  if (info.id == nullptr || info.name == nullptr || info.version == nullptr ||
      (info.machine_count != 0 && info.machine_ids == nullptr)) {
    return std::unexpected(own_error(ErrorKind::invalid_argument, std::string(host_msg::info_incomplete)));
  }
  // The strings are copied but the table pointer is kept, so the table must outlive the record.
  CoreRecord record{table, info.id, info.name, info.version, {}};
  record.machine_ids.reserve(info.machine_count);
  for (uint32_t i = 0; i < info.machine_count; ++i) {
    if (info.machine_ids[i] == nullptr) {
      return std::unexpected(own_error(ErrorKind::invalid_argument, std::string(host_msg::null_machine_id)));
    }
    record.machine_ids.emplace_back(info.machine_ids[i]);
  }
  // Only the id has to be unique; of two cores with the same id, the one registered first stays.
  if (std::any_of(cores.begin(), cores.end(), [&](const CoreRecord& known) { return known.id == record.id; })) {
    return std::unexpected(own_error(ErrorKind::invalid_argument, std::string(host_msg::repeated_core) + record.id));
  }
  // Growing the vector can move its records, and a CoreHost keeps a pointer to its record, so
  // register cores before creating hosts from this list.
  cores.push_back(std::move(record));
  return {};
}

// Callers must test the result before using it: a discarded value answers false to is_array and
// true to is_discarded.
nlohmann::json parse_core_json(std::string_view text) {
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                               /*ignore_comments=*/false);
}

std::expected<nlohmann::json, SessionError> CoreHost::machine_info(const CoreRecord& core,
                                                                   const MachineDefinition& definition) {
  auto text = fetch_core_text([&](char* buffer, std::size_t* length) {
    return core.table->machine_info(definition.id.c_str(), buffer, length);
  });
  if (!text) return std::unexpected(status_error(text.error(), core.table->last_error(nullptr)));
  nlohmann::json parsed = parse_core_json(*text);
  if (parsed.is_discarded())
    return std::unexpected(own_error(ErrorKind::internal, std::string(host_msg::machine_info_not_json)));
  return parsed;
}

std::expected<CoreHost, SessionError> CoreHost::create(const CoreRecord& core, std::string_view machine_id,
                                                       const nlohmann::json& definition, HostContext* context) {
  // Compares with the ids copied at registration, so an id the core did not list never reaches its
  // create.
  if (std::find(core.machine_ids.begin(), core.machine_ids.end(), machine_id) == core.machine_ids.end()) {
    return std::unexpected(
        own_error(ErrorKind::invalid_argument, fmt::format(host_msg::machine_not_in_core, core.id, machine_id)));
  }
  // A string_view need not end in a null character, so c_str needs this copy. It and the JSON text
  // live only until this function returns, and so do the pointers in params.
  const std::string id(machine_id);
  // Strict dumping can throw; at this point no instance exists that would have to be destroyed.
  const std::string json = definition.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  const plena_create_params params{id.c_str(), json.c_str(), &CoreHost::host_callback, context};
  plena_instance* instance = nullptr;
  const plena_status status = core.table->create(&params, &instance);
  // An OK status with a null instance is not a success. The handle stores the address of core, so
  // the record must outlive it.
  if (status == PLENA_STATUS_OK && instance != nullptr) return CoreHost{&core, instance, context};

  // OK has no error kind to map, so a core that reports it without giving an instance yields
  // internal.
  SessionError error{status == PLENA_STATUS_OK ? ErrorKind::internal : sdk::error_kind_of_status(status),
                     copy_text(core.table->last_error(nullptr)),
                     {}};
  // The caller gets no handle on this path, so an instance handed out despite a failure is
  // destroyed here, after its error text was copied.
  if (instance != nullptr) core.table->destroy(instance);
  return std::unexpected(std::move(error));
}

// The message is read when the check runs, not when the status arose, so check before making
// another call on the instance.
std::expected<void, SessionError> CoreHost::check_core_result(plena_status status) const {
  if (status == PLENA_STATUS_OK) return {};
  return std::unexpected(status_error(status, core->table->last_error(instance)));
}

std::expected<void, SessionError> CoreHost::check_load_result(plena_status status) const {
  // The name is taken out on every check, successful or not. If one load leaves a name behind and
  // succeeds, a later wrong_machine error cannot pick it up.
  std::string named = std::exchange(context->other_machine, std::string());
  auto result = check_core_result(status);
  if (!result && result.error().kind == ErrorKind::wrong_machine) result.error().detail = std::move(named);
  return result;
}

// CoreHost::create passes the context's address to the core, so the returned context must stay in
// place once an instance uses it.
HostContext make_host_context(Logger logger, std::filesystem::path bios, std::filesystem::path saves,
                              std::filesystem::path states, std::vector<uint32_t> pixel_formats) {
  HostContext context;
  context.logger = std::move(logger);
  // The order fixes the indexes for both folder arrays: 0 is bios, 1 saves and 2 states. The loop
  // reads these paths, so they must be set first.
  context.folders_wide = {std::move(bios), std::move(saves), std::move(states)};
  for (std::size_t i = 0; i < context.folders_wide.size(); ++i) {
    // A folder named in another code page is handed over as its bytes, which open it.
    context.folders_utf8[i] = archive::utf8_of(context.folders_wide[i]);
  }
  context.pixel_formats = std::move(pixel_formats);
  return context;
}

}  // namespace plena
