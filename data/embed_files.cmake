# Writes a C++ source that holds the data files as byte arrays and one table of them.
# Run as: cmake -DDATA_DIR=<folder> -DFILES=<a,b,...> -DOUTPUT=<file.cpp> [-DFUNCTION=<name>]
#         [-DHEADER=<include>] -P embed_files.cmake
# FUNCTION names the table's function (embedded_files), declared in HEADER
# (data/embedded_data.hpp), so that a second table can keep other files apart.
# FILES are paths relative to DATA_DIR with forward slashes; the table lists them in
# ascending byte order, which is the order the catalogue loads them in.

foreach(var DATA_DIR FILES OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_files.cmake: falta -D${var}")
  endif()
endforeach()

if(NOT DEFINED FUNCTION)
  set(FUNCTION embedded_files)
endif()
if(NOT DEFINED HEADER)
  set(HEADER data/embedded_data.hpp)
endif()

string(REPLACE "," ";" files "${FILES}")
list(SORT files COMPARE STRING CASE SENSITIVE)

set(arrays "")
set(rows "")
set(index 0)
foreach(relative IN LISTS files)
  if(NOT relative MATCHES "^[A-Za-z0-9_./-]+$")
    message(FATAL_ERROR "embed_files.cmake: ruta no admitida: ${relative}")
  endif()
  file(READ "${DATA_DIR}/${relative}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  if(size EQUAL 0)
    # A zero-length array is not valid C++; an empty file becomes an empty view.
    string(APPEND rows "    {\"${relative}\", {}},\n")
  else()
    # 32 bytes a line, each as a character literal.
    string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND arrays "// ${relative}\nconstexpr char file_${index}[] = {\n${bytes}\n};\n\n")
    string(APPEND rows "    {\"${relative}\", {file_${index}, ${size}}},\n")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated at build time by data/embed_files.cmake from the files under data/.
// Edit those files, never this one.
#include \"${HEADER}\"

namespace plena {
namespace {

${arrays}constexpr EmbeddedFile files[] = {
${rows}};

}  // namespace

std::span<const EmbeddedFile> ${FUNCTION}() { return files; }

}  // namespace plena
")

file(WRITE "${OUTPUT}.tmp" "${content}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
