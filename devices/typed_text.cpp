/*
 * Turns text into key presses for an emulated keyboard, each with the number of released frames
 * that go before it. Both converters walk the text with match_key_token, which decodes one
 * character and looks it up in the layout, and pass each combination through a WaitRule that
 * remembers the one before. text_to_keys counts what it cannot type and goes on, while
 * parse_typed_text also accepts named tokens and fails at the first unknown character. hold_keys
 * and plain_presses then rework the waits of a finished list.
 */
#include "devices/typed_text.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "devices/devices_messages.hpp"

namespace plena {

namespace {

constexpr char32_t replacement_character = 0xFFFD;
constexpr char32_t line_feed = 10;
// Used by parse_typed_text alone; in text_to_keys the first press has a wait of 0.
constexpr std::uint32_t first_press_wait = 8;
// Released frames before a press: long after Enter, while the machine runs the line;
// longer for a repeated key, which the keyboard scan must see released.
constexpr std::uint32_t wait_after_enter = 50;
constexpr std::uint32_t wait_same_key = 6;
constexpr std::uint32_t wait_other_key = 3;

// Decodes one UTF-8 sequence; a cut or broken one is U+FFFD. Overlong forms pass.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t position) {
  // The position must lie inside the text. C2 A3, for instance, decodes as (0x02 << 6) | 0x23 =
  // 0xA3, the pound sign.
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
  // Consuming just the bytes that are left keeps the caller's position from passing the end of the
  // text.
  if (left < length) {
    return {replacement_character, left};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if (next < 0x80 || next > 0xBF) {
      // The whole length announced by the lead byte is consumed, so a broken sequence counts as
      // one character.
      return {replacement_character, length};
    }
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

// Gives each press its wait from the combination pressed before it.
class WaitRule {
 public:
  // If the layout has no line feed, enter_key_ stays empty and the long wait is never used.
  explicit WaitRule(const KeyboardLayout& layout) {
    if (const LayoutCharacter* enter = find_layout_character(layout, line_feed)) {
      enter_key_ = enter->first_key;
    }
  }

  // Main keys A, A, Enter, B get waits 0, 6, 3 and 50. Enter is tested first, so a second Enter
  // also waits 50 and not 6.
  KeyPress next(const KeyCombo& keys) {
    std::uint32_t wait = 0;
    if (previous_) {
      const std::string_view before = previous_->main_key();
      if (!enter_key_.empty() && before == enter_key_) {
        wait = wait_after_enter;
      } else if (before == keys.main_key()) {
        wait = wait_same_key;
      } else {
        wait = wait_other_key;
      }
    }
    previous_ = keys;
    return KeyPress{keys, wait};
  }

 private:
  std::string_view enter_key_;
  std::optional<KeyCombo> previous_;
};

}  // namespace

// Returns the first match, or null; the pointer leads into the layout and is valid only as long as
// its entries are.
const LayoutCharacter* find_layout_character(const KeyboardLayout& layout, char32_t code_point) {
  for (const LayoutCharacter& entry : layout.characters) {
    if (entry.code_point == code_point) {
      return &entry;
    }
  }
  return nullptr;
}

// This also accepts extended characters, which match_key_token does not look up, so true here does
// not promise that the converters below can type the character.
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

// The position must lie inside the text. At least one byte is consumed in every case, which is
// what makes the callers' loops end.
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
    // A tab is typed as a space.
    code = byte == '\t' ? U' ' : byte;
  } else {
    const auto [decoded, length] = decode(text, position);
    code = decoded;
    match.consumed = length;
  }
  const LayoutCharacter* entry = find_layout_character(layout, code);
  // The layout's characters take precedence over an editing key with the same code.
  if (entry == nullptr) entry = find_editing_key(layout, code);
  if (entry != nullptr) {
    match.found = true;
    match.keys = KeyCombo{entry->first_key, entry->second_key};
  }
  return match;
}

KeySequence text_to_keys(std::string_view text, const KeyboardLayout& layout) {
  KeySequence sequence;
  WaitRule waits(layout);
  for (std::size_t position = 0; position < text.size();) {
    const KeyMatch match = match_key_token(text, position, layout);
    if (match.found) {
      sequence.keys.push_back(waits.next(match.keys));
    } else if (!match.skip) {
      // Skipped characters do not reach the WaitRule, so the next wait still depends on the last
      // key really pressed.
      ++sequence.skipped;
    }
    position += match.consumed;
  }
  return sequence;
}

std::expected<std::vector<KeyPress>, std::string> parse_typed_text(std::string_view text, const KeyboardLayout& layout,
                                                                   std::span<const KeyToken> tokens) {
  std::vector<KeyPress> presses;
  WaitRule waits(layout);
  std::size_t position = 0;
  while (position < text.size()) {
    const std::string_view rest = text.substr(position);
    // Tokens are tried before single characters and the first in list order wins, so a token that
    // begins another must come after it. Empty ones are passed over, since they would match
    // without moving the position.
    const auto token = std::find_if(tokens.begin(), tokens.end(), [&](const KeyToken& candidate) {
      return !candidate.text.empty() && rest.starts_with(candidate.text);
    });
    if (token != tokens.end()) {
      presses.push_back(waits.next(token->keys));
      position += token->text.size();
      continue;
    }
    const KeyMatch match = match_key_token(text, position, layout);
    if (!match.skip) {
      if (!match.found) {
        // Presses gathered so far are dropped: the caller gets either the whole text or an error
        // quoting the character.
        return std::unexpected(
            fmt::format(fmt::runtime(devices_msg::cannot_type), text.substr(position, match.consumed)));
      }
      presses.push_back(waits.next(match.keys));
    }
    position += match.consumed;
  }
  if (!presses.empty()) {
    presses.front().wait = first_press_wait;
  }
  return presses;
}

std::vector<KeyPress> hold_keys(std::span<const KeyPress> presses, std::uint32_t frames, std::uint32_t minimum_wait) {
  // Zero frames count as one, so no press is lost.
  const std::uint32_t copies = std::max<std::uint32_t>(frames, 1);
  std::vector<KeyPress> held;
  held.reserve(static_cast<std::size_t>(copies) * presses.size());
  for (const KeyPress& press : presses) {
    // Only the first copy carries the wait; the others have 0, so the key stays down. With 3
    // frames, a wait of 2 and a minimum of 5, the waits are 5, 0, 0.
    held.push_back(KeyPress{press.keys, std::max(press.wait, minimum_wait)});
    for (std::uint32_t i = 1; i < copies; ++i) {
      held.push_back(KeyPress{press.keys, 0});
    }
  }
  return held;
}

std::vector<KeyPress> plain_presses(std::vector<KeyPress> presses) {
  for (std::size_t i = 0; i < presses.size(); ++i) {
    // Equal neighbours need one released frame to count as two presses: A, A, B gets 0, 1, 0. The
    // copies made by hold_keys would be split up by this as well.
    presses[i].wait = i > 0 && presses[i].keys == presses[i - 1].keys ? 1 : 0;
  }
  return presses;
}

}  // namespace plena
