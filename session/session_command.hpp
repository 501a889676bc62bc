/*
 * Defines the requests a session takes as plain records held in one variant. The variant index
 * tells the kinds apart, so the order of the alternatives is part of the contract and inserting
 * one in the middle renumbers those after it. Nothing is checked here: the NewMedium handler, for
 * example, compares the unit with the media list itself.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/content_file.hpp"
#include "devices/typing_options.hpp"
#include "session/ram_search_records.hpp"

namespace plena {

// What the interface asks of a running machine. The position of each record in
// SessionCommand is its kind number.
namespace commands {

struct Pause {};
struct Resume {};
struct Reset {
  uint32_t kind = 0;  // 0 reset, 1 power off and on
};
struct TypeText {
  std::string text;
};
struct BasicLoad {
  std::string program;
  TypingOptions options;
};
struct TypingStop {};
struct BasicList {};
// A count of 0 is ignored by the handler. When stop_after_load is present, it is raised to at
// least 1.
struct RunFrames {
  uint64_t frames = 0;
  bool skip_audio = false;
  std::optional<uint64_t> stop_after_load;
};
// Leaves the choice of unit to the core, where MediaInsert names one.
struct LoadContent {
  Content content;
};
struct SaveState {
  std::filesystem::path path;
};
struct LoadState {
  std::filesystem::path path;
};
struct SetOption {
  std::string id;
  nlohmann::json value;
};
struct SetSpeed {
  uint32_t speed = 1;
};
struct MediaInsert {
  uint32_t unit = 0;
  Content content;
};
struct MediaEject {
  uint32_t unit = 0;
};
struct MediaControl {
  uint32_t unit = 0;
  uint32_t order = 0;
};
struct NewMedium {
  uint32_t unit = 0;
  std::string extension;  // without the dot
  std::string base_name;  // the new medium's name before its number; empty: the session's own
};
struct SaveMediumAs {
  uint32_t unit = 0;
  std::filesystem::path path;
};
struct MediaBlocks {
  uint32_t unit = 0;
};
struct MediaSeek {
  uint32_t unit = 0;
  uint32_t block = 0;
};
struct SetRewind {
  bool enabled = false;
};
struct RewindTo {
  std::optional<uint64_t> point;  // absent: the latest usable point
};
struct ListRewind {};
struct MemorySearchStart {
  bool wide = false;
};
struct MemorySearchRefine {
  uint8_t mode = 0;  // RamSearchMode
  // Used by the equal and not_equal modes only; a negative value equals nothing in memory.
  int32_t value = 0;
};
struct MemorySearchReport {};
// The list replaces the active cheats, while PokeOnce writes its own a single time and keeps none.
struct SetCheats {
  std::vector<CheatPoke> pokes;
};
struct PokeOnce {
  std::vector<CheatPoke> pokes;
};
// The one command whose handler returns false.
struct Stop {};

}  // namespace commands

using SessionCommand =
    std::variant<commands::Pause, commands::Resume, commands::Reset, commands::TypeText, commands::BasicLoad,
                 commands::TypingStop, commands::BasicList, commands::RunFrames, commands::LoadContent,
                 commands::SaveState, commands::LoadState, commands::SetOption, commands::SetSpeed,
                 commands::MediaInsert, commands::MediaEject, commands::MediaControl, commands::NewMedium,
                 commands::SaveMediumAs, commands::MediaBlocks, commands::MediaSeek, commands::SetRewind,
                 commands::RewindTo, commands::ListRewind, commands::MemorySearchStart, commands::MemorySearchRefine,
                 commands::MemorySearchReport, commands::SetCheats, commands::PokeOnce, commands::Stop>;

// Catches a record added to or removed from the variant, but not a change of order. The kinds run
// from 0 for Pause to 28 for Stop.
static_assert(std::variant_size_v<SessionCommand> == 29);

}  // namespace plena
