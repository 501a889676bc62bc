/*
 * Builds the help and version texts as strings. The option table is walked once for each group, so
 * options appear under their group's heading in table order.
 */
#include "app/usage.hpp"

#include <fmt/format.h>

#include "app/messages.hpp"
#include "app/options.hpp"

namespace plena::cli {

std::string print_usage() {
  std::string out(msg::usage_first_line);
  for (std::size_t g = 0; g < option_group_count; ++g) {
    const auto group = static_cast<OptionGroup>(g);
    out += fmt::format("\n{}:\n", option_group_name(group));
    for (const OptionSpec& spec : option_table()) {
      if (spec.group != group) continue;
      std::string left = fmt::format("  -{}", spec.names[0]);
      if (!spec.metavar.empty()) left += fmt::format(" {}", spec.metavar);
      // A left part that fills the column keeps its whole metavar and one blank.
      if (left.size() < usage_column) {
        // A left part of 12 characters gets 16 blanks. One of exactly 28 takes the other branch,
        // since padding would leave nothing between it and the description.
        left.resize(usage_column, ' ');
      } else {
        left += ' ';
      }
      out += left;
      out += spec.description;
      bool first = true;
      for (std::size_t n = 1; n < spec.names.size(); ++n) {
        // Empty name slots are skipped, so `first`, not `n`, tells whether the bracket is still to
        // be opened.
        if (spec.names[n].empty()) continue;
        out += first ? " (" : ", ";
        out += fmt::format("-{}", spec.names[n]);
        first = false;
      }
      if (!first) out += ')';
      out += '\n';
    }
  }
  out += msg::usage_footer;
  return out;
}

std::string short_help_text() { return fmt::format(msg::short_help, msg::version); }

std::string version_text() { return fmt::format(msg::version_line, msg::version); }

}  // namespace plena::cli
