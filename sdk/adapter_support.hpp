#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "sdk/instance.hpp"
#include "sdk/messages.hpp"
#include "sdk/plena_core.h"

// The pieces of the operation wrappers that do not depend on the family: argument and
// content checks, the output protocols, and the catch-all around family code.
namespace plena::sdk {

template <class T>
using Result = std::expected<T, CoreError>;

// A content record as a family receives it.
struct ContentView {
  plena_media_kind kind = PLENA_MEDIA_NONE;
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

// Whether a definition's extension list holds the (lower-cased) extension.
inline bool extension_listed(std::span<const std::string> list, std::string_view extension) {
  return std::find(list.begin(), list.end(), extension) != list.end();
}

// A content of no stated kind fits every kind.
inline bool kind_fits(const ContentView& content, plena_media_kind kind) {
  return content.kind == PLENA_MEDIA_NONE || content.kind == kind;
}

// The checks of load_content and media_insert, in their order.
Result<ContentView> check_content(const plena_content* content);

// Text answers: *len gets the length plus the NUL whatever the capacity; a null buffer or
// a smaller capacity gives buffer_too_small without an error text.
plena_status answer_text(std::string_view text, char* buf, std::size_t* len) noexcept;

// Array answers: *count gets the number of elements; a null array or a smaller capacity
// gives buffer_too_small with the operation's text.
template <class T>
plena_status answer_array(plena_instance* self, std::string_view operation, std::span<const T> items, T* out,
                          std::uint32_t* count) {
  const std::uint32_t capacity = *count;
  *count = static_cast<std::uint32_t>(items.size());
  if (items.empty()) {
    return PLENA_STATUS_OK;
  }
  if (out == nullptr || capacity < items.size()) {
    return fail(self, PLENA_STATUS_BUFFER_TOO_SMALL, fmt::format(msg::array_too_small, operation, items.size()));
  }
  std::copy(items.begin(), items.end(), out);
  return PLENA_STATUS_OK;
}

// Nothing crosses the table as an exception: a standard exception gives internal with its
// own text, anything else internal with a fixed text.
template <class Body>
plena_status guarded(plena_instance* self, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    return fail(self, PLENA_STATUS_INTERNAL, error.what());
  } catch (...) {
    return fail(self, PLENA_STATUS_INTERNAL, msg::unknown_exception);
  }
}

namespace detail {

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<std::expected<T, CoreError>> : std::true_type {};

}  // namespace detail

// Family operations may give a plain value, nothing, or a Result; this turns each into a
// Result so the wrappers handle one shape.
template <class Call>
auto outcome(Call&& call) {
  using R = std::remove_cvref_t<std::invoke_result_t<Call>>;
  if constexpr (detail::is_result<R>::value) {
    return call();
  } else if constexpr (std::is_void_v<R>) {
    call();
    return Result<void>{};
  } else {
    return Result<R>{call()};
  }
}

// Calls the family inside the catch-all; an error result is stored where it belongs.
template <class Call>
plena_status run_family(plena_instance* self, Call&& call) noexcept {
  return guarded(self, [&]() -> plena_status {
    auto result = outcome(call);
    return result ? PLENA_STATUS_OK : fail(self, result.error());
  });
}

// As above, then hands the family's value to the output protocol.
template <class Call, class Answer>
plena_status run_family(plena_instance* self, Call&& call, Answer&& answer) noexcept {
  return guarded(self, [&]() -> plena_status {
    auto result = outcome(call);
    if (!result) {
      return fail(self, result.error());
    }
    return answer(*result);
  });
}

}  // namespace plena::sdk
