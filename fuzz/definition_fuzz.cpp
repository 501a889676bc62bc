/*
 * Parses arbitrary bytes as JSON without exceptions and gives each document that parses to the
 * machine definition parser.
 */
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "defs/definition_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto document = nlohmann::json::parse(data, data + size, nullptr, false);
  if (document.is_discarded()) return 0;
  (void)plena::parse_machine_definition("fuzz.json", std::move(document));
  return 0;
}
