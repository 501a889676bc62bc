/*
 * Describes a Spectrum model to the host as JSON and borrows its ROM images from that host. Both
 * jobs report failure through the returned Result: an id not in model_ids, a ROM no alternative
 * name finds, or an image of the wrong length.
 */
#include "cores/spectrum/spectrum_models.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_messages.hpp"
#include "sdk/machine_info.hpp"
#include "sdk/messages.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::spectrum {

sdk::Result<std::string> write_machine_info(std::string_view id) {
  bool known = false;
  for (const char* model : model_ids) {
    // The id is a string_view, so this compares characters and not pointers; case matters.
    known = known || id == model;
  }
  if (!known) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(sdk::msg::unknown_machine)});
  }
  using nlohmann::json;
  const json keys = sdk::keyboard_keys_document("zx-spectrum");
  // The format lists follow the shared tape, disk and snapshot tables in their order.
  const json info = {
      {"blank", {{"disk", {"dsk", "trd"}}, {"tape", {"tap", "tzx", "cdt"}}}},
      {"channels", 1},
      {"formats",
       {{"cartridge", {"rom"}},
        {"disk", {"dsk", "trd", "scl"}},
        {"snapshot", {"sna", "z80", "szx"}},
        {"tape", {"tap", "tzx", "cdt", "p", "81", "p81"}}}},
      {"id", id},
      {"keyboard", keys},
      {"pixel_formats", {"xrgb8888"}},
      {"sample_rate", 44100u},
      {"tape_blocks", true},
  };
  return info.dump();
}

sdk::CoreError missing_rom_error(std::span<const std::string> names) { return sdk::bios_missing_error(names); }

sdk::Result<RomSpan> fetch_rom_sized(const sdk::HostLink& host, std::span<const std::string> names,
                                     std::size_t expected_size) {
  const auto image = sdk::fetch_rom_image(host, names);
  if (!image) {
    return std::unexpected(missing_rom_error(names));
  }
  // The length has to match exactly: with 0x4000 expected, 0x4001 bytes are refused just like
  // 0x3FFF.
  if (image->bytes.size() != expected_size) {
    return std::unexpected(sdk::rom_size_error(image->name, image->bytes.size(), expected_size));
  }
  // Hands on a pointer and a size without copying, so the bytes must be used while the host still
  // lends them.
  return RomSpan{image->bytes.data(), image->bytes.size()};
}

}  // namespace plena::cores::spectrum
