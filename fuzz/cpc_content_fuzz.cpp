#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/content_media.hpp"
#include "fuzz/cpc_instances.hpp"

// The input's first byte picks the model, the second the file name (every kind of file the
// CPC takes), the third load_content or a unit's media_insert and the kind; the rest is the
// file. Then three frames and every unit's block list and save.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  plena_instance* instance = plena::fuzz::make_cpc(plena::fuzz::cpc_models[data[0] % std::size(plena::fuzz::cpc_models)]);
  if (instance == nullptr) return 0;
  const char* name = plena::fuzz::cpc_content_names[data[1] % std::size(plena::fuzz::cpc_content_names)];
  plena::fuzz::run_content(*plena_core_entry_cpc(), instance, name, data[2], {data + 3, size - 3}, 3);
  return 0;
}
