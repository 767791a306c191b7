// The coprocessor programs this build ships (HELLO.AXE, DHRY.AXE, the demonstrations' partners
// KOVAA.AX1 and LUMEA.AX1), carried in the binary itself so that they are there wherever it is
// moved, installed or rebuilt. The definition is made by the build (copro/embed.cmake).
#pragma once

#include <vector>

#include "system/config.h"

namespace frontend {

std::vector<vantrel::LibraryFile> shipped_library();

}  // namespace frontend
