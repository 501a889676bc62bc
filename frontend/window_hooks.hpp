#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "frontend/chrome_factory.hpp"
#include "frontend/file_dialogs.hpp"
#include "frontend/window_entry.hpp"
#include "session/session_command.hpp"

namespace plena::frontend {

// A modal question: title, text, the accepting button and the declining one.
using ConfirmFunction =
    std::function<bool(std::string_view title, std::string_view text, std::string_view yes, std::string_view no)>;
// A modal error box: title and text.
using ErrorBoxFunction = std::function<void(std::string_view title, std::string_view text)>;
// Takes a command in place of the session: whether it was queued, or nothing to leave it to
// the session's queue.
using CommandSink = std::function<std::optional<bool>(SessionCommand& command, std::int64_t wait_ms)>;

// Where the window meets the person and the desktop: its modal boxes, its file dialogs, the
// native chrome and where commands go. A run uses the real ones; tests answer in their place.
struct WindowHooks {
  ConfirmFunction confirm = confirm_box;
  ErrorBoxFunction error_box = show_error_box;
  FileDialogShower file_dialog = show_sdl_file_dialog;
  ChromeFactory chrome_factory = default_chrome_factory;
  CommandSink command_sink;
};

}  // namespace plena::frontend
