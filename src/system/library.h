// Keeping a drive's \ARM\LIBRARY\ current with the coprocessor programs a build ships. A
// manifest kept outside the drive (nothing in the emulated PC can see or change it) holds the
// SHA-256 and size of every file this wrote. A library file that still matches its entry is
// ours and is replaced by a newer one; any other file of a shipped name is the user's and is
// never overwritten: the user is told once for each shipped version that was not installed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "system/config.h"

namespace vantrel {

struct LibraryOutcome {
  std::vector<std::string> kept;    // shipped names whose file is the user's (newly told)
  std::vector<std::string> failed;  // shipped names that could not be written
  bool manifest_failed = false;     // the manifest could not be written
};

// Brings `dir` up to date with `files`, the manifest at `manifest` recording what was written.
// Files of other names are never touched; a shipped file the user deleted is written again.
LibraryOutcome keep_library(const std::filesystem::path& dir, const std::vector<LibraryFile>& files,
                            const std::filesystem::path& manifest);

// Where the manifest of a drive folder's library lives: beside the folder, as FOLDER.shipped.
std::filesystem::path library_manifest(const std::filesystem::path& folder);

}  // namespace vantrel
