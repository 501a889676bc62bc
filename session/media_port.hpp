#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "session/core_records.hpp"
#include "session/session_error.hpp"

namespace plena {

// What keeping media and save memory on disk needs of the running core.
class MediaPort {
 public:
  virtual ~MediaPort() = default;
  virtual std::expected<std::vector<MediaUnitInfo>, SessionError> media_list() = 0;
  // The unit's medium as a file in its own format.
  virtual std::expected<std::vector<uint8_t>, SessionError> media_save(uint32_t unit) = 0;
  // A view into the core's memory, valid until the next call into the core.
  virtual std::expected<std::span<uint8_t>, SessionError> memory(uint32_t kind) = 0;
};

// The port over any host object with those three calls (the core host).
template <typename Host>
class HostMediaPort final : public MediaPort {
 public:
  explicit HostMediaPort(Host& host) : host_(host) {}
  std::expected<std::vector<MediaUnitInfo>, SessionError> media_list() override { return host_.media_list(); }
  std::expected<std::vector<uint8_t>, SessionError> media_save(uint32_t unit) override {
    return host_.media_save(unit);
  }
  std::expected<std::span<uint8_t>, SessionError> memory(uint32_t kind) override { return host_.memory(kind); }

 private:
  Host& host_;
};

}  // namespace plena
