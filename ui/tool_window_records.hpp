#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "devices/typing_options.hpp"
#include "devices/typing_status.hpp"
#include "ui/picture_settings.hpp"

// What the picture settings and BASIC program windows exchange with the window
// application, whichever front end draws them.
namespace plena::frontend {

// What a picture settings window handed out since it was last asked: `changed` when
// `values` are new and should be applied, `finished` when an adjustment ended (the
// moment to save).
struct PictureRequests {
  PictureSettings values;
  bool changed = false;
  bool finished = false;

  bool operator==(const PictureRequests&) const = default;
};

struct BasicLoadRequest {
  std::string file_path;  // UTF-8
  TypingOptions options;

  // Copies `from` into `into`, engaging it when it was empty.
  static void assign(std::optional<BasicLoadRequest>& into, const BasicLoadRequest& from) {
    if (into) {
      into->file_path = from.file_path;
      into->options = from.options;
    } else {
      into.emplace(from);
    }
  }

  bool operator==(const BasicLoadRequest&) const = default;
};

struct BasicProgramRequests {
  bool browse = false;
  std::optional<BasicLoadRequest> load;
  bool stop = false;
  bool closed = false;

  // Flags add up; a newer load request replaces an older one.
  void merge(BasicProgramRequests&& newer) {
    browse = browse || newer.browse;
    stop = stop || newer.stop;
    closed = closed || newer.closed;
    if (newer.load) BasicLoadRequest::assign(load, *newer.load);
  }

  bool operator==(const BasicProgramRequests&) const = default;
};

struct BasicProgramStatus {
  bool has_basic = false;
  TypingStatus typing;

  bool operator==(const BasicProgramStatus&) const = default;
};

}  // namespace plena::frontend
