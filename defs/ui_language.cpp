/*
 * Keeps the interface language of the process and finds the texts shown in it: codes are matched
 * to a language, cells are read by row id and language column, and window titles are built from
 * those cells. Lookups by UiText go through the numeric one, so its range check covers both. A
 * language change takes effect at the next lookup; views already taken keep the old text.
 */
#include "defs/ui_language.hpp"

#include <array>
#include <atomic>

#include "data/ui_text.hpp"

#include "util/ascii.hpp"

namespace plena {

namespace {

// Indexed by the value of UiLanguage, so both must keep the same order.
constexpr std::array<std::string_view, ui_language_count> language_codes = {"es", "en", "de", "fr", "it", "pt"};

// The interface language is a property of the process, not of any machine: both
// front ends and every window read the one value the user chose.
std::atomic<UiLanguage> interface_language{UiLanguage::es};

}  // namespace

std::string_view ui_language_code(UiLanguage language) noexcept {
  const auto index = static_cast<std::size_t>(language);
  return index < language_codes.size() ? language_codes[index] : std::string_view{};
}

// Relaxed order is enough because the value stands alone: no other data is published through it.
UiLanguage current_ui_language() noexcept { return interface_language.load(std::memory_order_relaxed); }

void set_current_ui_language(UiLanguage language) noexcept {
  interface_language.store(language, std::memory_order_relaxed);
}

std::optional<UiLanguage> find_ui_language(std::string_view code) {
  // The size is tested before code[2] is read. What follows the separator is not checked, so "pt-"
  // names Portuguese as well.
  const bool names_language = code.size() == 2 || (code.size() > 2 && (code[2] == '_' || code[2] == '-'));
  if (!names_language) return std::nullopt;
  const std::string prefix = ascii_lower(code.substr(0, 2));
  for (std::size_t i = 0; i < language_codes.size(); ++i) {
    if (prefix == language_codes[i]) return static_cast<UiLanguage>(i);
  }
  return std::nullopt;
}

UiLanguage parse_ui_language(std::string_view code, std::optional<UiLanguage> fallback) {
  // The fallback may itself be empty, and only then does value_or supply English.
  return find_ui_language(code).or_else([&] { return fallback; }).value_or(UiLanguage::en);
}

std::string format_text(std::string_view format, fmt::format_args arguments) {
  try {
    return fmt::vformat(fmt::string_view(format.data(), format.size()), arguments);
  } catch (const std::exception&) {
    // fmt reports a bad format by throwing; the raw text is returned so that a faulty translation
    // still shows something.
    return std::string(format);
  }
}

std::string window_label(std::string_view text, std::string_view suffix, std::uint16_t text_id) {
  std::string label;
  label.reserve(text.size());
  for (const char c : text) {
    // Every '&' goes, doubled ones too: "&Open" with suffix "x" and id 12 becomes "Open###x12".
    if (c != '&') label += c;
  }
  return fmt::format("{}###{}{}", label, suffix, text_id);
}

std::string_view ui_text_cell(std::uint64_t text_id, UiLanguage language) noexcept {
  const auto rows = ui_text_rows();
  const auto column = static_cast<std::size_t>(language);
  if (text_id >= rows.size() || column >= ui_language_count) return {};
  return rows[text_id].texts[column];
}

std::string_view ui_text_cell(UiText text, UiLanguage language) noexcept {
  return ui_text_cell(ui_text_id(text), language);
}

std::string_view current_ui_text(UiText text) noexcept { return ui_text_cell(text, current_ui_language()); }

UiText number_form(std::uint64_t count, UiText many, UiText one) noexcept {
  const UiLanguage language = current_ui_language();
  // A count of 0 takes `one` in French and Portuguese but `many` in the other four languages.
  const bool none_is_one = language == UiLanguage::fr || language == UiLanguage::pt;
  return count == 1 || (count == 0 && none_is_one) ? one : many;
}

std::string window_label(UiText text, std::string_view suffix) {
  return window_label(current_ui_text(text), suffix, ui_text_id(text));
}

std::string window_label(std::uint16_t text_id, std::string_view suffix) {
  return window_label(ui_text_cell(text_id, current_ui_language()), suffix, text_id);
}

}  // namespace plena
