# Helpers every folder uses, so each folder's CMakeLists.txt stays a few lines.

set(PLENUMBRA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# plena_library(<name> SOURCES ... [DEPS ...]): one static library per source folder,
# named plena_<name>, with the project root on its include path.
function(plena_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(plena_${name} STATIC ${ARG_SOURCES})
  target_include_directories(plena_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(plena_${name} PRIVATE ${PLENUMBRA_WARNINGS})
  target_link_libraries(plena_${name} PUBLIC ${ARG_DEPS})
endfunction()

# plena_test(<name> SOURCES ... [DEPS ...] [LABELS label] [ENVIRONMENT VAR=value]): one
# GoogleTest executable, its cases registered with CTest one by one. Test discovery passes
# properties on as a flat list, so each of LABELS and ENVIRONMENT takes one value.
function(plena_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PLENUMBRA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} plena_test_support GTest::gtest GTest::gtest_main)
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
