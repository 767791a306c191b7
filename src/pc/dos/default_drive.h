// The per-user C: folder, made on first use with the coprocessor's programs in
// C:\ARM\LIBRARY\, so that the ARM command finds them where the library list looks.
#pragma once

#include <filesystem>

namespace pc {

// When `root` does not exist yet, makes it with every file under `library` copied to
// ARM/LIBRARY/ (the folder is made either way; a missing `library` copies nothing). The
// folder appears whole or not at all. False when it does not exist afterwards.
bool prepare_default_drive(const std::filesystem::path& root, const std::filesystem::path& library);

}  // namespace pc
