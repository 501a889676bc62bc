#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "cores/zx81_ace/definition_reader.hpp"

// Any JSON document through both readers: each must answer with a settings record or a
// definition error, never an exception or a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
  if (document.is_discarded()) return 0;
  (void)plena::cores::zx81_ace::read_zx81_definition(document);
  (void)plena::cores::zx81_ace::read_ace_definition(document);
  return 0;
}
