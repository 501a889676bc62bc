#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz/zx81_ace_session.hpp"

// The first byte picks the extension, the kind and the tape position, the second the model;
// the rest goes through load_content and the tape unit, then three frames with the tape
// playing and the unit's operations: nothing may crash. The trap ROMs call the tape
// routines on every turn of their loop, so three frames meet the traps many times. Each
// model's session (with the RAM the choice gives it) is built once and given back its first
// state after each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static plena::fuzz::RomHost host;
  static std::array<plena::fuzz::KeptSession, 2> sessions = [] {
    std::array<plena::fuzz::KeptSession, 2> made;
    for (std::uint8_t model = 0; model < made.size(); ++model) {
      const plena::fuzz::Zx81AceChoice choice = plena::fuzz::zx81_ace_choice(0, model);
      made[model].keep(plena::fuzz::make_session(host, choice.id, choice.ram));
    }
    return made;
  }();
  const plena::fuzz::Zx81AceChoice choice = plena::fuzz::zx81_ace_choice(data[0], data[1]);
  plena::fuzz::KeptSession& kept = sessions[data[1] & 1];
  auto& session = kept.session;
  const plena::sdk::ContentView content{choice.kind, choice.name, std::span<const std::uint8_t>(data + 2, size - 2)};
  (void)session->load_content(content);
  (void)session->media_insert(0, content);
  (void)session->media_blocks(0);
  (void)session->media_seek(0, data[0] % 4);
  (void)session->media_control(0, PLENA_MEDIA_PLAY);
  for (int frame = 0; frame < 3; ++frame) session->run_frame();
  (void)session->media_save(0);
  (void)session->media_list();
  kept.restore();
  return 0;
}
