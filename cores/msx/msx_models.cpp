/*
 * Finds a model in a fixed table by its id and describes it as JSON without creating the machine.
 * write_machine_info goes through find_model first, so an unknown id ends as an invalid-argument
 * error before any JSON is built.
 */
#include "cores/msx/msx_models.hpp"

#include <nlohmann/json.hpp>

#include "cores/msx/msx_messages.hpp"
#include "media/disk_formats.hpp"
#include "media/tape_formats.hpp"
#include "sdk/machine_info.hpp"

namespace plena::cores::msx {

namespace {

// These ids repeat model_ids from the header; one added only there would be refused by find_model.
// The last field is has_disk_drive.
constexpr std::array<MsxModel, 5> models{{
    {"msx-cf3000", "msx-jp", 0},
    {"msx-vg8020", "msx-int", 0},
    {"msx-mlg30-2", "msx-jp", 1},
    {"msx-nms8250", "msx-int", 1},
    {"msx-phc70fd2", "msx-jp", 1},
}};

template <class Rows>
nlohmann::json extensions_of(const Rows& rows) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& row : rows) {
    list.push_back(std::string(row.extension));
  }
  return list;
}

}  // namespace

// The pointer leads into the static table, so it stays valid and nobody frees it; null means an
// unknown id.
const MsxModel* find_model(std::string_view id) noexcept {
  for (const MsxModel& model : models) {
    if (model.id == id) {
      return &model;
    }
  }
  return nullptr;
}

sdk::Result<std::string> write_machine_info(std::string_view id) {
  const MsxModel* model = find_model(id);
  if (model == nullptr) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::unknown_machine)});
  }
  using nlohmann::json;
  json formats = {{"tape", extensions_of(media::msx_tape_formats)}, {"cartridge", {"rom", "mx1", "mx2"}}};
  json blank = {{"tape", "cas"}};
  // Without a drive the "disk" key is absent from both objects, not present with an empty list.
  if (model->has_disk_drive != 0) {
    formats["disk"] = extensions_of(media::msx_disk_formats);
    blank["disk"] = "dsk";
  }
  const json info = {
      {"blank", blank},
      {"channels", 1},
      {"formats", formats},
      {"id", model->id},
      {"keyboard", sdk::keyboard_keys_document(model->keyboard)},
      {"pixel_formats", {"xrgb8888"}},
      {"sample_rate", 44100u},
      {"tape_blocks", true},
  };
  return info.dump();
}

}  // namespace plena::cores::msx
