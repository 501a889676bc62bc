/*
 * Connects the program to SDL's file dialogs, message boxes and clipboard, with care for memory
 * that SDL reads after a call has returned. A dialog request is released to SDL when shown and
 * taken back by the callback, which writes the outcome into the shared slot under its mutex. A
 * confirmation wraps its message and holds its scopes while the box is up.
 */
#include "frontend/file_dialogs.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#endif

#include "frontend/terminate_request.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

// Every C library the program is built with has it, installed or not.
[[maybe_unused]] constexpr const char* box_locale = "C.UTF-8";

constexpr SDL_MessageBoxFlags question_flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;

// Runs when the data is asked for, not when it is offered, so it points into the heap buffer that
// stays alive until clipboard_cleanup.
const void* SDLCALL clipboard_data(void* userdata, const char*, std::size_t* size) {
  const auto* bytes = static_cast<const std::vector<std::uint8_t>*>(userdata);
  *size = bytes->size();
  return bytes->data();
}

void SDLCALL clipboard_cleanup(void* userdata) { delete static_cast<std::vector<std::uint8_t>*>(userdata); }

}  // namespace

void show_sdl_file_dialog(std::unique_ptr<FileDialogRequest> request, SDL_Window* window, bool save) {
  // These entries hold bare pointers into the strings of `filters`, which must not change until
  // the callback has run.
  request->sdl_filters.clear();
  for (const FileFilter& filter : request->filters) {
    request->sdl_filters.push_back(SDL_DialogFileFilter{filter.name.c_str(), filter.pattern.c_str()});
  }
  const SDL_DialogFileFilter* filters = request->sdl_filters.empty() ? nullptr : request->sdl_filters.data();
  const int count = static_cast<int>(request->sdl_filters.size());
  const char* location = request->location.empty() ? nullptr : request->location.c_str();
  // Released before the call, because the dialog may outlive this function and the callback frees
  // the request.
  FileDialogRequest* owned = request.release();
  if (save) {
    SDL_ShowSaveFileDialog(file_dialog_callback, owned, window, filters, count, location);
  } else {
    SDL_ShowOpenFileDialog(file_dialog_callback, owned, window, filters, count, location, false);
  }
}

void SDLCALL file_dialog_callback(void* userdata, const char* const* files, int) {
  // Ownership is taken back first, so each return below frees the request.
  const std::unique_ptr<FileDialogRequest> request(static_cast<FileDialogRequest*>(userdata));
  if (!files) {
    // SDL keeps its error text per thread, and calls back on the thread that failed.
    const char* reason = SDL_GetError();
    const std::lock_guard lock(request->slot->mutex);
    request->slot->error = std::string(reason != nullptr ? reason : "");
    return;
  }
  if (!files[0]) return;
  std::filesystem::path path;
  try {
    path = cli::utf8_to_wide(files[0]);
  } catch (const std::exception&) {
    return;  // a name SDL could not give as UTF-8 names no file we can open
  }
  const std::lock_guard lock(request->slot->mutex);
  request->slot->path = std::move(path);
  request->slot->purpose = request->purpose;
  request->slot->index = request->index;
}

std::string file_extension_lower(std::string_view path) { return lowercase_extension(path); }

std::string wrap_box_text(std::string_view text, std::size_t length) {
  constexpr std::size_t none = std::string::npos;
  std::string wrapped;
  // Leaves room for about one break per full line; the max() avoids dividing by zero.
  wrapped.reserve(text.size() + text.size() / std::max<std::size_t>(length, 1));
  std::size_t line = 0;         // characters on the line so far
  std::size_t space = none;     // where the line's last space is
  std::size_t after_space = 0;  // characters since that space
  for (const char c : text) {
    if (c == '\n') {
      wrapped += c;
      line = after_space = 0;
      space = none;
      continue;
    }
    // Such bytes are neither counted nor broken before, so a letter of several bytes counts once
    // and stays whole.
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;  // inside a UTF-8 character
    // A word that fills the whole line is broken where the line ends.
    if (!continuation && length > 0 && line >= length && space == none && c != ' ') {
      wrapped += '\n';
      line = after_space = 0;
    }
    wrapped += c;
    if (continuation) continue;
    ++line;
    if (c == ' ') {
      space = wrapped.size() - 1;
      after_space = 0;
    } else {
      ++after_space;
    }
    // The last space becomes the break once the line overruns. With length 5, "ab cde" reaches 6
    // characters: the space at index 2 turns into a line break and `line` restarts at 3, the
    // length of "cde".
    if (line > length && space != none) {
      wrapped[space] = '\n';
      line = after_space;
      space = none;
    }
  }
  return wrapped;
}

MessageBoxScope::MessageBoxScope() {
#ifndef _WIN32
  const auto utf8 = [](const char* name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    const bool is_utf8 = std::string_view(nl_langinfo_l(CODESET, locale)) == "UTF-8";
    freelocale(locale);
    return is_utf8;
  };
  // The empty name stands for the environment's own locale. The environment is changed only when
  // that one is not UTF-8 and the replacement is available.
  if (utf8("") || !utf8(box_locale)) return;
  // Copied because the pointer from getenv() may not survive the setenv() below.
  if (const char* all = std::getenv("LC_ALL")) replaced_lc_all_ = std::string(all);
  locale_set_ = setenv("LC_ALL", box_locale, 1) == 0;
#endif
}

MessageBoxScope::~MessageBoxScope() {
#ifndef _WIN32
  if (locale_set_) {
    if (replaced_lc_all_) {
      setenv("LC_ALL", replaced_lc_all_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
#endif
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // Pumping first brings waiting keys into SDL's queue, where the flush can drop them. The reset
    // comes last, since it queues key-up events for keys still held, and the flush would remove
    // those too.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_EVENT_KEY_DOWN, SDL_EVENT_TEXT_INPUT);
    SDL_ResetKeyboard();
  }
}

bool confirm_box(std::string_view title, std::string_view message, std::string_view accept, std::string_view cancel) {
  // Once termination is requested the answer is no, without showing a box.
  if (TerminateRequests::requested()) return false;
  const std::string title_text(title), message_text = wrap_box_text(message), accept_text(accept), cancel_text(cancel);
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, accept_text.c_str()},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, cancel_text.c_str()},
  };
  SDL_MessageBoxData data{};
  data.flags = question_flags;
  data.window = nullptr;
  data.title = title_text.c_str();
  data.message = message_text.c_str();
  data.numbuttons = 2;
  data.buttons = buttons;
  // Starts as the cancel button's id, and a box that fails or closes without the accepting button
  // never yields 1.
  int pressed = 0;
  const ModalBoxScope box;
  // Destroyed before `box`, so the keys are dropped and the locale restored while the modal scope
  // still holds.
  const MessageBoxScope surroundings;
  return SDL_ShowMessageBox(&data, &pressed) && pressed == 1;
}

std::expected<void, std::string> ClipboardImage::copy(std::vector<std::uint8_t> bmp) {
  auto* buffer = new std::vector<std::uint8_t>(std::move(bmp));
  const char* mime_types[] = {"image/bmp"};
  // Once the video subsystem runs, SDL keeps the buffer even when it fails, and frees it
  // through the clean-up callback.
  const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!SDL_SetClipboardData(clipboard_data, clipboard_cleanup, buffer, mime_types, 1)) {
    if (!video) delete buffer;
    return std::unexpected(std::string(SDL_GetError()));
  }
  return {};
}

std::expected<void, std::string> set_clipboard_text(std::string_view text) {
  // SDL needs a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  if (!SDL_SetClipboardText(copy.c_str())) return std::unexpected(std::string(SDL_GetError()));
  return {};
}

}  // namespace plena::frontend
