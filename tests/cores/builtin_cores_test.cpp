/*
 * Checks that the test core is the first entry in the list of built-in cores and that its
 * operation table has no null pointer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/plena_core.h"

namespace {

TEST(BuiltinCores, TheTestCoreComesFirst) {
  ASSERT_NE(plena_builtin_cores[0], nullptr);
  const plena_core_api* api = plena_builtin_cores[0]();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api, plena_core_entry_test());
  plena_core_info info{};
  ASSERT_EQ(api->info(&info), PLENA_STATUS_OK);
  EXPECT_STREQ(info.id, "test");
  // Every slot of the table is filled.
  const auto* slots = reinterpret_cast<const unsigned char*>(api) + 8;
  for (std::size_t slot = 0; slot < 36; ++slot) {
    void* pointer = nullptr;
    // Copying the bytes reads a function pointer without naming its type; slot n starts 8 + n *
    // sizeof(void*) bytes into the table.
    std::memcpy(&pointer, slots + slot * sizeof(void*), sizeof(void*));
    EXPECT_NE(pointer, nullptr) << slot;
  }
}

}  // namespace
