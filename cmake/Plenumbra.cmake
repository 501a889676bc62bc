# Helpers every folder uses, so each folder's CMakeLists.txt stays a few lines.

set(PLENUMBRA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# One precompiled header for every library. fmt is linked here as in every library, so that
# they all see its definitions (FMT_SHARED) as the header was compiled with them, or it
# would go unused.
option(PLENUMBRA_PCH "Precompile the headers most sources include" ON)
if(PLENUMBRA_PCH)
  add_library(plena_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_compile_options(plena_pch PRIVATE ${PLENUMBRA_WARNINGS})
  target_link_libraries(plena_pch PRIVATE fmt::fmt nlohmann_json::nlohmann_json)
  target_precompile_headers(plena_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/precompiled.hpp)
endif()

# plena_library(<name> SOURCES ... [DEPS ...]): one static library per source folder,
# named plena_<name>, with the project root on its include path.
function(plena_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(plena_${name} STATIC ${ARG_SOURCES})
  target_include_directories(plena_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(plena_${name} PRIVATE ${PLENUMBRA_WARNINGS})
  target_link_libraries(plena_${name} PUBLIC ${ARG_DEPS})
  # A library without fmt (the embedded data, the CPU) has no use for the header, and would
  # be refused it for fmt's missing definitions.
  if(TARGET plena_pch AND "fmt::fmt" IN_LIST ARG_DEPS)
    target_precompile_headers(plena_${name} REUSE_FROM plena_pch)
  endif()
endfunction()

# The code under test is in the libraries, built at the build type's level; a test program's
# own code is set-up and assertions, on which -O2 spent a third of the whole build to no gain
# and -O1 still half the tests' compile time. The exercisers' harness keeps the build type's
# level (tests/cpu).
set(PLENUMBRA_TEST_OPTIMIZE $<$<NOT:$<CONFIG:Debug>>:-Og>)

# plena_test(<name> SOURCES ... [DEPS ...] [LABELS label] [ENVIRONMENT VAR=value]): one
# GoogleTest executable, its cases registered with CTest one by one. Test discovery passes
# properties on as a flat list, so each of LABELS and ENVIRONMENT takes one value.
function(plena_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PLENUMBRA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} plena_test_support GTest::gtest GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${PLENUMBRA_TEST_OPTIMIZE})
  if(TARGET plena_test_pch)
    target_precompile_headers(${name} REUSE_FROM plena_test_pch)
  endif()
  list(LENGTH ARG_LABELS label_count)
  list(LENGTH ARG_ENVIRONMENT environment_count)
  if(label_count GREATER 1 OR environment_count GREATER 1)
    message(FATAL_ERROR "plena_test(${name}): LABELS and ENVIRONMENT take one value each")
  endif()
  set(props "")
  if(ARG_LABELS)
    list(APPEND props LABELS ${ARG_LABELS})
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT ${ARG_ENVIRONMENT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
