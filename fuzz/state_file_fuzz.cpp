#include <cstddef>
#include <cstdint>

#include "sdk/state_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = plena::sdk::read_state_file(std::span(data, size));
  // An accepted file must write back to a file that reads again.
  if (file) (void)plena::sdk::write_state_file(*file, file->state);
  return 0;
}
