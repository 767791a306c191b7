# Writes OUTPUT, the C++ definition of frontend::shipped_library() (src/frontend/
# shipped_library.h), holding the bytes of every file of FILES: NAME=PATH entries separated
# by "|".
#
#   cmake -DOUTPUT=shipped_library.cpp -DFILES=HELLO.AXE=/path/HELLO.AXE|... -P embed.cmake
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS files)
  string(REGEX MATCH "^[^=]+" name "${entry}")
  string(REGEX REPLACE "^[^=]+=" "" path "${entry}")
  file(READ "${path}" hex HEX)
  if(hex STREQUAL "")
    message(FATAL_ERROR "${path} is empty: a shipped program has bytes")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 32 bytes, so that the source stays readable in an editor.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const uint8_t k${index}[] = {\n    ${bytes}};\n")
  string(APPEND table "      {\"${name}\", {k${index}, sizeof k${index}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}" "// Made by copro/embed.cmake from the built coprocessor programs.
#include \"frontend/shipped_library.h\"

namespace frontend {

namespace {
${arrays}}  // namespace

std::vector<vantrel::LibraryFile> shipped_library() {
  return {
${table}  };
}

}  // namespace frontend
")
