#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/zx81_ace_session.hpp"

// The bytes under each extension and kind through load_content of both models, then 50
// frames and the tape unit's operations; nothing may crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const extensions[] = {"p", "81", "p81", "tzx", "tap", "ace", "bin"};
  const std::uint8_t selector = data[0];
  const std::string name = std::string("fuzz.") + extensions[selector % 7];
  const auto kind = static_cast<plena_media_kind>((selector >> 3) % 5);
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  plena::fuzz::RomHost host;
  for (const auto& [id, ram] : {std::pair{"zx81", "0x4000"}, std::pair{"jupiter-ace", "0x4400"}}) {
    auto session = plena::fuzz::make_session(host, id, ram);
    if (!session) continue;
    const plena::sdk::ContentView content{kind, name, bytes};
    (void)session->load_content(content);
    (void)session->media_insert(0, content);
    (void)session->media_blocks(0);
    (void)session->media_seek(0, selector % 4);
    (void)session->media_control(0, PLENA_MEDIA_PLAY);
    for (int frame = 0; frame < 50; ++frame) session->run_frame();
    (void)session->media_save(0);
    (void)session->media_list();
  }
  return 0;
}
