// A host folder for one fuzz program's drive, under a temporary parent that also holds a
// folder outside the drive: a few seed entries inside (files, folders, a name the host keeps
// in lower case, one no DOS name can reach, a read-only file and symbolic links to outside
// and inside),
// put back as they were whenever an input has changed anything (only the names of the root
// it changed, where it can), folders whose times stand still as the fixtures' clocks do, and
// a watch on everything outside that reports any access that left the root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/dos/host_tree.h"

namespace fuzz {

class ScratchDrive {
 public:
  // Names inside the root that lead outside; DOS must never reach anything through them.
  static constexpr const char* kOutsideLinks[] = {"OUT", "SECRET.TXT"};

  // The entries the root starts with: the full set; the files and folders the resident's
  // commands work on, with the links; or none, for targets that only read files they put
  // there. DOS lists a folder at every lookup, so fewer entries make a quicker drive.
  enum class Seed { Full, Files, Empty };

  explicit ScratchDrive(Seed kind = Seed::Full);
  ~ScratchDrive();
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // A DOS drive on the root that notes every change made through it.
  std::unique_ptr<pc::Drive> drive(pc::HostTree::Resolve how = pc::HostTree::Resolve::Auto);

  // Writes a file at the root, as a host user would put it there; `name` is a DOS name in
  // capitals, and changes made to the file through DOS are undone with it.
  void put(const std::string& name, std::string_view bytes);
  // Puts the seed entries back when anything changed since the last time.
  void restore();
  // What reached outside the root since the last call (empty when nothing did).
  std::string escapes();
  // A digest of every name, size and mode under the root that DOS can see.
  uint64_t digest() const;

 private:
  void seed();
  void seed_entries(const std::string& only);
  void undo_names();
  static void set_seed_time(const std::filesystem::path& p);
  void note_change(const pc::DosPath& p);
  void note_moved(const pc::DosPath& folder);
  void keep_still();

  Seed seed_;
  std::filesystem::path parent_, root_, outside_;
  bool changed_ = false;                    // the root itself changed: the whole seed again
  std::set<std::string> changed_names_;     // DOS names of the root changed, or beneath them
  std::vector<std::filesystem::path> put_;  // files put since, when nothing else changed
  std::vector<std::string> put_names_;      // and their DOS names
  // Folders beneath the root whose host times the drive's changes may have moved since DOS
  // last looked; all of them after a disk reset. The root's own time DOS never shows.
  std::vector<pc::DosPath> moved_;
  bool moved_all_ = false;
  std::optional<pc::HostTree> tree_;  // the root, walked without following any link
  int watch_fd_ = -1;
};

}  // namespace fuzz
