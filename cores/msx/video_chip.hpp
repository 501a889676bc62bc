#pragma once
#include <cstdint>
#include <memory>

#include "cores/msx/msx_config.hpp"
#include "cores/msx/tms9918.hpp"
#include "cores/msx/v9938.hpp"

namespace plena::cores::msx {

// The machine's one video chip, a TMS9918A/TMS9929A or a V9938/V9958 as the definition
// says, behind the operations the machine and the adapter use. The chip is chosen once;
// every call is a branch on which one it is, never a virtual call.
class VideoChip {
 public:
  explicit VideoChip(const MsxConfig& config);

  void run_to(std::uint64_t t) {
    if (v9938_ != nullptr) {
      v9938_->run_to(t);
    } else {
      tms_->run_to(t);
    }
  }
  std::uint64_t next_event() const noexcept { return v9938_ != nullptr ? v9938_->next_event() : tms_->next_event(); }
  bool interrupt() const noexcept { return v9938_ != nullptr ? v9938_->interrupt() : tms_->interrupt(); }
  // A port of the chip's range, at a time in master cycles.
  std::uint8_t read_port(std::uint8_t port, std::uint64_t t);
  void write_port(std::uint8_t port, std::uint8_t value, std::uint64_t t);
  void power_on();
  void reset();
  void sanitize();
  // The chip's sanitise rules, then its frame start brought within one frame before `now`
  // (master cycles), so that a loaded frame start far behind or ahead cannot stall a frame
  // or make it walk through countless lines.
  void after_load(std::uint64_t now);
  std::uint64_t frame_length() const noexcept {
    return v9938_ != nullptr ? v9938_->frame_length() : tms_->frame_length();
  }

  std::uint64_t frames() const noexcept { return v9938_ != nullptr ? v9938_->frames : tms_->frames; }
  std::uint64_t frame_start() const noexcept { return v9938_ != nullptr ? v9938_->frame_start : tms_->frame_start; }
  std::uint32_t width() const noexcept { return v9938_ != nullptr ? v9938_->width() : tms_->width(); }
  std::uint32_t height() const noexcept { return v9938_ != nullptr ? v9938_->height() : tms_->height(); }
  const std::uint32_t* frame() const noexcept { return v9938_ != nullptr ? v9938_->frame() : tms_->frame(); }

  // The chip itself, for its state block and tests; null for the other kind.
  Tms9918* tms() noexcept { return tms_.get(); }
  const Tms9918* tms() const noexcept { return tms_.get(); }
  V9938* v9938() noexcept { return v9938_.get(); }
  const V9938* v9938() const noexcept { return v9938_.get(); }

 private:
  std::unique_ptr<Tms9918> tms_;
  std::unique_ptr<V9938> v9938_;
};

}  // namespace plena::cores::msx
