#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/wd17xx.hpp"
#include "media/trdos.hpp"

namespace {

const plena::media::DiskImage& blank_trdos_disk() {
  static const plena::media::DiskImage image = *plena::media::read_trd(plena::media::new_trdos_disk(), {});
  return image;
}

}  // namespace

namespace {

// The input is cut into the payloads of the three blocks, so the fuzzer works on field values
// rather than block headers.
std::vector<std::uint8_t> state_from(const std::uint8_t* data, std::size_t size) {
  plena::sdk::StateWriter out;
  std::size_t at = 0;
  const auto block = [&](const char* name, std::uint16_t version, std::size_t length) {
    std::vector<std::uint8_t> payload(length, 0);
    const std::size_t take = at < size ? std::min(length, size - at) : 0;
    std::copy_n(data + at, take, payload.begin());
    at += length;
    out.begin_block(name, version);
    out.put_bytes(payload);
    out.end_block();
  };
  block("floppy-drive", 2, 54);
  block("floppy-drive", 2, 54);
  block("wd17xx", 1, 133);
  return *out.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plena::devices;
  constexpr std::uint64_t clock = 3500000;
  FloppyDrive a(2, 80, clock);
  FloppyDrive b(2, 80, clock);
  Wd17xx fdc(3, clock, true);
  fdc.attach(0, &a);
  fdc.attach(1, &b);
  a.insert_disk(plena::media::DiskImage(blank_trdos_disk()));
  const auto state = state_from(data, size);
  plena::sdk::StateReader in(state);
  a.load_state(in);
  b.load_state(in);
  fdc.load_state(in);
  a.sanitize();
  b.sanitize();
  fdc.sanitize();
  // A fixed script: whatever the state was doing, then a restore, a read and a read address.
  std::uint64_t t = fdc.now;
  const auto settle = [&] {
    for (int i = 0; i < 600; ++i) {
      t += clock / 200;
      fdc.run_to(t);
      if (fdc.datarq) (void)fdc.read_data(t);
    }
  };
  settle();
  for (std::uint8_t command : {std::uint8_t{0x08}, std::uint8_t{0x88}, std::uint8_t{0xC0}, std::uint8_t{0xD4}}) {
    fdc.write_command(command, t);
    settle();
    (void)fdc.read_status(t);
  }
  return 0;
}
