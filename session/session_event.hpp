#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "session/core_records.hpp"
#include "session/ram_search_records.hpp"
#include "session/rewind_list.hpp"
#include "session/session_error.hpp"

namespace plena {

// What the emulation thread reports to its owner. The position of each record in
// SessionEvent is its kind number.
namespace events {

struct MachineStarted {
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  uint64_t target_fill = 0;
  VideoGeometry geometry;
  std::vector<InputDeviceInfo> input_devices;
};
struct ErrorReported {
  SessionError error;
};
struct RunFramesDone {
  uint64_t frames = 0;
  bool load_end = false;
};
struct ContentLoaded {};
struct Paused {};
struct Resumed {};
struct StateSaved {
  std::filesystem::path path;
};
struct StateLoaded {
  std::filesystem::path path;
};
struct OptionSet {
  std::string id;
  bool needs_reset = false;
};
struct AudioOverrun {
  uint64_t dropped_samples = 0;
};
struct ThrottleChanged {
  bool unthrottled = false;
  // Running free for a load at the normal speed: the session's word, since the window's own
  // speed may have changed since the session began this free run (a free run at 4x goes on
  // until the session takes the new speed).
  bool loading = false;
};
struct MediumWrittenBack {
  uint32_t unit = 0;
  std::filesystem::path path;
};
enum class SaveAsOutcome : uint8_t { saved = 0, original_file = 1, nothing_inserted = 2 };
struct MediumSavedAs {
  uint32_t unit = 0;
  std::filesystem::path path;
  SaveAsOutcome outcome = SaveAsOutcome::saved;
};
struct MediaBlocksReady {
  uint32_t unit = 0;
  std::vector<MediaBlockInfo> blocks;
  uint64_t position = 0;
};
struct RewindList {
  std::vector<RewindListEntry> entries;  // newest first
};
struct Rewound {
  uint64_t periods_back = 0;
  bool done = false;
};
struct RamSearchResults {
  RamSearchReport report;
};
struct BasicListing {
  std::string text;
};
struct SessionEnded {};

}  // namespace events

using SessionEvent =
    std::variant<events::MachineStarted, events::ErrorReported, events::RunFramesDone, events::ContentLoaded,
                 events::Paused, events::Resumed, events::StateSaved, events::StateLoaded, events::OptionSet,
                 events::AudioOverrun, events::ThrottleChanged, events::MediumWrittenBack, events::MediumSavedAs,
                 events::MediaBlocksReady, events::RewindList, events::Rewound, events::RamSearchResults,
                 events::BasicListing, events::SessionEnded>;

static_assert(std::variant_size_v<SessionEvent> == 19);

// Errors, throttle changes and the answers to the interface's own requests are never
// dropped from a full event queue: kinds 1, 10, 13, 14, 16 and 17.
inline constexpr uint32_t kept_event_kinds = 0x36402;

constexpr bool event_kind_droppable(std::size_t kind) { return kind >= 32 || ((kept_event_kinds >> kind) & 1u) == 0; }

}  // namespace plena
