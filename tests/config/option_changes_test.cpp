/*
 * Checks which option values count as changed against a base, and whether a set of changes forces
 * the machine to restart.
 */
#include <gtest/gtest.h>

#include "config/option_changes.hpp"

namespace plena::config {
namespace {

using nlohmann::json;

MachineDefinition machine_with_options() {
  MachineDefinition definition;
  definition.id = "zx-spectrum-48k";
  // Keeps the default for requires_reset, so changing this option alone needs no restart.
  MachineOption fast;
  fast.id = "fast_load";
  MachineOption issue;
  issue.id = "issue";
  issue.requires_reset = true;
  definition.options = {fast, issue};
  return definition;
}

TEST(OptionChanges, OnlyNewOrDifferentValuesCount) {
  const OptionValues base{{"fast_load", true}, {"volume", 1}, {"issue", "3"}};
  // JSON numbers compare by value, so 1 and 1.0 are equal. An id missing from the new values, as
  // in the empty set below, is no change.
  const OptionValues values{{"fast_load", true}, {"volume", 1.0}, {"issue", "2"}, {"extra", false}};
  EXPECT_EQ(changed_options(base, values), (OptionValues{{"issue", "2"}, {"extra", false}}));
  EXPECT_TRUE(changed_options(base, {}).empty());
}

TEST(OptionChanges, RestartIsNeededForUnknownIdsAndResetOptions) {
  const auto definition = machine_with_options();
  struct Case {
    OptionValues values;
    bool restart;
  };
  // One option that needs a reset is enough, and an id the machine does not define is treated the
  // same way.
  const Case cases[] = {
      {{}, false},
      {{{"fast_load", false}}, false},
      {{{"fast_load", false}, {"issue", "2"}}, true},
      {{{"mystery", 1}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(options_need_restart(definition, c.values), c.restart) << json(c.values);
}

}  // namespace
}  // namespace plena::config
