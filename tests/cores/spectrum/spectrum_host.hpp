#pragma once
// A host for the Spectrum core: answers ROM requests from a table, records every request
// and drives the core through its operation table.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/spectrum/definition_fixture.hpp"
#include "sdk/plena_core.h"

namespace plena::cores::spectrum::test {

struct SpectrumHost {
  bool accept_pixel_format = true;
  std::map<std::string, std::vector<std::uint8_t>> roms;
  std::vector<std::uint32_t> requests;
  std::vector<std::string> rom_names;
  std::vector<std::uint8_t> fast_load;
  std::optional<plena_video_geometry> geometry;
  std::optional<plena_audio_format> audio;

  static bool callback(void* user, std::uint32_t request, void* payload) {
    auto& self = *static_cast<SpectrumHost*>(user);
    self.requests.push_back(request);
    switch (request) {
      case PLENA_HOST_PIXEL_FORMAT: return self.accept_pixel_format;
      case PLENA_HOST_AUDIO_FORMAT: self.audio = *static_cast<plena_audio_format*>(payload); return true;
      case PLENA_HOST_VIDEO_GEOMETRY: self.geometry = *static_cast<plena_video_geometry*>(payload); return true;
      case PLENA_HOST_FAST_LOAD:
        self.fast_load.push_back(static_cast<plena_fast_load_request*>(payload)->active);
        return true;
      case PLENA_HOST_ROM: {
        auto& ask = *static_cast<plena_rom_request*>(payload);
        self.rom_names.emplace_back(ask.name);
        const auto found = self.roms.find(ask.name);
        if (found == self.roms.end()) return false;
        ask.data = found->second.data();
        ask.size = found->second.size();
        return true;
      }
      default: return false;
    }
  }

  // Reads a ROM of the test data folder into the table; false when it is absent.
  bool add_rom_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    roms[path.filename().string()] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    return true;
  }
};

// One instance of the Spectrum core, destroyed at the end of the scope.
class SpectrumCore {
 public:
  SpectrumCore(const char* id, SpectrumHost& host, const nlohmann::json& definition)
      : api_(*plena_core_entry_spectrum()) {
    const std::string text = definition.dump();
    const plena_create_params params{id, text.c_str(), &SpectrumHost::callback, &host};
    status_ = api_.create(&params, &instance_);
  }
  SpectrumCore(const char* id, SpectrumHost& host) : SpectrumCore(id, host, shipped_definition(id)) {}
  ~SpectrumCore() { api_.destroy(instance_); }
  SpectrumCore(const SpectrumCore&) = delete;
  SpectrumCore& operator=(const SpectrumCore&) = delete;

  plena_status status() const { return status_; }
  plena_instance* get() const { return instance_; }
  const plena_core_api& api() const { return api_; }
  std::string error() const { return api_.last_error(instance_); }

  std::string text(plena_status (*op)(plena_instance*, char*, std::size_t*)) const {
    std::size_t length = 0;
    op(instance_, nullptr, &length);
    std::string out(length, '\0');
    if (op(instance_, out.data(), &length) != PLENA_STATUS_OK) return {};
    out.resize(length - 1);
    return out;
  }
  nlohmann::json registers() const { return nlohmann::json::parse(text(api_.registers)); }
  void run_frames(int count) {
    for (int i = 0; i < count; ++i) api_.run_frame(instance_);
  }

 private:
  const plena_core_api& api_;
  plena_instance* instance_ = nullptr;
  plena_status status_ = PLENA_STATUS_INTERNAL;
};

// A 16 KB ROM that disables interrupts and loops: enough to run frames without a real ROM.
inline std::vector<std::uint8_t> looping_rom() {
  std::vector<std::uint8_t> rom(0x4000, 0xFF);
  rom[0] = 0xF3;  // DI
  rom[1] = 0x18;  // JR -2
  rom[2] = 0xFE;
  return rom;
}

}  // namespace plena::cores::spectrum::test
