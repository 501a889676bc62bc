#include <cstddef>
#include <cstdint>

#include "fuzz/zx81_ace_session.hpp"

// The first byte picks the extension, the kind and the tape position, the second the model;
// the rest goes through load_content and the tape unit, then ten frames with the tape
// playing and the unit's operations: nothing may crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static plena::fuzz::RomHost host;
  const plena::fuzz::Zx81AceChoice choice = plena::fuzz::zx81_ace_choice(data[0], data[1]);
  auto session = plena::fuzz::make_session(host, choice.id, choice.ram);
  if (!session) return 0;
  const plena::sdk::ContentView content{choice.kind, choice.name, std::span<const std::uint8_t>(data + 2, size - 2)};
  (void)session->load_content(content);
  (void)session->media_insert(0, content);
  (void)session->media_blocks(0);
  (void)session->media_seek(0, data[0] % 4);
  (void)session->media_control(0, PLENA_MEDIA_PLAY);
  for (int frame = 0; frame < 10; ++frame) session->run_frame();
  (void)session->media_save(0);
  (void)session->media_list();
  return 0;
}
