/*
 * Checks content records from the host before a family sees them, and copies text answers out
 * under the size-then-fill protocol.
 */
#include "sdk/adapter_support.hpp"

#include <cstring>

namespace plena::sdk {

Result<ContentView> check_content(const plena_content* content) {
  if (content == nullptr || (content->data == nullptr && content->size > 0)) {
    return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::content_invalid)});
  }
  // Comes after the size check, so only a record with no data and size 0 can be answered as
  // content by path.
  if (content->data == nullptr && content->path != nullptr) {
    return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::content_by_path)});
  }
  if (content->kind > PLENA_MEDIA_SNAPSHOT) {
    return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::media_kind_unknown)});
  }
  ContentView view;
  view.kind = content->kind;
  if (content->name != nullptr) {
    view.name = content->name;
  }
  if (content->data != nullptr) {
    view.bytes = {content->data, content->size};
  }
  return view;
}

plena_status answer_text(std::string_view text, char* buf, std::size_t* len) noexcept {
  const std::size_t needed = text.size() + 1;
  // Read before *len is overwritten: "abc" needs 4, so a capacity of 3 fails and leaves 4 in *len.
  const std::size_t capacity = *len;
  *len = needed;
  if (buf == nullptr || capacity < needed) {
    return PLENA_STATUS_BUFFER_TOO_SMALL;
  }
  if (!text.empty()) {
    std::memcpy(buf, text.data(), text.size());
  }
  buf[text.size()] = '\0';
  return PLENA_STATUS_OK;
}

}  // namespace plena::sdk
