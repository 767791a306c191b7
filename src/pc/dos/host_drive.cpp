/*
 * Answers DOS file calls from a host folder by turning a DOS path into a host folder and an entry
 * in it. The calls on a path go through place(), which walks the parent folders with host_dir()
 * and looks up each name with find(); find() tries the upper-case spelling first and otherwise
 * scans the folder. Files still being made are merged into what a scan finds, so they are seen
 * under their DOS names. Calls that change an entry first drop the remembered lookup with
 * touched(), and those that alter a folder's names also make names_ forget that folder.
 */
#include "pc/dos/host_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/dos/host_file.h"
#include "pc/dos/stamp.h"

namespace pc {

using namespace dos_error;

namespace {

DirEntry entry_of(const FcbName& name, const struct stat& st, const OpenStamps& stamps) {
  DirEntry e;
  e.name = name;
  e.attributes = S_ISDIR(st.st_mode) ? attr::kDirectory : attr::kArchive;
  // Read-only means that no write bit is set for owner, group or others; 0444 is read-only, 0644
  // is not.
  if ((st.st_mode & 0222) == 0) e.attributes |= attr::kReadOnly;
  // DOS sizes have 32 bits, so a larger file shows as 4294967295 bytes instead of wrapping to a
  // small number.
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  e.stamp = stamps.of(st);
  return e;
}

}  // namespace

HostDrive::HostDrive(const std::string& root, HostTree::Resolve how, FolderNames::Now now)
    : tree_(root, how), names_(std::make_shared<FolderNames>(std::move(now))) {}

// The host call is made while the arguments are evaluated, so the names are forgotten after the
// change, and also when it failed. The result code passes through untouched.
uint16_t HostDrive::changed(int dir, uint16_t rc) {
  names_->forget(folder_id(dir));
  return rc;
}

std::optional<HostDrive::HostEntry> HostDrive::visible(int dir_fd, const std::string& dir,
                                                       const std::string& host,
                                                       const FcbName& name) const {
  struct stat st;
  // The entry itself is examined first, without following a link. For a link, the tree_.stat()
  // below then overwrites st with the target's data, so type, size and stamp are the target's.
  if (::fstatat(dir_fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  const bool link = S_ISLNK(st.st_mode);
  // A symlink counts only when it resolves beneath the root.
  if (link && tree_.stat(join(dir, host), st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
  // Hard links are counted for regular files only, since a folder commonly has a link count above
  // one without having other names.
  return HostEntry{host, entry_of(name, st, *stamps_),
                   link || (S_ISREG(st.st_mode) && st.st_nlink > 1)};
}

Result<std::vector<HostDrive::HostEntry>> HostDrive::scan(int dir_fd, const std::string& dir,
                                                          const FcbName* only) {
  using R = Result<std::vector<HostEntry>>;
  const auto listing = names_->of(dir_fd);
  if (!listing.ok()) return R::fail(listing.error);
  std::vector<HostEntry> out;
  for (const HostName& n : *listing.value.names) {
    if (only && n.dos != *only) continue;
    // The listing gives only names; each is looked at again on the host, so one that has gone
    // since is left out.
    if (auto e = visible(dir_fd, dir, n.host, n.dos)) out.push_back(std::move(*e));
  }
  // Host names differing only in case are one DOS name: the upper-case one wins, then the
  // first in byte order, so the same file is found every time.
  std::sort(out.begin(), out.end(), [](const HostEntry& a, const HostEntry& b) {
    if (a.entry.name != b.entry.name) return a.entry.name < b.entry.name;
    // With "demo.txt", "Demo.txt" and "DEMO.TXT" on the host, "DEMO.TXT" sorts first. Without it
    // "Demo.txt" does, as D comes before d in byte order. The unique() below keeps the first of
    // each name.
    const bool au = dos_text(a.entry.name) == a.host, bu = dos_text(b.entry.name) == b.host;
    if (au != bu) return au;
    return a.host < b.host;
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const HostEntry& a, const HostEntry& b) {
                          return a.entry.name == b.entry.name;
                        }),
            out.end());
  // Files being made afresh stand in for the entries of their names, or join the list.
  bool added = false;
  for (const auto& r : replacements_->in(listing.value.folder)) {
    if (only && r->name() != *only) continue;
    struct stat st;
    if (::fstat(r->fd(), &st) != 0) continue;
    // The host name here is the temporary's, so calls that use the entry's host name reach the new
    // contents. The entry also carries the replacement, which open(), create() and remove() check
    // for.
    HostEntry e{r->temp(), entry_of(r->name(), st, *stamps_), false, r};
    const auto it = std::find_if(out.begin(), out.end(),
                                 [&](const HostEntry& h) { return h.entry.name == r->name(); });
    if (it != out.end()) {
      *it = std::move(e);
    } else {
      out.push_back(std::move(e));
      added = true;
    }
  }
  if (added)
    std::sort(out.begin(), out.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.entry.name < b.entry.name; });
  return out;
}

Result<std::optional<HostDrive::HostEntry>> HostDrive::find(const std::string& dir,
                                                            const FcbName& name) {
  using R = Result<std::optional<HostEntry>>;
  // A look at one name in the root needs no folder opened: the tree holds the root.
  Fd fd;
  // For any other folder the descriptor opened here serves both the quick look and the full scan.
  if (!dir.empty() && !(fd = Fd(tree_.open(dir, O_RDONLY | O_DIRECTORY))).valid())
    return R::fail(kPathNotFound);
  const int at = dir.empty() ? tree_.root() : fd.get();
  // The upper-case host name wins over its other spellings, so when it is there and
  // visible no listing is needed; a file being made afresh under the name stands in for it.
  if (!replacements_->any() || replacements_->count_in(folder_id(at)) == 0) {
    const std::string upper = dos_text(name);
    // The spelling must convert back to the same DOS name, as it would in a scan. If it does not,
    // or no visible entry has it, the scan below decides.
    if (host_to_dos(upper) == name)
      if (auto e = visible(at, dir, upper, name)) return std::optional<HostEntry>(*e);
  }
  // Only the root can arrive here without a descriptor; it is opened now because scan() has to
  // list it.
  if (!fd.valid() && !(fd = Fd(tree_.open(dir, O_RDONLY | O_DIRECTORY))).valid())
    return R::fail(kPathNotFound);
  auto entries = scan(fd.get(), dir, &name);
  if (!entries.ok()) return R::fail(entries.error);
  if (entries.value.empty()) return std::optional<HostEntry>();
  return std::optional<HostEntry>(std::move(entries.value.front()));
}

// Walks the first `levels` names from the root, collecting the host's own spelling of each. For
// ARM\DEMO\A.TXT and two levels, host folders "arm" and "Demo" are found in turn. A name that is
// missing or is not a folder ends the walk with path not found; zero levels give the empty string,
// the root.
Result<std::string> HostDrive::host_dir(const DosPath& path, size_t levels) {
  std::string dir;
  for (size_t i = 0; i < levels; ++i) {
    auto e = find(dir, path[i]);
    if (!e.ok() || !e.value || !(e.value->entry.attributes & attr::kDirectory))
      return Result<std::string>::fail(kPathNotFound);
    dir = join(dir, e.value->host);
  }
  return dir;
}

Result<HostDrive::Place> HostDrive::place(const DosPath& path) {
  // The remembered place serves only for the same path and while the change count of names_ stands
  // where it did.
  if (looked_valid_ && looked_.changes == names_->changes() && looked_.path == path)
    return looked_.place;
  // The path must not be empty, or size() - 1 wraps round; callers deal with the root before they
  // come here.
  auto dir = host_dir(path, path.size() - 1);
  if (!dir.ok()) return Result<Place>::fail(dir.error);
  auto e = find(dir.value, path.back());
  if (!e.ok()) return Result<Place>::fail(kPathNotFound);
  // A missing last name is not an error here: the place comes back without an entry, and the
  // caller decides whether that means file not found or room for a new one.
  Place p{std::move(dir.value), std::move(e.value)};
  // Outside a DOS call nothing is remembered, since the host may change the folder between calls.
  if (in_call_) {
    looked_.path = path;
    looked_.place = p;
    looked_.changes = names_->changes();
    looked_valid_ = true;
  }
  return p;
}

void HostDrive::touched() {
  looked_valid_ = false;
  looked_.place.entry.reset();
}

// Runs at both ends of a DOS call. Clearing the lookup each time keeps one call's answer from
// reaching the next.
void HostDrive::dos_call(bool begins) {
  in_call_ = begins;
  touched();
  names_->hold(begins);
}

void HostDrive::flush() {
  touched();
  replacements_->flush();
}

Result<DirEntry> HostDrive::stat(const DosPath& path) {
  // The root has no parent folder to look it up in, so its entry is built from the folder itself,
  // with a name of blanks.
  if (path.empty()) {
    struct stat st;
    if (tree_.stat("", st) != 0) return Result<DirEntry>::fail(kPathNotFound);
    DirEntry root = entry_of(FcbName{}, st, *stamps_);
    root.name.fill(' ');
    return root;
  }
  auto p = place(path);
  if (!p.ok()) return Result<DirEntry>::fail(p.error);
  if (!p.value.entry) return Result<DirEntry>::fail(kFileNotFound);
  return p.value.entry->entry;
}

Result<std::vector<DirEntry>> HostDrive::list(const DosPath& dir) {
  using R = Result<std::vector<DirEntry>>;
  // All the names are folders here, unlike in place(), so the whole path is walked; an empty path
  // lists the root.
  auto host = host_dir(dir, dir.size());
  if (!host.ok()) return R::fail(host.error);
  Fd fd(tree_.open(host.value, O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) return R::fail(kPathNotFound);
  auto entries = scan(fd.get(), host.value, nullptr);
  if (!entries.ok()) return R::fail(entries.error);
  std::vector<DirEntry> out;
  for (const HostEntry& e : entries.value) out.push_back(e.entry);
  return out;
}

Result<std::unique_ptr<DiscFile>> HostDrive::open_host(const std::string& rel, int flags) {
  using R = Result<std::unique_ptr<DiscFile>>;
  // O_NONBLOCK keeps the open from waiting if the name has become a pipe since the lookup; the
  // fstat() below then refuses anything but a regular file.
  Fd fd(tree_.open(rel, flags | O_NONBLOCK | O_NOCTTY, 0666));
  if (!fd.valid()) return R::fail(dos_error_of(-fd.get()));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return R::fail(kAccessDenied);
  const bool writer = (flags & O_ACCMODE) != O_RDONLY;
  return std::unique_ptr<DiscFile>(new HostFile(std::move(fd), stamps_, writer));
}

Result<std::unique_ptr<DiscFile>> HostDrive::open(const DosPath& path, bool read, bool write) {
  using R = Result<std::unique_ptr<DiscFile>>;
  if (path.empty()) return R::fail(kAccessDenied);
  auto p = place(path);
  if (!p.ok()) return R::fail(p.error);
  if (!p.value.entry) return R::fail(kFileNotFound);
  if (p.value.entry->entry.attributes & attr::kDirectory) return R::fail(kAccessDenied);
  // p is a copy of what was looked up, so it stays usable after the remembered place is cleared.
  if (write) touched();
  if (p.value.entry->replacement) return p.value.entry->replacement->handle(write, stamps_);
  return open_host(p.value.host(), read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
}

Result<std::unique_ptr<DiscFile>> HostDrive::replace(const Place& p, const FcbName& name) {
  using R = Result<std::unique_ptr<DiscFile>>;
  Fd dir(tree_.open(p.dir, O_RDONLY | O_DIRECTORY));
  if (!dir.valid()) return R::fail(kPathNotFound);
  const auto listing = names_->of(dir.get());
  if (!listing.ok()) return R::fail(listing.error);
  std::optional<std::string> replaces;
  // The host's spelling is passed on, as the existing file may be "demo.txt" while the DOS name is
  // upper-case.
  if (p.entry) replaces = p.entry->host;
  const FolderId id = listing.value.folder;
  // Each file this drive is making in the folder has its temporary there: only more than
  // those can be strays.
  const bool stray = listing.value.temporaries > replacements_->count_in(id);
  // The folder's descriptor moves into the replacement here, so the listing and the id have to be
  // taken before this.
  auto r = Replacement::start(std::move(dir), id, name, replaces, stray, names_);
  if (!r.ok()) return R::fail(r.error);
  replacements_->add(r.value);
  return r.value->handle(true, stamps_);
}

Result<std::unique_ptr<DiscFile>> HostDrive::create(const DosPath& path) {
  using R = Result<std::unique_ptr<DiscFile>>;
  if (path.empty()) return R::fail(kAccessDenied);
  auto p = place(path);
  if (!p.ok()) return R::fail(p.error);
  const auto& e = p.value.entry;
  if (e && (e->entry.attributes & attr::kDirectory)) return R::fail(kAccessDenied);
  touched();
  // Creating a name that is still being made starts the same replacement again instead of adding a
  // second one for that name.
  if (e && e->replacement) {
    if (const uint16_t rc = e->replacement->restart(); rc != kNone) return R::fail(rc);
    return e->replacement->handle(true, stamps_);
  }
  // Putting a new file in place would change only this name: a symlink would be lost, and other
  // hard links would keep the old contents. Truncating the existing file avoids both.
  if (e && e->linked) return open_host(p.value.host(), O_RDWR | O_TRUNC);
  return replace(p.value, path.back());
}

uint16_t HostDrive::remove(const DosPath& path) {
  if (path.empty()) return kAccessDenied;
  auto p = place(path);
  if (!p.ok()) return p.error;
  if (!p.value.entry) return kFileNotFound;
  if (p.value.entry->entry.attributes & attr::kDirectory) return kAccessDenied;
  touched();
  if (p.value.entry->replacement) return p.value.entry->replacement->remove();
  // O_PATH is enough to name the folder for unlinkat(), and needs no read permission on it. If the
  // entry is a symlink, the link goes and its target stays.
  Fd dir(tree_.open(p.value.dir, O_PATH | O_DIRECTORY));
  if (!dir.valid()) return kPathNotFound;
  return changed(dir.get(), ::unlinkat(dir.get(), p.value.entry->host.c_str(), 0) == 0
                                ? kNone
                                : dos_error_of(errno));
}

uint16_t HostDrive::make_dir(const DosPath& path) {
  if (path.empty()) return kAccessDenied;
  auto p = place(path);
  if (!p.ok()) return p.error;
  if (p.value.entry) return kAccessDenied;
  touched();
  Fd dir(tree_.open(p.value.dir, O_PATH | O_DIRECTORY));
  if (!dir.valid()) return kPathNotFound;
  // A host entry that DOS cannot see may already have this name; mkdirat() then fails with EEXIST,
  // which becomes access denied.
  return changed(dir.get(), ::mkdirat(dir.get(), dos_text(path.back()).c_str(), 0777) == 0
                                ? kNone
                                : dos_error_of(errno));
}

uint16_t HostDrive::remove_dir(const DosPath& path) {
  if (path.empty()) return kAccessDenied;
  auto p = place(path);
  if (!p.ok()) return p.error;
  if (!p.value.entry) return kPathNotFound;
  // A symlink to a folder passes this check, but unlinkat() with AT_REMOVEDIR does not remove
  // links, so the answer is still access denied.
  if (!(p.value.entry->entry.attributes & attr::kDirectory)) return kAccessDenied;
  touched();
  Fd dir(tree_.open(p.value.dir, O_PATH | O_DIRECTORY));
  if (!dir.valid()) return kPathNotFound;
  // Not empty on the host (invisible entries count) is access denied, as DOS answers.
  return changed(dir.get(), ::unlinkat(dir.get(), p.value.entry->host.c_str(), AT_REMOVEDIR) == 0
                                ? kNone
                                : kAccessDenied);
}

uint16_t HostDrive::rename(const DosPath& from, const DosPath& to) {
  if (from.empty() || to.empty()) return kAccessDenied;
  auto src = place(from);
  if (!src.ok()) return src.error;
  if (!src.value.entry) return kFileNotFound;
  // A file still being made has no name on the host to move yet.
  if (src.value.entry->replacement) return kAccessDenied;
  // This lookup may overwrite the remembered place; src is its own copy. Renaming "demo.txt" to
  // DEMO.TXT finds the source itself as the target and is denied.
  auto dst = place(to);
  if (!dst.ok()) return dst.error;
  if (dst.value.entry) return kAccessDenied;
  touched();
  Fd sdir(tree_.open(src.value.dir, O_PATH | O_DIRECTORY));
  Fd ddir(tree_.open(dst.value.dir, O_PATH | O_DIRECTORY));
  if (!sdir.valid() || !ddir.valid()) return kPathNotFound;
  // RENAME_NOREPLACE makes the host refuse a target name that is taken, which covers entries DOS
  // cannot see and ones that appeared after the lookup.
  const int r = ::renameat2(sdir.get(), src.value.entry->host.c_str(), ddir.get(),
                            dos_text(to.back()).c_str(), RENAME_NOREPLACE);
  const uint16_t rc = r == 0 ? kNone : errno == ENOENT ? kFileNotFound : kAccessDenied;
  // Both folders lose a name or gain one, so both are forgotten; for a rename within one folder
  // the second time does no harm.
  names_->forget(folder_id(ddir.get()));
  return changed(sdir.get(), rc);
}

// Only the read-only bit is carried to the host; the other attributes are accepted and dropped.
// Setting it turns mode 0644 into 0444, and clearing it gives the owner write permission back,
// 0444 to 0644.
uint16_t HostDrive::set_attributes(const DosPath& path, uint8_t attributes) {
  if (path.empty()) return kAccessDenied;
  auto p = place(path);
  if (!p.ok()) return p.error;
  if (!p.value.entry) return kFileNotFound;
  touched();
  Fd fd(tree_.open(p.value.host(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return kAccessDenied;
  const mode_t mode =
      (attributes & attr::kReadOnly) ? (st.st_mode & 07555) : (st.st_mode | S_IWUSR);
  // The mask strips the file type bits that st_mode carries, leaving only permission bits for
  // fchmod().
  return ::fchmod(fd.get(), mode & 07777) == 0 ? kNone : kAccessDenied;
}

}  // namespace pc
