#pragma once
// A host for the test core: answers what a session would, records every request, and
// drives the core through its operation table only.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/embedded_data.hpp"
#include "sdk/plena_core.h"

namespace plena::cores::test {

struct TestHost {
  bool accept_pixel_format = true;
  const char* medium_name = nullptr;  // answer to request 11; null: no answer
  std::vector<std::uint32_t> requests;
  std::vector<std::string> logs;
  std::vector<std::uint8_t> fast_load;
  std::optional<plena_video_geometry> geometry;
  std::optional<plena_audio_format> audio;

  static bool callback(void* user, std::uint32_t request, void* payload) {
    auto& self = *static_cast<TestHost*>(user);
    self.requests.push_back(request);
    switch (request) {
      case PLENA_HOST_PIXEL_FORMAT: return self.accept_pixel_format;
      case PLENA_HOST_AUDIO_FORMAT: self.audio = *static_cast<plena_audio_format*>(payload); return true;
      case PLENA_HOST_VIDEO_GEOMETRY: self.geometry = *static_cast<plena_video_geometry*>(payload); return true;
      case PLENA_HOST_LOG: {
        const auto& log = *static_cast<plena_log_request*>(payload);
        self.logs.emplace_back(log.text, log.text_length);
        return true;
      }
      case PLENA_HOST_FAST_LOAD:
        self.fast_load.push_back(static_cast<plena_fast_load_request*>(payload)->active);
        return true;
      case PLENA_HOST_MEDIUM_NAME: {
        auto& ask = *static_cast<plena_medium_name_request*>(payload);
        ask.name = self.medium_name;
        return self.medium_name != nullptr;
      }
      default: return false;
    }
  }
};

// The stored test-pattern definition, as the program compiles it in.
inline nlohmann::json stored_definition() {
  for (const auto& file : embedded_files()) {
    if (file.path == "machines/test-pattern.json") {
      return nlohmann::json::parse(file.text);
    }
  }
  ADD_FAILURE() << "no machines/test-pattern.json";
  return nlohmann::json::object();
}

const plena_core_api& test_core();

// One instance of the test core, destroyed at the end of the scope.
class TestCore {
 public:
  explicit TestCore(const nlohmann::json& definition = stored_definition(), TestHost* host = nullptr);
  ~TestCore();
  TestCore(const TestCore&) = delete;
  TestCore& operator=(const TestCore&) = delete;

  plena_status status() const { return status_; }
  plena_instance* get() const { return instance_; }
  const plena_core_api& api() const { return test_core(); }
  TestHost& host() { return *host_; }
  std::string error() const { return api().last_error(instance_); }

  // Every trace line since the trace was switched on.
  const std::vector<std::string>& lines() const { return lines_; }
  void start_trace();

  std::string text(plena_status (*op)(plena_instance*, char*, std::size_t*));
  std::vector<std::uint8_t> state();
  plena_status load(const std::vector<std::uint8_t>& bytes);
  plena_status set_option(const char* id, const char* json);
  plena_status run_frames(int count);
  std::uint32_t picture_crc();
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y);

 private:
  TestHost own_host_;
  TestHost* host_;
  plena_instance* instance_ = nullptr;
  plena_status status_ = PLENA_STATUS_INTERNAL;
  std::vector<std::string> lines_;
};

}  // namespace plena::cores::test
