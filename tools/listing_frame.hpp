#pragma once
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "defs/machine_definition.hpp"

namespace plena::cli {

// Exit codes of the listing commands.
inline constexpr int listing_done = 0;
inline constexpr int listing_not_found = 3;      // no visible machine matches; validate findings
inline constexpr int listing_roms_missing = 5;   // verifyroms: a machine's boot ROMs are incomplete
inline constexpr int listing_output_failed = 7;  // the output stream failed

// The text padded with spaces to `width` bytes; a text already that long gets one
// space after it instead, so that columns never touch.
std::string pad_column(std::string_view text, std::size_t width);

// The visible machines, in catalogue order, whose id matches the pattern or whose
// MAME name is not empty and matches it; every visible machine without a pattern.
std::vector<const MachineDefinition*> filter_machines(std::span<const MachineDefinition> catalogue,
                                                      std::optional<std::string_view> pattern);

void print_no_match(std::optional<std::string_view> pattern, std::ostream& out);

// The stream is tested once, after everything was written. It is flushed first: a
// buffered standard output only learns at the flush that its file cannot take the text.
int output_result(std::ostream& out, int result = listing_done);

}  // namespace plena::cli
