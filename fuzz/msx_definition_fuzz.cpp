#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "cores/msx/definition_reader.hpp"

// Any document either gives a machine configuration or a definition error of status 6
// whose text names its place.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
  if (document.is_discarded()) return 0;
  const auto read = plena::cores::msx::read_definition(document);
  if (!read &&
      (read.error().code != PLENA_STATUS_INVALID_ARGUMENT || !read.error().message.starts_with("definicion: ")))
    std::abort();
  return 0;
}
