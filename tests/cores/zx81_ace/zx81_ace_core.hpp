#pragma once
// The zx81-ace core behind its operation table, with the shared recording host.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_family.hpp"
#include "sdk/plena_core.h"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"
#include "support/testdata.hpp"

namespace plena::cores::zx81_ace::test {

using plena::test::RecordingHost;
using plena::test::shipped_definition;

class Zx81AceCore : public plena::test::CoreInstance {
 public:
  Zx81AceCore(const char* id, RecordingHost& host, const nlohmann::json& definition)
      : CoreInstance(*plena_core_entry_zx81_ace(), id, host, definition) {}
  Zx81AceCore(const char* id, RecordingHost& host) : Zx81AceCore(id, host, shipped_definition(id)) {}

  plena_status load(std::string_view name, const std::vector<std::uint8_t>& bytes,
                    plena_media_kind kind = PLENA_MEDIA_NONE) {
    const std::string terminated(name);
    const plena_content content{kind, terminated.c_str(), bytes.data(), bytes.size(), nullptr};
    return api().load_content(get(), &content);
  }
  plena_status insert(std::string_view name, const std::vector<std::uint8_t>& bytes, std::uint32_t unit = 0) {
    const std::string terminated(name);
    const plena_content content{PLENA_MEDIA_TAPE, terminated.c_str(), bytes.empty() ? nullptr : bytes.data(),
                                bytes.size(), nullptr};
    return api().media_insert(get(), unit, &content);
  }
  std::uint8_t peek(std::uint16_t address) const {
    std::uint8_t value = 0;
    api().peek(get(), address, &value);
    return value;
  }
  plena_status type(const char* text) { return api().type_text(get(), text); }
  // Frames until the type_text job is over, at most `limit`.
  void run_until_typed(int limit = 2000) {
    for (int i = 0; i < limit && text(api().typing_status).find("running") != std::string::npos; ++i) {
      api().run_frame(get());
    }
  }
};

// An 8 KB ROM that disables interrupts and loops.
inline std::vector<std::uint8_t> looping_rom(std::size_t size = 0x2000) {
  std::vector<std::uint8_t> rom(size, 0xFF);
  rom[0] = 0xF3;  // DI
  rom[1] = 0x18;  // JR -2
  rom[2] = 0xFE;
  return rom;
}

inline void add_looping_roms(RecordingHost& host) {
  host.roms["zx81.rom"] = looping_rom();
  host.roms["rom-a.z1"] = looping_rom(0x1000);
  host.roms["rom-b.z2"] = std::vector<std::uint8_t>(0x1000, 0xFF);
}

// The real ROMs of the test data folder; false when one is absent.
inline bool add_real_roms(RecordingHost& host, std::string_view id) {
  const std::vector<std::string> names =
      id == "zx81" ? std::vector<std::string>{"zx81b.rom"} : std::vector<std::string>{"rom-a.z1", "rom-b.z2"};
  for (const std::string& name : names) {
    const auto file = plena::test::testdata_file("roms/" + name);
    if (!file || !host.add_rom_file(*file)) return false;
  }
  return true;
}

// An Ace .tap: a dictionary header named `name` (padded to 10) and a 4-byte body.
inline std::vector<std::uint8_t> ace_tap(std::string name) {
  name.resize(10, ' ');
  std::vector<std::uint8_t> file(28 + 7, 0);
  file[0] = 26;
  std::copy(name.begin(), name.end(), file.begin() + 3);
  constexpr std::array<std::uint8_t, 7> body = {5, 0, 1, 2, 3, 4, 4};
  std::ranges::copy(body, file.begin() + 28);
  return file;
}

// The bytes a .p file holds: the system variables from 0x4009 up to E_LINE - 1, as SAVE
// writes them. SAVE runs in FAST mode, so CDFLAG's bit 7 (running in SLOW mode) is clear
// in the file; with it set, the loader's return to SLOW mode would see nothing to change
// and leave the display off.
inline std::vector<std::uint8_t> zx81_program_file(const Zx81AceCore& core) {
  const std::uint16_t e_line = static_cast<std::uint16_t>(core.peek(0x4014) | core.peek(0x4015) << 8);
  std::vector<std::uint8_t> file;
  for (std::uint32_t a = 0x4009; a < e_line; ++a) file.push_back(core.peek(static_cast<std::uint16_t>(a)));
  if (file.size() > 0x403B - 0x4009) file[0x403B - 0x4009] &= 0x7F;
  return file;
}

// A session of the model built as create builds it, for tests that look inside.
template <class SessionType>
std::unique_ptr<Session> make_session(RecordingHost& host, const char* id, SessionType*& session) {
  auto made = Zx81AceFamily::create(id, shipped_definition(id), sdk::HostLink{&RecordingHost::callback, &host});
  if (!made) return nullptr;
  session = dynamic_cast<SessionType*>(made->get());
  return std::move(*made);
}

}  // namespace plena::cores::zx81_ace::test
