#include "pc/dos/default_drive.h"

#include <unistd.h>

#include <string>

namespace pc {

namespace fs = std::filesystem;

bool prepare_default_drive(const fs::path& root) {
  std::error_code ec;
  if (fs::is_directory(root, ec)) return true;
  fs::create_directories(root.parent_path(), ec);
  // Made beside the root and renamed into place, so that an interrupted first run or a
  // second one starting at the same time never leaves a half-made drive.
  const fs::path work = root.string() + ".new-" + std::to_string(::getpid());
  fs::remove_all(work, ec);
  const fs::path dest = work / "ARM" / "LIBRARY";
  fs::create_directories(dest, ec);
  if (ec) return false;
  fs::rename(work, root, ec);
  if (ec) fs::remove_all(work, ec);
  return fs::is_directory(root, ec);
}

}  // namespace pc
