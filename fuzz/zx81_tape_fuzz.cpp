#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/zx81_tape.hpp"

// The first byte splits the input into a content name and the file, so names are fuzzed too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)plena::media::read_p81(bytes, "fuzz.p81");
  if (size == 0) return 0;
  const std::size_t name_length = std::min<std::size_t>(data[0], size - 1);
  const std::string_view name(reinterpret_cast<const char*>(data + 1), name_length);
  (void)plena::media::read_zx81_program(bytes.subspan(1 + name_length), name);
  (void)plena::media::zx81_text_to_ascii(bytes);
  return 0;
}
