/*
 * Has C code fill the table and reads it back from C++, so a difference in layout or calling
 * between the two languages shows up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "sdk/plena_core.h"

// C linkage keeps the name unmangled, which lets the linker find the function compiled as C.
extern "C" uint32_t plena_c_header_probe(plena_core_api* table, plena_core_info* info);

namespace {

TEST(PlenaCoreHeader, BuiltAsCAndCppAgreeOnTheTable) {
  static_assert(sizeof(void*) != 8 || sizeof(plena_core_api) == 296);
  static_assert(sizeof(void*) != 8 || sizeof(plena_media_unit) == 40);
  plena_core_api table{};
  plena_core_info info{};
  EXPECT_EQ(plena_c_header_probe(&table, &info), PLENA_HOST_PIXEL_FORMAT);
  EXPECT_EQ(table.contract_version, 7u);
  EXPECT_EQ(table.table_size, 296u);
  EXPECT_EQ(std::string_view(info.id), "c");
  ASSERT_EQ(info.machine_count, 1u);
  EXPECT_EQ(std::string_view(info.machine_ids[0]), "c-machine");
}

}  // namespace
