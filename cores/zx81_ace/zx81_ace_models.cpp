/*
 * Writes the JSON document that tells the host what a model can do. write_machine_info matches the
 * id against the two models and returns an error for any other; model_info then fills the document
 * from the model's constants and its table of tape formats, where a row without a writer can be
 * loaded but not made blank.
 */
#include "cores/zx81_ace/zx81_ace_models.hpp"

#include "sdk/machine_info.hpp"
#include "sdk/messages.hpp"

namespace plena::cores::zx81_ace {

namespace {

template <class Model>
std::string model_info(std::string_view id) {
  using nlohmann::json;
  json formats = {{"tape", json::array()}};
  json blank = {{"tape", json::array()}};
  for (const media::TapeFormat& row : Model::tape_formats()) {
    formats["tape"].push_back(row.extension);
    // Each records on any tape it can write: the ZX81 its .p81 programs.
    if (row.writer != nullptr) {
      blank["tape"].push_back(row.extension);
    }
  }
  if (Model::ace) {
    formats["snapshot"] = {"ace"};
  }
  const json info = {
      {"blank", blank},
      {"channels", 1},
      {"formats", formats},
      {"id", id},
      {"keyboard", sdk::keyboard_keys_document(Model::layout_id)},
      {"pixel_formats", {"xrgb8888"}},
      {"sample_rate", 44100u},
      {"tape_blocks", true},
  };
  // An indent of -1 keeps it on one line; strict makes invalid UTF-8 throw instead of being
  // replaced.
  return info.dump(-1, ' ', false, json::error_handler_t::strict);
}

}  // namespace

sdk::Result<std::string> write_machine_info(std::string_view machine_id) {
  if (machine_id == Zx81Model::id) {
    return model_info<Zx81Model>(machine_id);
  }
  if (machine_id == AceModel::id) {
    return model_info<AceModel>(machine_id);
  }
  return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(sdk::msg::unknown_machine)});
}

}  // namespace plena::cores::zx81_ace
