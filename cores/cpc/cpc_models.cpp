/*
 * Keeps a fixed table of the five CPC models and answers two questions from it without creating a
 * machine: whether an id is known, and what its information document says. The document is built
 * from the row that the lookup finds, so its flags alone decide which media formats are listed.
 */
#include "cores/cpc/cpc_models.hpp"

#include <nlohmann/json.hpp>

#include "media/tape_formats.hpp"
#include "sdk/machine_info.hpp"
#include "sdk/messages.hpp"

namespace plena::cores::cpc {

namespace {

// The three flags are, in order, tape, disk and cartridge; as they are positional, a swapped pair
// would still compile.
constexpr CpcModel cpc464{"cpc-464", "amstrad-cpc", true, false, false};
constexpr CpcModel cpc6128{"cpc-6128", "amstrad-cpc", true, true, false};
constexpr CpcModel cpc464_plus{"cpc-464-plus", "amstrad-cpc", true, false, true};
constexpr CpcModel cpc6128_plus{"cpc-6128-plus", "amstrad-cpc", true, true, true};
constexpr CpcModel gx4000{"gx4000", "gx4000", false, false, true};

}  // namespace

const CpcModel* find_model(std::string_view id) noexcept {
  // Every id has its own length, so one comparison decides.
  const CpcModel* candidate = nullptr;
  // "cpc-6128" has 8 characters and picks cpc6128; "cpc-9999" picks it too, and the comparison at
  // the end turns it down. A new model whose id has a length already used needs more than this
  // switch.
  switch (id.size()) {
    case 6: candidate = &gx4000; break;
    case 7: candidate = &cpc464; break;
    case 8: candidate = &cpc6128; break;
    case 12: candidate = &cpc464_plus; break;
    case 13: candidate = &cpc6128_plus; break;
    default: return nullptr;
  }
  return candidate->id == id ? candidate : nullptr;
}

sdk::Result<std::string> write_machine_info(std::string_view id) {
  const CpcModel* model = find_model(id);
  if (model == nullptr) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(sdk::msg::unknown_machine)});
  }
  using nlohmann::json;
  // Both start as objects because a default json value is null: the gx4000 has no blank media, and
  // its "blank" must still come out as {}.
  json formats = json::object();
  json blank = json::object();
  if (model->has_tape) {
    json tape = json::array();
    for (const auto& row : media::cpc_tape_formats) {
      tape.push_back(std::string(row.extension));
    }
    formats["tape"] = std::move(tape);
    // Snapshots follow the tape flag, so the gx4000 lists none. The braces make a one-element
    // array, not a plain string.
    formats["snapshot"] = {"sna"};
    blank["tape"] = {"cdt"};
  }
  if (model->has_cartridge) {
    formats["cartridge"] = {"cpr"};
  }
  if (model->has_disk) {
    formats["disk"] = {"dsk"};
    blank["disk"] = {"dsk"};
  }
  const json info = {
      {"blank", blank},
      {"channels", 2},
      {"formats", formats},
      {"id", model->id},
      {"keyboard", sdk::keyboard_keys_document(model->keyboard_layout)},
      {"pixel_formats", {"xrgb8888"}},
      {"sample_rate", 44100u},
      {"tape_blocks", model->has_tape},
  };
  return info.dump();
}

}  // namespace plena::cores::cpc
