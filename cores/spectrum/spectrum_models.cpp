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
  if (image->bytes.size() != expected_size) {
    return std::unexpected(sdk::rom_size_error(image->name, image->bytes.size(), expected_size));
  }
  return RomSpan{image->bytes.data(), image->bytes.size()};
}

namespace {

struct SnapshotModel {
  std::string_view machine;
  std::string_view name;
  bool class_128k;
};

constexpr std::array<SnapshotModel, 8> snapshot_models{{
    {"zx-spectrum-16k", "ZX Spectrum 16K", false},
    {"zx-spectrum-48k", "ZX Spectrum 48K", false},
    {"zx-spectrum-128k", "ZX Spectrum 128K", true},
    {"zx-spectrum-plus2", "ZX Spectrum +2", true},
    {"zx-spectrum-plus2a", "ZX Spectrum +2A", true},
    {"zx-spectrum-plus3", "ZX Spectrum +3", true},
    {"pentagon-128k", "Pentagon 128K", true},
    {"scorpion-zs256", "Scorpion ZS-256", true},
}};
constexpr SnapshotModel unknown_model{"zx-spectrum-48k", "ZX Spectrum", false};

const SnapshotModel& snapshot_model(std::uint8_t model) noexcept {
  return model < snapshot_models.size() ? snapshot_models[model] : unknown_model;
}

}  // namespace

std::string_view snapshot_model_machine(std::uint8_t model) noexcept { return snapshot_model(model).machine; }
std::string_view snapshot_model_name(std::uint8_t model) noexcept { return snapshot_model(model).name; }
bool snapshot_model_is_128k(std::uint8_t model) noexcept { return snapshot_model(model).class_128k; }

}  // namespace plena::cores::spectrum
