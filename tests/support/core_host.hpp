/*
 * Joins a test to a core's C interface in both directions. CoreInstance calls the core's operation
 * table, and the core calls back into RecordingHost, whose fields hold both the answers the test
 * prepared and what was asked. The host's address is handed over at creation, so answers needed by
 * then must be filled in first, and the host must outlive the instance.
 */
#pragma once
// A host for any core: answers ROM requests from a table, records every request with what
// it carried, and drives one instance through its operation table.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/plena_core.h"

namespace plena::test {

// Answers are given as pointers into these maps and strings, not as copies, so an entry must stay
// unchanged for as long as the core may read it.
struct RecordingHost {
  bool accept_pixel_format = true;
  std::map<std::string, std::vector<std::uint8_t>> roms;
  std::vector<std::uint32_t> requests;
  std::vector<std::string> rom_names;
  std::vector<std::uint8_t> fast_load;
  std::vector<std::string> logs;
  std::vector<std::string> warnings;                              // the logs at warning level
  std::map<std::string, std::vector<std::uint8_t>> linked_files;  // answers to request 10
  std::vector<std::string> other_machines;
  std::optional<std::string> medium_name;  // the answer to request 11, none when unset
  std::vector<std::string> medium_requests;
  std::optional<plena_video_geometry> geometry;
  std::optional<plena_audio_format> audio;

  // Static so that it fits a plain function pointer; `user` brings the host object back. A request
  // is recorded before it is answered, so refused and unknown ones show up in `requests` too.
  static bool callback(void* user, std::uint32_t request, void* payload) {
    auto& self = *static_cast<RecordingHost*>(user);
    self.requests.push_back(request);
    switch (request) {
      case PLENA_HOST_LOG: {
        const auto& log = *static_cast<plena_log_request*>(payload);
        // The text is copied by its given length and does not depend on a closing NUL.
        self.logs.emplace_back(log.text, log.text_length);
        if (log.level == PLENA_LOG_WARN) self.warnings.emplace_back(log.text, log.text_length);
        return true;
      }
      case PLENA_HOST_LINKED_FILE: {
        auto& ask = *static_cast<plena_linked_file_request*>(payload);
        const auto found = self.linked_files.find(ask.name);
        // With no such entry the payload is left as it came, and false alone tells the core.
        if (found == self.linked_files.end()) return false;
        ask.data = found->second.data();
        ask.size = found->second.size();
        return true;
      }
      case PLENA_HOST_PIXEL_FORMAT: return self.accept_pixel_format;
      // Only the latest format is kept, as with the geometry below; `requests` still shows how
      // often one was announced.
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
      case PLENA_HOST_MEDIUM_NAME: {
        auto& ask = *static_cast<plena_medium_name_request*>(payload);
        self.medium_requests.emplace_back(ask.extension);
        if (!self.medium_name) return false;
        ask.name = self.medium_name->c_str();
        return true;
      }
      case PLENA_HOST_ROM: {
        auto& ask = *static_cast<plena_rom_request*>(payload);
        // Noted before the lookup, so a test can also see the names of ROMs that were not in the
        // table.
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

  // Reads a ROM file into the table under its file name; false when it is absent.
  bool add_rom_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The folder is not part of the key: "roms/a.rom" is found as "a.rom", and a second file of
    // that name replaces the first.
    roms[path.filename().string()] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    return true;
  }
};

// One instance of a core, destroyed at the end of the scope.
class CoreInstance {
 public:
  CoreInstance(const plena_core_api& api, const char* id, RecordingHost& host, const nlohmann::json& definition)
      : api_(api) {
    const std::string text = definition.dump();
    // `text` and `params` end with this constructor, so what they point at is good for the core
    // only during create.
    const plena_create_params params{id, text.c_str(), &RecordingHost::callback, &host};
    // A failed create does not throw; the test has to look at status() before using the instance.
    status_ = api_.create(&params, &instance_);
  }
  ~CoreInstance() { api_.destroy(instance_); }
  // A copy would hold the same instance and destroy it a second time.
  CoreInstance(const CoreInstance&) = delete;
  CoreInstance& operator=(const CoreInstance&) = delete;

  plena_status status() const { return status_; }
  plena_instance* get() const { return instance_; }
  const plena_core_api& api() const { return api_; }
  std::string error() const { return api_.last_error(instance_); }

  // A text answer through the two-call protocol; empty when the second call fails.
  std::string text(plena_status (*op)(plena_instance*, char*, std::size_t*)) const {
    std::size_t length = 0;
    // The first call has no buffer and only fetches the length, which counts the closing NUL: "{}"
    // gives 3, and the resize below brings it back to 2.
    op(instance_, nullptr, &length);
    std::string out(length, '\0');
    if (op(instance_, out.data(), &length) != PLENA_STATUS_OK) return {};
    out.resize(length - 1);
    return out;
  }
  // A failed answer comes back as empty text, on which parse throws.
  nlohmann::json registers() const { return nlohmann::json::parse(text(api_.registers)); }
  // load_content, or media_insert into the unit when one is given, of bytes under a name.
  plena_status load(const std::string& name, const std::vector<std::uint8_t>& bytes,
                    plena_media_kind kind = PLENA_MEDIA_NONE, std::optional<std::uint32_t> unit = std::nullopt) {
    const plena_content content{kind, name.c_str(), bytes.data(), bytes.size(), nullptr};
    // Tests whether a unit was given, not its value, so unit 0 still goes to media_insert.
    return unit ? api_.media_insert(instance_, *unit, &content) : api_.load_content(instance_, &content);
  }
  std::vector<plena_media_unit> units() const {
    std::uint32_t count = 0;
    // As with text, the first call only asks how many there are, so that the vector has its size
    // before the second fills it.
    api_.media_list(instance_, nullptr, &count);
    std::vector<plena_media_unit> out(count);
    api_.media_list(instance_, out.data(), &count);
    return out;
  }
  void run_frames(int count) {
    for (int i = 0; i < count; ++i) api_.run_frame(instance_);
  }

 private:
  // A reference, used again by the destructor, so the table must outlive this object.
  const plena_core_api& api_;
  plena_instance* instance_ = nullptr;
  // Holds a failure from the start, so the status does not read as a success before create has
  // answered.
  plena_status status_ = PLENA_STATUS_INTERNAL;
};

}  // namespace plena::test
