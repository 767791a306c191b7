// The per-user C: folder, made on first use with an empty C:\ARM\LIBRARY\, where the library
// list looks for the coprocessor's programs.
#pragma once

#include <filesystem>

namespace pc {

// When `root` does not exist yet, makes it with ARM/LIBRARY/ inside. The folder appears whole
// or not at all. False when it does not exist afterwards.
bool prepare_default_drive(const std::filesystem::path& root);

}  // namespace pc
