#include "devices/typed_text.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "devices/devices_messages.hpp"

namespace plena {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Decodes one UTF-8 sequence; a cut or broken one is U+FFFD. Overlong forms pass.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 1;
  char32_t code = 0;
  if (lead >= 0xC0 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {replacement_character, 1};
  }
  const std::size_t left = text.size() - position;
  if (left < length) {
    return {replacement_character, left};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if (next < 0x80 || next > 0xBF) {
      return {replacement_character, length};
    }
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

}  // namespace

const LayoutCharacter* find_layout_character(const KeyboardLayout& layout, char32_t code_point) {
  for (const LayoutCharacter& entry : layout.characters) {
    if (entry.code_point == code_point) {
      return &entry;
    }
  }
  return nullptr;
}

bool typed_by_machine(const KeyboardLayout& layout, char32_t code_point) {
  return find_layout_character(layout, code_point) != nullptr || find_extended_character(layout, code_point) != nullptr;
}

const LayoutCharacter* find_extended_character(const KeyboardLayout& layout, char32_t code_point) {
  const auto found = std::ranges::find(layout.extended_characters, code_point, &LayoutCharacter::code_point);
  return found != layout.extended_characters.end() ? &*found : nullptr;
}

const LayoutCharacter* find_editing_key(const KeyboardLayout& layout, char32_t code_point) {
  const auto found = std::ranges::find(layout.editing_keys, code_point, &LayoutCharacter::code_point);
  return found != layout.editing_keys.end() ? &*found : nullptr;
}

KeyMatch match_key_token(std::string_view text, std::size_t position, const KeyboardLayout& layout) {
  KeyMatch match;
  char32_t code = 0;
  const auto byte = static_cast<unsigned char>(text[position]);
  if (byte < 0x80) {
    match.consumed = 1;
    if (byte == '\r') {
      // CR LF types a single Enter; a lone CR types nothing.
      match.skip = true;
      return match;
    }
    code = byte == '\t' ? U' ' : byte;
  } else {
    const auto [decoded, length] = decode(text, position);
    code = decoded;
    match.consumed = length;
  }
  const LayoutCharacter* entry = find_layout_character(layout, code);
  if (entry == nullptr) entry = find_editing_key(layout, code);
  if (entry != nullptr) {
    match.found = true;
    match.keys = KeyCombo{entry->first_key, entry->second_key};
  }
  return match;
}

KeySequence text_to_keys(std::string_view text, const KeyboardLayout& layout) {
  KeySequence sequence;
  for (std::size_t position = 0; position < text.size();) {
    const KeyMatch match = match_key_token(text, position, layout);
    if (match.found) {
      sequence.keys.push_back(KeyPress{match.keys, 0});
    } else if (!match.skip) {
      ++sequence.skipped;
    }
    position += match.consumed;
  }
  return sequence;
}

std::expected<std::vector<KeyPress>, std::string> parse_typed_text(std::string_view text, const KeyboardLayout& layout,
                                                                   std::span<const KeyToken> tokens) {
  std::vector<KeyPress> presses;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::string_view rest = text.substr(position);
    const auto token = std::find_if(tokens.begin(), tokens.end(), [&](const KeyToken& candidate) {
      return !candidate.text.empty() && rest.starts_with(candidate.text);
    });
    if (token != tokens.end()) {
      presses.push_back(KeyPress{token->keys, 0});
      position += token->text.size();
      continue;
    }
    const KeyMatch match = match_key_token(text, position, layout);
    if (!match.skip) {
      if (!match.found) {
        return std::unexpected(
            fmt::format(fmt::runtime(devices_msg::cannot_type), text.substr(position, match.consumed)));
      }
      presses.push_back(KeyPress{match.keys, 0});
    }
    position += match.consumed;
  }
  return presses;
}

}  // namespace plena
