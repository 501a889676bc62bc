/*
 * Carries out CoreHost calls through the core's function table and turns C records, buffers and
 * status codes into owned C++ values or a SessionError. Where the core decides the size of a
 * result, it is asked for the size first and for the data second, and media_save and save_state
 * then cut the buffer to what was written. The exception to the copying is memory, which returns a
 * view of what the core holds.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "session/core_host.hpp"
#include "session/host_messages.hpp"
#include "session/two_call.hpp"

namespace plena {

namespace {

constexpr std::size_t most_media_blocks = 1'000'000;

// The order must follow MediaBlockKind, because block_kind casts the index found here: "turbo" is
// at index 2 and becomes the enum's value 2.
constexpr std::array<std::string_view, 11> media_block_kind_names = {
    "data", "header", "turbo", "pure_data", "tone", "pulses", "direct", "general", "pause", "stop", "level"};

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string copy_text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

std::unexpected<SessionError> host_error(ErrorKind kind, std::string_view message) {
  return std::unexpected(SessionError{kind, std::string(message), {}});
}

// The record only borrows the name and bytes, so the content must outlive the call that uses it.
// An empty name goes to the core as null.
plena_content content_record(const Content& content) {
  return plena_content{static_cast<plena_media_kind>(content.kind),
                       content.name.empty() ? nullptr : content.name.c_str(), content.bytes.data(),
                       content.bytes.size(), nullptr};
}

MediaBlockKind block_kind(const nlohmann::json& kind) {
  if (!kind.is_string()) return MediaBlockKind::other;
  const auto& name = kind.get_ref<const std::string&>();
  const auto found = std::find(media_block_kind_names.begin(), media_block_kind_names.end(), name);
  if (found == media_block_kind_names.end()) return MediaBlockKind::other;
  return static_cast<MediaBlockKind>(found - media_block_kind_names.begin());
}

// Negative and fractional numbers count as absent.
std::optional<uint64_t> unsigned_member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<uint64_t>();
}

MediaBlockInfo block_info(const nlohmann::json& object) {
  MediaBlockInfo block;
  if (const auto kind = object.find("kind"); kind != object.end()) block.kind = block_kind(*kind);
  // A larger type is left out and the block keeps its default; the limit also means the cast loses
  // nothing.
  if (const auto header = unsigned_member(object, "header_type"); header && *header <= 3) {
    block.header_type = static_cast<uint8_t>(*header);
  }
  if (const auto name = object.find("name"); name != object.end() && name->is_string()) {
    block.name = name->get<std::string>();
  }
  // A missing size or duration becomes 0 and cannot be told from a real zero.
  block.bytes = unsigned_member(object, "bytes").value_or(0);
  block.ms = unsigned_member(object, "ms").value_or(0);
  return block;
}

}  // namespace

std::expected<void, SessionError> CoreHost::type_text(std::string_view text) const {
  // The core gets a C string, which ends at the first NUL, so the text after one would be lost
  // without notice.
  if (text.find('\0') != std::string_view::npos)
    return host_error(ErrorKind::invalid_argument, host_msg::type_text_nul);
  // A string_view need not end in a NUL; the copy does.
  const std::string terminated(text);
  return check_core_result(core->table->type_text(instance, terminated.c_str()));
}

std::expected<std::string, SessionError> CoreHost::basic_list() const {
  auto text = fetch_core_text(
      [&](char* buffer, std::size_t* length) { return core->table->basic_list(instance, buffer, length); });
  // The error here is still the core's status; check_core_result makes a SessionError of it.
  if (!text) return std::unexpected(check_core_result(text.error()).error());
  return std::move(*text);
}

std::expected<void, SessionError> CoreHost::load_content(const Content& content) const {
  // Emptied before the call, so that a machine noted by an earlier load cannot be taken for a
  // result of this one.
  context->other_machine.clear();
  const plena_content record = content_record(content);
  return check_load_result(core->table->load_content(instance, &record));
}

std::expected<std::vector<MediaUnitInfo>, SessionError> CoreHost::media_list() const {
  auto units = fetch_core_records<plena_media_unit>(
      [&](plena_media_unit* out, uint32_t* count) { return core->table->media_list(instance, out, count); });
  if (!units) return std::unexpected(check_core_result(units.error()).error());
  std::vector<MediaUnitInfo> infos;
  infos.reserve(units->size());
  for (uint32_t i = 0; i < units->size(); ++i) {
    const plena_media_unit& unit = (*units)[i];
    MediaUnitInfo info{unit.kind,  copy_text(unit.label), copy_text(unit.medium), unit.loaded, unit.modified,
                       unit.sides, unit.side_b,           unit.write_protected,   0,           0,
                       0};
    plena_media_position position{};
    // A unit whose position cannot be had stays in the list with the zeros given above; it does
    // not fail the whole call.
    if (core->table->media_position(instance, i, &position) == PLENA_STATUS_OK) {
      info.position = position.position;
      info.length = position.length;
      info.active = position.active;
    }
    infos.push_back(std::move(info));
  }
  return infos;
}

std::expected<void, SessionError> CoreHost::media_insert(uint32_t unit, const Content& content) const {
  context->other_machine.clear();
  const plena_content record = content_record(content);
  return check_load_result(core->table->media_insert(instance, unit, &record));
}

std::expected<std::vector<uint8_t>, SessionError> CoreHost::media_save(uint32_t unit) const {
  std::size_t length = 0;
  plena_status status = core->table->media_save(instance, unit, nullptr, &length);
  // The first call has no buffer, so "too small" is as good an answer as OK: the length is what
  // counts.
  if (status != PLENA_STATUS_OK && status != PLENA_STATUS_BUFFER_TOO_SMALL) {
    return std::unexpected(check_core_result(status).error());
  }
  std::vector<uint8_t> bytes(length, 0);
  // Goes in as the room in the buffer and comes back as the length written.
  std::size_t written = bytes.size();
  status = core->table->media_save(instance, unit, bytes.data(), &written);
  if (auto checked = check_core_result(status); !checked) return std::unexpected(std::move(checked.error()));
  // Tested before the resize, which would otherwise grow the vector with zeros and pass them off
  // as saved data. With room for 100, a length of 90 trims the result to 90 and 120 is an error.
  if (written > bytes.size()) return host_error(ErrorKind::internal, host_msg::media_save_too_long);
  bytes.resize(written);
  return bytes;
}

std::expected<std::vector<MediaBlockInfo>, SessionError> CoreHost::media_blocks(uint32_t unit) const {
  auto text = fetch_core_text(
      [&](char* buffer, std::size_t* length) { return core->table->media_blocks(instance, unit, buffer, length); });
  if (!text) return std::unexpected(check_core_result(text.error()).error());
  const nlohmann::json list = parse_core_json(*text);
  if (!list.is_array()) return host_error(ErrorKind::internal, host_msg::media_blocks_not_list);
  // Checked before memory is reserved for the blocks; a list of exactly 1,000,000 still passes.
  if (list.size() > most_media_blocks) return host_error(ErrorKind::internal, host_msg::media_blocks_too_many);
  std::vector<MediaBlockInfo> blocks;
  blocks.reserve(list.size());
  for (const auto& element : list) {
    // One element that is not an object fails the whole list, whereas an unusable member inside an
    // object just falls back to its default.
    if (!element.is_object()) return host_error(ErrorKind::internal, host_msg::media_blocks_not_object);
    blocks.push_back(block_info(element));
  }
  return blocks;
}

// The span points at the core's own memory, so writes through it take effect there, and it must
// not be used once that memory is gone.
std::expected<std::span<uint8_t>, SessionError> CoreHost::memory(uint32_t kind) const {
  plena_memory_view view{};
  if (auto checked = check_core_result(core->table->memory(instance, kind, &view)); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // The size is tested first, so an empty area with a null pointer is an empty span and not an
  // error.
  if (view.size == 0) return std::span<uint8_t>();
  if (view.data == nullptr) return host_error(ErrorKind::internal, host_msg::memory_without_data);
  return std::span<uint8_t>(view.data, view.size);
}

std::expected<std::vector<InputDeviceInfo>, SessionError> CoreHost::input_devices() const {
  auto devices = fetch_core_records<plena_input_device>(
      [&](plena_input_device* out, uint32_t* count) { return core->table->input_devices(instance, out, count); });
  if (!devices) return std::unexpected(check_core_result(devices.error()).error());
  std::vector<InputDeviceInfo> infos;
  infos.reserve(devices->size());
  // The texts are copied, so the result does not depend on the core's pointers.
  for (const auto& device : *devices) infos.push_back({device.kind, copy_text(device.id), copy_text(device.label)});
  return infos;
}

std::expected<std::vector<uint8_t>, SessionError> CoreHost::save_state() const {
  std::size_t size = 0;
  if (auto checked = check_core_result(core->table->state_size(instance, &size)); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // The announced size is an upper bound: if 100 bytes were announced and 80 written, the state
  // returned has 80.
  std::vector<uint8_t> bytes(size, 0);
  std::size_t written = 0;
  if (auto checked = check_core_result(core->table->save_state(instance, bytes.data(), bytes.size(), &written));
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  if (written > bytes.size()) return host_error(ErrorKind::internal, host_msg::state_too_long);
  bytes.resize(written);
  return bytes;
}

std::expected<bool, SessionError> CoreHost::set_option(const std::string& id, const nlohmann::json& value) const {
  // The value travels as JSON text, so a string keeps its quotes and true is sent as the bare
  // word.
  const std::string text = value.dump();
  uint8_t needs_reset = 0;
  if (auto checked = check_core_result(core->table->set_option(instance, id.c_str(), text.c_str(), &needs_reset));
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return needs_reset != 0;
}

}  // namespace plena
