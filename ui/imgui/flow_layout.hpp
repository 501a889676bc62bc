#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

namespace plena::frontend {

// Widths of the common widgets as ImGui will draw them, the label up to any "##".
float text_width(std::string_view label);
float button_width(std::string_view label);
float box_width(std::string_view label);  // a check box or a radio button with its label

// Rows of widgets that stay on one line while they fit and carry on at the start of the
// next line when the window is too narrow: the wording of some languages does not fit a
// small main window.
//
// Puts the next widget, `width` wide, on the line of the previous one when it fits there.
void same_line_if_fits(float width);
// The lines a row of widgets of these widths takes in `available` pixels.
int flow_lines(std::span<const float> widths, float available);
inline int flow_lines(std::initializer_list<float> widths, float available) {
  return flow_lines(std::span<const float>(widths.begin(), widths.size()), available);
}

// Text shown greyed and wrapped at the window's edge.
void disabled_text_wrapped(std::string_view text);

}  // namespace plena::frontend
