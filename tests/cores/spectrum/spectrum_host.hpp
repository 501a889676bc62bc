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
#include "cores/spectrum/spectrum_family.hpp"
#include "sdk/core_adapter.hpp"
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
  std::vector<std::string> other_machines;  // request 9
  std::vector<std::string> warnings;        // request 1 at level 2
  std::map<std::string, std::vector<std::uint8_t>> linked_files;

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
      case PLENA_HOST_OTHER_MACHINE: {
        const auto& hint = *static_cast<plena_machine_hint*>(payload);
        self.other_machines.emplace_back(hint.machine_id, hint.length);
        return true;
      }
      case PLENA_HOST_LOG: {
        const auto& log = *static_cast<plena_log_request*>(payload);
        if (log.level == PLENA_LOG_WARN) self.warnings.emplace_back(log.text, log.text_length);
        return true;
      }
      case PLENA_HOST_LINKED_FILE: {
        auto& ask = *static_cast<plena_linked_file_request*>(payload);
        const auto found = self.linked_files.find(ask.name);
        if (found == self.linked_files.end()) return false;
        ask.data = found->second.data();
        ask.size = found->second.size();
        return true;
      }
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
  // The core's own object behind the table, for what the operations do not show.
  SpectrumCoreMachine& machine() const {
    return *static_cast<sdk::CoreAdapter<SpectrumFamily>::Instance*>(instance_)->machine;
  }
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
  // load_content (unit absent) or media_insert of bytes under a name.
  plena_status load(const std::string& name, const std::vector<std::uint8_t>& bytes, plena_media_kind kind = PLENA_MEDIA_NONE,
                    std::optional<std::uint32_t> unit = std::nullopt) {
    const plena_content content{kind, name.c_str(), bytes.data(), bytes.size(), nullptr};
    return unit ? api_.media_insert(instance_, *unit, &content) : api_.load_content(instance_, &content);
  }
  std::vector<plena_media_unit> units() const {
    std::uint32_t count = 0;
    api_.media_list(instance_, nullptr, &count);
    std::vector<plena_media_unit> out(count);
    api_.media_list(instance_, out.data(), &count);
    return out;
  }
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

// Every ROM a shipped model lists, each a looping ROM repeated to the listed size.
inline void add_synthetic_roms(SpectrumHost& host, std::string_view id) {
  const std::vector<std::uint8_t> rom = looping_rom();
  for (const auto& entry : shipped_definition(id)["bios"]) {
    std::vector<std::uint8_t> image(entry["size"].get<std::size_t>());
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = rom[i % rom.size()];
    host.roms[entry["name"].get<std::string>()] = std::move(image);
  }
}

}  // namespace plena::cores::spectrum::test
