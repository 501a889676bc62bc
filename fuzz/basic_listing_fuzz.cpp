#include <cstddef>
#include <cstdint>
#include <span>

#include "cores/spectrum/basic_text.hpp"

// Any program area read from a machine's memory splits into lines and lists as text;
// nothing reads outside the image.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plena::cores::spectrum;
  const std::span<const std::uint8_t> image(data, size);
  (void)split_program_lines(image);
  (void)list_program(image, false);
  (void)list_program(image, true);
  return 0;
}
