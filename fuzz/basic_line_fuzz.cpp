#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cores/spectrum/basic_text.hpp"

// Any program line a user loads tokenises, gets its number forms and is framed, or fails
// with a line error; nothing reads outside the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plena::cores::spectrum;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NumberFormFn direct = [](std::span<const std::uint8_t> literal) { return parse_number_literal(literal); };
  for (const bool basic128 : {false, true}) {
    for (const bool stop : {false, true}) {
      const auto tokens = tokenise_line(text, basic128, stop);
      if (!tokens) continue;
      (void)keyword_spacing(tokens->cells, basic128);
      const auto bytes = embed_number_forms(tokens->cells, direct);
      if (bytes) (void)frame_line(tokens->number.value_or(1), *bytes);
    }
  }
  (void)parse_number_literal(std::span<const std::uint8_t>(data, size));
  return 0;
}
