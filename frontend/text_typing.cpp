/*
 * Moves text both ways between the user and the machine. Clipboard and file text both end in
 * paste, which sends it as a BASIC program or as typing and shows whether the command was taken. A
 * listing takes several steps: ask_listing notes its destination and posts the request,
 * listing_arrived copies the text or keeps it and opens the save dialog, and save_listing writes
 * what was kept. answers_ carries destination and text between those calls.
 */
#include "frontend/text_typing.hpp"

#include <utility>

#include <SDL3/SDL.h>

#include "defs/ui_language.hpp"
#include "devices/program_lines.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::frontend {

void TextTyping::paste(std::string text, UiText empty_text_id) {
  const TypedCharacters count = count_typed_characters(text);
  // Text made up only of carriage returns is refused just like an empty one, where both counts are
  // 0.
  if (count.characters == count.carriage_returns) {
    services_.show_error(current_ui_string(empty_text_id));
    return;
  }
  const MachineDefinition* definition = content_run_.current().definition;
  const bool basic = definition && !definition->basic_dialect.empty();
  if (basic && starts_with_line_number(text)) {
    // Counted before the text is moved into the command, as the message below still needs the
    // number.
    const std::size_t lines = split_text_lines(text).size();
    const bool sent = services_.post(commands::BasicLoad{std::move(text), TypingOptions{}});
    services_.show_status(sent ? format_text(current_ui_text(number_form(lines, UiText::basic_program_sent,
                                                                         UiText::basic_program_one_line)),
                                             lines)
                               : current_ui_string(UiText::not_sent));
    return;
  }
  const bool sent = services_.post(commands::TypeText{std::move(text)});
  // Carriage returns are left out of the number shown: 12 characters with 2 returns among them are
  // reported as 10.
  const std::uint64_t typed = count.characters - count.carriage_returns;
  services_.show_status(
      sent ? format_text(current_ui_text(number_form(typed, UiText::typing, UiText::typing_one_character)), typed)
           : current_ui_string(UiText::not_sent));
}

void TextTyping::paste_clipboard() {
  if (!input_.has_keyboard_map()) return;
  std::string text;
  if (SDL_HasClipboardText()) {
    // SDL hands over a buffer the caller has to free, so the text is copied out first.
    if (char* clipboard = SDL_GetClipboardText(); clipboard != nullptr) {
      text = clipboard;
      SDL_free(clipboard);
    }
  }
  // With no clipboard text the string is still empty here, and paste shows the clipboard_empty
  // message.
  paste(std::move(text), UiText::clipboard_empty);
}

void TextTyping::paste_file(const std::filesystem::path& path) {
  auto bytes = read_file(path, text_file_limit);
  if (!bytes) {
    services_.show_error(format_text(current_ui_text(UiText::text_unreadable), bytes.error().message));
  } else {
    paste(decode_text(*bytes), UiText::no_text);
  }
}

void TextTyping::stop() {
  if (!services_.has_session()) return;
  const bool sent = services_.post(commands::TypingStop{});
  services_.show_status(current_ui_string(sent ? UiText::typing_stopped : UiText::not_sent));
}

void TextTyping::ask_listing(bool to_file) {
  if (!services_.has_session()) return;
  // The destination is noted before the request goes out, because listing_arrived looks it up when
  // the answer comes.
  answers_.ask_listing(to_file);
  services_.post(commands::BasicList{});
}

void TextTyping::listing_arrived(std::string text) {
  const std::optional<bool> to_file = answers_.listing_arrived();
  // A listing that arrives with no destination noted is dropped without a message.
  if (!to_file) return;
  if (text.empty()) {
    services_.show_error(current_ui_string(UiText::no_program));
  } else if (*to_file) {
    answers_.keep_listing(std::move(text));
    services_.open_file_dialog(FileDialogPurpose::SaveBasicListing, 0);
  } else if (auto copied = set_clipboard_text(text); copied) {
    services_.show_status(current_ui_string(UiText::listing_copied));
  } else {
    services_.show_error(format_text(current_ui_text(UiText::listing_not_saved), copied.error()));
  }
}

void TextTyping::save_listing(const std::filesystem::path& path) {
  const std::filesystem::path target = listing_save_path(path);
  const std::string text = answers_.take_listing();
  if (auto written = write_file(target, text); written) {
    services_.show_status(format_text(current_ui_text(UiText::listing_saved), path_message_text(target)));
  } else {
    services_.show_error(format_text(current_ui_text(UiText::listing_not_saved), file_error_text(written.error())));
  }
}

}  // namespace plena::frontend
