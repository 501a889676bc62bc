/*
 * Lists the machine's options as JSON and applies changes to them. set_option matches the id
 * together with the value's type and returns from the first branch that fits: strings and flags
 * come first, and what is left must be a non-negative integer, whose low byte edits the disk or
 * the save memory. The disk edits change the same fields the media calls report, so a test can
 * alter a medium and then watch the host save it.
 */
#include <optional>

#include <fmt/format.h>

#include "cores/test/test_messages.hpp"
#include "cores/test/test_pattern_machine.hpp"

namespace plena::cores::test {

namespace {

using nlohmann::json;

// The low byte of a JSON integer that is not negative.
std::optional<std::uint8_t> unsigned_low_byte(const json& value) {
  // Unsigned values are read as unsigned, since one above 2^63 would not fit the signed read
  // below. Higher bits are dropped: 256 gives 0 and 511 gives 255.
  if (value.is_number_unsigned()) {
    return static_cast<std::uint8_t>(value.get<std::uint64_t>() & 0xFF);
  }
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint8_t>(value.get<std::int64_t>() & 0xFF);
  }
  return std::nullopt;
}

sdk::CoreError option_error(std::string_view text) {
  return sdk::CoreError{PLENA_STATUS_OPTION_INVALID, std::string(text)};
}

}  // namespace

std::string TestPatternMachine::options() const {
  json list = json::array({json{{"id", "tone"}}, json{{"id", "fast_forward"}}});
  // The joystick is listed when there is a device table to look names up in; an empty port reads
  // as "none".
  if (input_map_.table != nullptr) {
    const JoystickDevice* device = port_device();
    list.push_back(json{{"id", "joystick1"}, {"value", device != nullptr ? std::string(device->id) : "none"}});
  }
  return list.dump();
}

sdk::Result<void> TestPatternMachine::set_option(std::string_view id, const json& value) {
  const auto invalid = [&] {
    return std::unexpected(option_error(fmt::format(fmt::runtime(msg::option_invalid), id)));
  };

  // An id with the wrong value type falls through. A tone of 5 passes the byte conversion, matches
  // no id below and ends as the general invalid option.
  if (id == "tone" && value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "a4") {
      tone_hz_ = 440;
    } else if (text == "a5") {
      tone_hz_ = 880;
    } else {
      return std::unexpected(option_error(std::string(msg::tone_invalid) + text));
    }
    return {};
  }
  if (id == "fast_forward" && value.is_boolean()) {
    // The flag is passed to the host and not kept in the machine.
    plena_fast_load_request request{static_cast<std::uint8_t>(value.get<bool>() ? 1 : 0)};
    host_.send(PLENA_HOST_FAST_LOAD, &request);
    return {};
  }
  // Both the table and a port are needed: find_device looks the name up in one, set_port_device
  // stores the device in the other.
  if (id == "joystick1" && value.is_string() && input_map_.table != nullptr && !input_map_.joysticks.empty()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "none") {
      set_port_device(nullptr);
    } else if (const JoystickDevice* device = input_map_.table->find_device(text)) {
      set_port_device(device);
    } else {
      return std::unexpected(option_error(std::string(msg::joystick_invalid) + text));
    }
    return {};
  }

  const auto byte = unsigned_low_byte(value);
  if (!byte) {
    return invalid();
  }
  if (id == "new_disk" && has_disk_) {
    // Without a name from the host the disk is still made, with an empty name.
    disk_name_ = sdk::request_medium_name(host_, PLENA_MEDIA_DISK, "dsk").value_or(std::string());
    // One byte holding the value, not a blank medium: new_disk with 7 gives a disk whose whole
    // content is 7.
    disk_.emplace(1, *byte);
    disk_modified_ = true;
    return {};
  }
  if (id == "disk_write" && disk_loaded()) {
    // A protected disk ignores writes, as a drive does.
    if (!disk_write_protected_) {
      disk_->push_back(*byte);
      disk_modified_ = true;
      disk_activity_ = 3;
    }
    return {};
  }
  if (id == "save_ram_add" && has_save_ram_) {
    // The sum wraps within the byte: 250 plus 10 leaves 4.
    save_ram_[0] = static_cast<std::uint8_t>(save_ram_[0] + *byte);
    return {};
  }
  // Needs save memory and a loaded disk; otherwise the option is refused as invalid.
  if (id == "disk_ram_add" && has_save_ram_ && disk_loaded()) {
    disk_ram_[0] = static_cast<std::uint8_t>(disk_ram_[0] + *byte);
    return {};
  }
  return invalid();
}

}  // namespace plena::cores::test
