#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "defs/content_file.hpp"
#include "defs/machine_definition.hpp"

namespace plena::frontend {

// What runs now: the machine and its content, taken from the setup at every start.
struct RunInfo {
  const MachineDefinition* definition = nullptr;
  nlohmann::json document;
  std::map<std::string, nlohmann::json> option_values;
  std::optional<std::filesystem::path> content_path;
  std::optional<std::uint32_t> content_crc32;
  std::string display_name;
  std::optional<Playlist> playlist;
  std::uint64_t playlist_index = 0;
  std::string content_name;
  // What its state slots are named after (`content_keep_name`); empty without content.
  std::string keep_name;
  std::optional<std::uint32_t> playlist_unit;
  std::string playlist_name;     // the medium of the current entry, as the drive names it
  bool content_ejected = false;  // the user took the content's medium out of its drive
};

// What runs now, and a content the running machine was asked to load: it becomes the
// running content only once the session reports it loaded. A load the machine refused
// because the content wants another machine is kept for one pass, to start that machine.
class ContentRun {
 public:
  // The running machine and content; settings actions adjust its options in place.
  const RunInfo& current() const noexcept { return current_; }
  RunInfo& current() noexcept { return current_; }
  // A machine starting afresh: nothing runs until its start says what does.
  void start_afresh() {
    current_ = RunInfo{};
    loading_.reset();
  }
  // Forgets a load still waiting, as a machine about to stop does.
  void forget_loading() noexcept { loading_.reset(); }

  // A content sent to the running machine to load, and the one still waiting.
  void load(RunInfo next) { loading_ = std::move(next); }
  const std::optional<RunInfo>& loading() const noexcept { return loading_; }
  // The session loaded it: false when no load waited.
  bool loaded() {
    if (!loading_) return false;
    current_ = std::move(*loading_);
    loading_.reset();
    return true;
  }
  // The session refused it; `suggested` is the machine the content asks for, if any.
  void refused(std::optional<std::string> suggested) {
    if (loading_) refused_ = std::exchange(loading_, std::nullopt);
    if (suggested) suggested_machine_ = std::move(suggested);
  }
  // A new pass of session events: the last pass's refusal has been dealt with.
  void forget_refusal() noexcept {
    suggested_machine_.reset();
    refused_.reset();
  }
  // The machine a refused content asks for, once; and that content (the running one when
  // the refusal came from the running machine's own content).
  std::optional<std::string> take_suggested_machine() { return std::exchange(suggested_machine_, std::nullopt); }
  bool has_suggested_machine() const noexcept { return suggested_machine_.has_value(); }
  const RunInfo& refused_or_current() const noexcept { return refused_ ? *refused_ : current_; }

 private:
  RunInfo current_;
  std::optional<RunInfo> loading_;
  std::optional<RunInfo> refused_;
  std::optional<std::string> suggested_machine_;
};

}  // namespace plena::frontend
