/*
 * Writes a file under a temporary name and settles it once, by renaming it into place or unlinking
 * it. Replacement::start() makes the temporary, handle() gives out File objects that share the one
 * Replacement, and a writer's close comes back through writer_closed() to settle(). settled_
 * records that the outcome is fixed, and later closes then do nothing. Replacements lists those in
 * progress by raw pointer, which each destructor takes out again.
 */
#include "pc/dos/host_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "pc/dos/host_file.h"
#include "pc/dos/host_names.h"

namespace pc {

using namespace dos_error;

namespace {

// Not a DOS name (it starts with a dot), so DOS never sees it; hidden on the host as well.
constexpr std::string_view kTempPrefix = ".vantrel-";

// The process id keeps live processes apart and the count keeps calls apart: in process 812 the
// third call, for A.TXT, gives ".vantrel-812-3.A.TXT".
std::string temp_name(const FcbName& name) {
  static std::atomic<unsigned> count{0};
  char text[64];
  std::snprintf(text, sizeof text, "%.*s%ld-%u.", int(kTempPrefix.size()), kTempPrefix.data(),
                long(::getpid()), ++count);
  return text + dos_text(name);
}

}  // namespace

// A handle that shares ownership of its replacement. Destroyed without close(), a writer is never
// counted off, so an unsettled replacement is dropped when its last owner goes.
class Replacement::File final : public HostFile {
 public:
  File(Fd fd, std::shared_ptr<Replacement> r, bool writer, std::shared_ptr<OpenStamps> stamps)
      : HostFile(std::move(fd), std::move(stamps), writer), r_(std::move(r)), writer_(writer) {}
  uint16_t close(bool keep) override {
    // A second close must not count the same writer off twice.
    if (closed_) return kNone;
    closed_ = true;
    return writer_ ? r_->writer_closed(keep) : kNone;
  }

 private:
  std::shared_ptr<Replacement> r_;
  bool writer_;
  bool closed_ = false;
};

// A failed fstat gives device 0 and inode 0, not an error.
FolderId folder_id(int dir) {
  struct stat st;
  if (::fstat(dir, &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

bool is_temporary(std::string_view host) {
  return host.starts_with(kTempPrefix);
}

void sweep_stray_temporaries(int dir) {
  // Opened anew, so that the walk has its own position and leaves that of `dir` alone.
  Fd walk(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* d = walk.valid() ? ::fdopendir(walk.get()) : nullptr;
  if (!d) return;
  // The stream owns the descriptor from here and closedir() closes it; kept in `walk`, it would be
  // closed twice.
  walk.release();
  std::vector<std::string> found;
  while (const dirent* de = ::readdir(d))
    if (is_temporary(de->d_name)) found.emplace_back(de->d_name);
  ::closedir(d);
  // Each temporary is locked by the process writing it for as long as it lives.
  for (const std::string& name : found) {
    // O_NONBLOCK keeps a FIFO of such a name from stalling the open, and O_NOFOLLOW refuses a
    // symlink.
    Fd f(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!f.valid() || ::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(f.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dir, name.c_str(), 0);
  }
}

Result<std::shared_ptr<Replacement>> Replacement::start(Fd dir, FolderId folder,
                                                        const FcbName& name,
                                                        const std::optional<std::string>& replaces,
                                                        bool stray,
                                                        std::shared_ptr<FolderNames> names) {
  using R = Result<std::shared_ptr<Replacement>>;
  struct stat st;
  mode_t mode = 0666;
  if (replaces) {
    if (::fstatat(dir.get(), replaces->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      mode = st.st_mode & 07777;
  } else if (::fstatat(dir.get(), dos_text(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return R::fail(kAccessDenied);  // an entry DOS cannot see is never replaced
  }
  if (stray) sweep_stray_temporaries(dir.get());
  names->forget(folder);
  std::shared_ptr<Replacement> r(new Replacement());
  r->names_ = std::move(names);
  // A name already taken only costs another turn, with the next count; any other error ends the
  // attempt.
  for (;;) {
    r->temp_ = temp_name(name);
    r->file_ = Fd(::openat(dir.get(), r->temp_.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (r->file_.valid()) break;
    if (errno != EEXIST) {
      // Nothing was created and dir_ is not set yet, so the destructor must not try to drop it.
      r->settled_ = true;
      return R::fail(dos_error_of(errno));
    }
  }
  r->dir_ = std::move(dir);
  // Locked while it lives, so that a sweep tells it from a temporary a killed process left.
  ::flock(r->file_.get(), LOCK_EX | LOCK_NB);
  // The umask cut the mode given to openat: 0666 under 022 became 0644. fchmod is not subject to
  // it.
  if (replaces) ::fchmod(r->file_.get(), mode);
  r->folder_ = folder;
  r->name_ = name;
  r->replaces_ = replaces;
  return r;
}

// The registry holds a bare pointer, so it must be told before this object is gone.
Replacement::~Replacement() {
  if (!settled_) drop();
  if (registry_) registry_->remove(this);
}

Result<std::unique_ptr<DiscFile>> Replacement::handle(bool writer,
                                                      std::shared_ptr<OpenStamps> stamps) {
  using R = Result<std::unique_ptr<DiscFile>>;
  // A duplicate shares the open file and with it the lock, which lasts until the last of them
  // closes. It refers to the file, not its name, so it stays good across the rename.
  Fd copy(::fcntl(file_.get(), F_DUPFD_CLOEXEC, 0));
  if (!copy.valid()) return R::fail(kTooManyOpenFiles);
  if (writer) ++writers_;
  return std::unique_ptr<DiscFile>(
      new File(std::move(copy), shared_from_this(), writer, std::move(stamps)));
}

uint16_t Replacement::restart() {
  spoiled_ = false;
  return ::ftruncate(file_.get(), 0) == 0 ? kNone : dos_error_of(errno);
}

// Settled first, so that writers closing afterwards cannot put the file in place. An old file that
// is already gone counts as deleted.
uint16_t Replacement::remove() {
  settled_ = true;
  names_->forget(folder_);
  drop();
  if (replaces_ && ::unlinkat(dir_.get(), replaces_->c_str(), 0) != 0 && errno != ENOENT)
    return dos_error_of(errno);
  return kNone;
}

// One failed writer spoils the file for all. Of two writers, the first closing with `keep` false
// leaves a count of 1 and returns; the second, closing with true, brings it to 0, and settle()
// drops the temporary.
uint16_t Replacement::writer_closed(bool keep) {
  if (!keep) spoiled_ = true;
  if (--writers_ > 0 || settled_) return kNone;
  return settle();
}

uint16_t Replacement::settle() {
  const uint16_t rc = spoiled_ ? kNone : put_in_place();
  if (spoiled_ || rc != kNone) {
    settled_ = true;
    drop();
  }
  return rc;
}

// Without an old file to replace, the rename fails if the name has been taken on the host since
// start(). settled_ is set on success alone, so after a failed flush() the last writer's close
// tries again.
uint16_t Replacement::put_in_place() {
  const int r = replaces_ ? ::renameat(dir_.get(), temp_.c_str(), dir_.get(), replaces_->c_str())
                          : ::renameat2(dir_.get(), temp_.c_str(), dir_.get(),
                                        dos_text(name_).c_str(), RENAME_NOREPLACE);
  names_->forget(folder_);
  if (r != 0) return dos_error_of(errno);
  settled_ = true;
  return kNone;
}

void Replacement::flush() {
  if (pending() && !spoiled_) put_in_place();
}

void Replacement::drop() {
  if (names_) names_->forget(folder_);
  ::unlinkat(dir_.get(), temp_.c_str(), 0);
}

// The list does not keep a replacement alive, but each replacement keeps the list alive, so its
// destructor can still call remove().
void Replacements::add(const std::shared_ptr<Replacement>& r) {
  r->registry_ = shared_from_this();
  all_.push_back(r.get());
}

bool Replacements::any() const {
  return std::any_of(all_.begin(), all_.end(), [](const Replacement* r) { return r->pending(); });
}

size_t Replacements::count_in(const FolderId& folder) const {
  return std::count_if(all_.begin(), all_.end(),
                       [&](const Replacement* r) { return r->pending() && r->folder() == folder; });
}

void Replacements::flush() {
  for (Replacement* r : all_) r->flush();
}

// The pointers returned own their replacements, so none can vanish while the caller works through
// them.
std::vector<std::shared_ptr<Replacement>> Replacements::in(const FolderId& folder) {
  std::vector<std::shared_ptr<Replacement>> out;
  for (Replacement* r : all_)
    if (r->pending() && r->folder() == folder) out.push_back(r->shared_from_this());
  return out;
}

}  // namespace pc
