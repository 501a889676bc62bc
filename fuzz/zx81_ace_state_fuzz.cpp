#include <cstddef>
#include <cstdint>

#include "fuzz/zx81_ace_session.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

// Outside state bytes into a 1 KB and a 16 KB ZX81 and a 3 KB and a 35 KB Ace: whatever
// the reader accepts is bounded by after_load_state, then the machine runs and saves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plena::fuzz::RomHost host;
  const std::pair<const char*, const char*> machines[] = {
      {"zx81", "0x0400"}, {"zx81", "0x4000"}, {"jupiter-ace", "0x0400"}, {"jupiter-ace", "0x8400"}};
  for (const auto& [id, ram] : machines) {
    auto session = plena::fuzz::make_session(host, id, ram);
    if (!session) continue;
    plena::sdk::StateReader reader(std::span<const std::uint8_t>(data, size));
    session->load_state(reader);
    if (!reader.finish()) continue;
    session->after_load_state();
    for (int frame = 0; frame < 3; ++frame) session->run_frame();
    (void)session->media_list();
    plena::sdk::StateWriter writer;
    session->save_state(writer);
    (void)writer.finish();
  }
  return 0;
}
