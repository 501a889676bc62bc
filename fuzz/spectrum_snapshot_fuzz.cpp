#include <cstddef>
#include <cstdint>
#include <span>

#include "media/spectrum_snapshot.hpp"

// The three Spectrum readers on the same bytes; an accepted record always has its RAM whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  for (const auto reader : {plena::media::read_sna, plena::media::read_z80, plena::media::read_szx}) {
    const auto snap = reader(file);
    if (snap && snap->ram.size() != plena::media::snapshot_banks * plena::media::snapshot_bank_size) {
      __builtin_trap();
    }
  }
  return 0;
}
