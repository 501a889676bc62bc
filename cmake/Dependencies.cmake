# Debian's packages, then the three libraries scripts/setup.sh builds from Debian's
# source packages into the dependency cache ($PLENUMBRA_DEPS).

if(CMAKE_CROSSCOMPILING AND WIN32)
  # scripts/build-windows.sh: fmt, nlohmann/json and stb come from Debian's -dev packages'
  # headers through a folder of their own, fmt's out-of-line part compiled here once; zlib
  # from mingw-w64's, linked statically.
  set(PLENUMBRA_HEADER_ONLY_DIR "" CACHE PATH "Folder with the header-only libraries for a Windows build")
  if(NOT EXISTS ${PLENUMBRA_HEADER_ONLY_DIR}/fmt/format-inl.h)
    message(FATAL_ERROR "fmt headers not found in '${PLENUMBRA_HEADER_ONLY_DIR}': build with scripts/build-windows.sh")
  endif()
  add_library(plena_fmt STATIC ${CMAKE_CURRENT_LIST_DIR}/fmt.cpp)
  target_include_directories(plena_fmt SYSTEM PUBLIC ${PLENUMBRA_HEADER_ONLY_DIR})
  add_library(fmt::fmt ALIAS plena_fmt)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PLENUMBRA_HEADER_ONLY_DIR})
  set(PLENUMBRA_STB_DIR ${PLENUMBRA_HEADER_ONLY_DIR})
  set(ZLIB_USE_STATIC_LIBS ON)
  # Windows 10 and up, wide-character Win32 calls, and runtimes linked in: the program needs
  # no DLL beside it.
  add_compile_definitions(WINVER=0x0A00 _WIN32_WINNT=0x0A00 UNICODE _UNICODE)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  find_package(fmt REQUIRED)
  find_package(nlohmann_json 3.10 REQUIRED)
  set(PLENUMBRA_STB_DIR /usr/include)
endif()
# stb_image (libstb-dev) decodes the PNG pictures compiled into the program.
if(NOT EXISTS ${PLENUMBRA_STB_DIR}/stb/stb_image.h)
  message(FATAL_ERROR "stb_image.h not found in ${PLENUMBRA_STB_DIR}/stb: run scripts/setup.sh first")
endif()
add_library(plena_stb INTERFACE)
if(NOT PLENUMBRA_STB_DIR STREQUAL "/usr/include")
  target_include_directories(plena_stb SYSTEM INTERFACE ${PLENUMBRA_STB_DIR})
endif()
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
if(PLENUMBRA_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(PLENUMBRA_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    set(PLENUMBRA_BENCH OFF)
  endif()
endif()

if(DEFINED ENV{PLENUMBRA_DEPS})
  set(PLENUMBRA_DEPS_DEFAULT $ENV{PLENUMBRA_DEPS})
else()
  set(PLENUMBRA_DEPS_DEFAULT $ENV{HOME}/.cache/plenumbra-deps)
endif()
set(PLENUMBRA_DEPS ${PLENUMBRA_DEPS_DEFAULT} CACHE PATH "Dependency cache made by scripts/setup.sh")

# The LZMA SDK's C decoder: always needed (the 7z reader).
set(LZMA_SDK_DIR ${PLENUMBRA_DEPS}/src/lzma/C)
if(EXISTS ${LZMA_SDK_DIR}/7zDec.c)
  add_library(plena_lzma_sdk STATIC
    ${LZMA_SDK_DIR}/7zAlloc.c ${LZMA_SDK_DIR}/7zArcIn.c ${LZMA_SDK_DIR}/7zBuf.c
    ${LZMA_SDK_DIR}/7zBuf2.c ${LZMA_SDK_DIR}/7zCrc.c ${LZMA_SDK_DIR}/7zCrcOpt.c
    ${LZMA_SDK_DIR}/7zDec.c ${LZMA_SDK_DIR}/7zFile.c ${LZMA_SDK_DIR}/7zStream.c
    ${LZMA_SDK_DIR}/Bcj2.c ${LZMA_SDK_DIR}/Bra.c ${LZMA_SDK_DIR}/Bra86.c
    ${LZMA_SDK_DIR}/BraIA64.c ${LZMA_SDK_DIR}/CpuArch.c ${LZMA_SDK_DIR}/Delta.c
    ${LZMA_SDK_DIR}/Lzma2Dec.c ${LZMA_SDK_DIR}/LzmaDec.c ${LZMA_SDK_DIR}/Ppmd7.c
    ${LZMA_SDK_DIR}/Ppmd7Dec.c)
  target_include_directories(plena_lzma_sdk SYSTEM PUBLIC ${LZMA_SDK_DIR})
  target_compile_definitions(plena_lzma_sdk PUBLIC Z7_PPMD_SUPPORT Z7_EXTRACT_ONLY)
  set_target_properties(plena_lzma_sdk PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # The SDK reads headers through unaligned loads on purpose where the processor allows them.
  if(PLENUMBRA_SANITIZE OR PLENUMBRA_FUZZ)
    target_compile_options(plena_lzma_sdk PRIVATE -fno-sanitize=alignment)
  endif()
else()
  message(FATAL_ERROR "LZMA SDK not found in ${LZMA_SDK_DIR}: run scripts/setup.sh first")
endif()

if(PLENUMBRA_WITH_UI)
  if(WIN32)
    set(sdl3_folder ${PLENUMBRA_DEPS}/sdl3-windows)
  else()
    set(sdl3_folder ${PLENUMBRA_DEPS}/sdl3)
  endif()
  find_package(SDL3 3.2 CONFIG REQUIRED PATHS ${sdl3_folder} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(IMGUI_DIR ${PLENUMBRA_DEPS}/src/imgui)
  if(NOT EXISTS ${IMGUI_DIR}/imgui.cpp)
    message(FATAL_ERROR "Dear ImGui not found in ${IMGUI_DIR}: run scripts/setup.sh first")
  endif()
  add_library(plena_imgui STATIC
    ${IMGUI_DIR}/imgui.cpp ${IMGUI_DIR}/imgui_draw.cpp ${IMGUI_DIR}/imgui_tables.cpp
    ${IMGUI_DIR}/imgui_widgets.cpp ${IMGUI_DIR}/imgui_demo.cpp
    ${IMGUI_DIR}/backends/imgui_impl_sdl3.cpp ${IMGUI_DIR}/backends/imgui_impl_sdlrenderer3.cpp
    ${PROJECT_SOURCE_DIR}/ui/imgui/item_hooks.cpp)
  target_include_directories(plena_imgui SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
  target_include_directories(plena_imgui PRIVATE ${PROJECT_SOURCE_DIR})
  # The item hooks let the drawn interface's tests find widgets by label; they cost one
  # test of a flag per item while nobody listens. Public: the flag changes imgui_internal.h.
  target_compile_definitions(plena_imgui PUBLIC IMGUI_ENABLE_TEST_ENGINE)
  target_link_libraries(plena_imgui PUBLIC SDL3::SDL3)
  # The binary goes beside nothing of the cache: find SDL3 through the run path.
  set(CMAKE_BUILD_RPATH ${PLENUMBRA_DEPS}/sdl3/lib)
endif()

if(DEFINED ENV{PLENUMBRA_TESTDATA})
  set(PLENUMBRA_TESTDATA_DEFAULT $ENV{PLENUMBRA_TESTDATA})
else()
  get_filename_component(PLENUMBRA_TESTDATA_DEFAULT ${PROJECT_SOURCE_DIR}/../shared/testdata ABSOLUTE)
endif()
