/*
 * Feeds arbitrary bytes to the snapshot reader and traps if accepted registers hold an im above 2.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "media/ace_snapshot.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto snap = plena::media::read_ace_snapshot(std::span(data, size));
  if (snap && snap->registers && snap->registers->im > 2) {
    __builtin_trap();
  }
  return 0;
}
