#include "fuzz/scratch_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "fuzz/targets.h"
#include "pc/dos/host_drive.h"
#include "pc/dos/names.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// A link in the root to another entry of the root, and that entry.
constexpr const char* kInsideLink[] = {"INSIDE.LNK", "HELLO.TXT"};
// The drive's name for the root in the parent folder's watch: opening the root is fine.
constexpr const char* kRootName = "c";
// 2026-01-01 12:00:00 UTC, the time of every seed entry.
constexpr time_t kSeedTime = 1767268800;

void write_file(const fs::path& p, std::string_view text) {
  const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    broken("the scratch drive could not write a seed file");
  close(fd);
}

// An entry of the root goes: a file or link in one call, a folder with all it holds.
void remove_entry(const fs::path& root, const std::string& host) {
  if (unlinkat(AT_FDCWD, (root / host).c_str(), 0) == 0) return;
  std::error_code ec;
  fs::remove_all(root / host, ec);
}

// What the drive tells its scratch drive: a change under a path (before it is made), a folder
// whose host time a change may have moved (after), every folder so (a disk reset), and that
// DOS is about to look at entries, so that the folders' times stand still first.
struct Hooks {
  std::function<void(const pc::DosPath&)> changed, moved;
  std::function<void()> moved_all, still;
};

pc::DosPath parent_of(const pc::DosPath& p) {
  return p.empty() ? p : pc::DosPath(p.begin(), p.end() - 1);
}

// A file opened through the drive; anything that changes it is noted, and its folder at its
// close (a file made afresh takes its name then). The drive outlives its files.
class TrackedFile final : public pc::DiscFile {
 public:
  TrackedFile(std::unique_ptr<pc::DiscFile> f, const Hooks& hooks, pc::DosPath path)
      : f_(std::move(f)), hooks_(hooks), path_(std::move(path)) {}
  pc::Result<uint32_t> read(uint32_t pos, std::span<uint8_t> out) override {
    return f_->read(pos, out);
  }
  pc::Result<uint32_t> write(uint32_t pos, std::span<const uint8_t> in) override {
    hooks_.changed(path_);
    return f_->write(pos, in);
  }
  uint16_t truncate(uint32_t size) override {
    hooks_.changed(path_);
    return f_->truncate(size);
  }
  pc::Result<uint32_t> size() override { return f_->size(); }
  pc::Result<pc::Stamp> stamp() override { return f_->stamp(); }
  uint16_t set_stamp(pc::Stamp s) override {
    hooks_.changed(path_);
    return f_->set_stamp(s);
  }
  uint16_t set_read_only() override {
    hooks_.changed(path_);
    return f_->set_read_only();
  }
  uint16_t close(bool keep) override {
    const uint16_t rc = f_->close(keep);
    hooks_.moved(parent_of(path_));
    return rc;
  }

 private:
  std::unique_ptr<pc::DiscFile> f_;
  const Hooks& hooks_;
  pc::DosPath path_;
};

// The drive DOS is given. The host stamps a folder with its own clock whenever its entries
// change, and DOS shows a folder's time (in its parent's listing, and as "." and ".." in
// it): the drive's own changes are noted so that those times stand still as the PC's clock
// does, or two runs of one input would differ by the second they ran in.
class TrackedDrive final : public pc::Drive {
 public:
  TrackedDrive(const std::string& root, pc::HostTree::Resolve how, Hooks hooks)
      : d_(root, how), hooks_(std::move(hooks)) {}
  pc::Result<pc::DirEntry> stat(const pc::DosPath& p) override {
    hooks_.still();
    return d_.stat(p);
  }
  pc::Result<std::vector<pc::DirEntry>> list(const pc::DosPath& p) override {
    hooks_.still();
    return d_.list(p);
  }
  pc::Result<std::unique_ptr<pc::DiscFile>> open(const pc::DosPath& p, bool read,
                                                 bool write) override {
    if (write) hooks_.changed(p);
    return track(p, d_.open(p, read, write));
  }
  pc::Result<std::unique_ptr<pc::DiscFile>> create(const pc::DosPath& p) override {
    hooks_.changed(p);
    auto r = d_.create(p);
    hooks_.moved(parent_of(p));
    return track(p, std::move(r));
  }
  uint16_t remove(const pc::DosPath& p) override { return change(p, d_.remove(p)); }
  uint16_t make_dir(const pc::DosPath& p) override {
    const uint16_t rc = change(p, d_.make_dir(p));
    hooks_.moved(p);
    return rc;
  }
  uint16_t remove_dir(const pc::DosPath& p) override { return change(p, d_.remove_dir(p)); }
  uint16_t rename(const pc::DosPath& from, const pc::DosPath& to) override {
    hooks_.changed(to);
    const uint16_t rc = change(from, d_.rename(from, to));
    hooks_.moved(parent_of(to));
    hooks_.moved(to);  // a folder moved elsewhere has its ".." changed
    return rc;
  }
  uint16_t set_attributes(const pc::DosPath& p, uint8_t a) override {
    hooks_.changed(p);
    return d_.set_attributes(p, a);
  }
  void flush() override {
    d_.flush();
    hooks_.moved_all();
  }
  void dos_call(bool begins) override { d_.dos_call(begins); }

 private:
  // A change to the entry `p` names, in its folder.
  uint16_t change(const pc::DosPath& p, uint16_t rc) {
    hooks_.changed(p);
    hooks_.moved(parent_of(p));
    return rc;
  }
  pc::Result<std::unique_ptr<pc::DiscFile>> track(const pc::DosPath& p,
                                                  pc::Result<std::unique_ptr<pc::DiscFile>> r) {
    if (r.ok() && r.value) r.value = std::make_unique<TrackedFile>(std::move(r.value), hooks_, p);
    return r;
  }

  pc::HostDrive d_;
  Hooks hooks_;
};

}  // namespace

ScratchDrive::ScratchDrive(Seed kind) : seed_(kind) {
  // VANTREL_FUZZ_TMP when set (the fuzz run's own folder, removed after it), else memory-
  // backed when the machine has it: every restore rewrites a few entries.
  const char* given = std::getenv("VANTREL_FUZZ_TMP");
  const fs::path base = given && *given                ? fs::path(given)
                        : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
  std::string t = (base / "vantrel-fuzz-XXXXXX").string();
  if (!mkdtemp(t.data())) broken("no temporary folder for the drive");
  parent_ = t;
  root_ = parent_ / kRootName;
  outside_ = parent_ / "outside";
  fs::create_directory(outside_);
  write_file(outside_ / "secret.txt", "outside the drive\n");
  seed();
  tree_.emplace(root_.string(), pc::HostTree::Resolve::Walk);
  // Every event but reads and closes, which only ever follow an open: the root is opened at
  // nearly every DOS call, and each event costs the kernel and the read that skips it.
  constexpr uint32_t kEvents = IN_ALL_EVENTS & ~(IN_ACCESS | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
  watch_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd_ < 0 || inotify_add_watch(watch_fd_, parent_.c_str(), kEvents) < 0 ||
      inotify_add_watch(watch_fd_, outside_.c_str(), kEvents) < 0)
    broken("no watch on the folders outside the drive");
  escapes();
}

ScratchDrive::~ScratchDrive() {
  if (watch_fd_ >= 0) close(watch_fd_);
  std::error_code ec;
  fs::remove_all(parent_, ec);
}

std::unique_ptr<pc::Drive> ScratchDrive::drive(pc::HostTree::Resolve how) {
  return std::make_unique<TrackedDrive>(
      root_.string(), how,
      Hooks{[this](const pc::DosPath& p) { note_change(p); },
            [this](const pc::DosPath& folder) { note_moved(folder); },
            [this] { moved_all_ = true; }, [this] { keep_still(); }});
}

void ScratchDrive::note_moved(const pc::DosPath& folder) {
  if (!folder.empty() && std::find(moved_.begin(), moved_.end(), folder) == moved_.end())
    moved_.push_back(folder);
}

// Every folder noted goes back to the seed's time (one that is gone, or that only a link
// reaches, is left alone).
void ScratchDrive::keep_still() {
  if (moved_all_) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->symlink_status().type() == fs::file_type::directory) set_seed_time(it->path());
    moved_all_ = false;
  }
  const timespec times[2] = {{kSeedTime, 0}, {kSeedTime, 0}};
  constexpr int kFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  for (const pc::DosPath& folder : moved_) {
    std::string rel;
    for (const pc::FcbName& level : folder) rel = pc::join(rel, pc::dos_text(level));
    // A folder of the root in one call; deeper ones level by level.
    const pc::Fd fd(folder.size() == 1 ? ::openat(tree_->root(), rel.c_str(), kFolder)
                                       : tree_->open(rel, O_RDONLY | O_DIRECTORY));
    if (fd.valid()) futimens(fd.get(), times);
  }
  moved_.clear();
}

void ScratchDrive::seed() {
  // The root itself stays: the drive holds it open.
  std::error_code ec;
  fs::create_directory(root_, ec);
  for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path(), ec);
  if (seed_ != Seed::Empty) seed_entries("");
  set_seed_time(root_);
  changed_ = false;
  changed_names_.clear();
  put_.clear();
  put_names_.clear();
  moved_.clear();
  moved_all_ = false;
}

// One time on every entry, so that a drive put back lists as it did the first time; links
// keep theirs and what they point at is left alone.
void ScratchDrive::set_seed_time(const fs::path& p) {
  const timespec times[2] = {{kSeedTime, 0}, {kSeedTime, 0}};
  utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The seed entries of the root, or only the one whose DOS name is `only` (with all it holds),
// each with the seed's time: what a folder holds is timed before the folder.
void ScratchDrive::seed_entries(const std::string& only) {
  const auto wanted = [&](const char* dos) { return only.empty() || only == dos; };
  const auto file = [&](const fs::path& p, std::string_view text) {
    write_file(p, text);
    set_seed_time(p);
  };
  const auto link = [&](const char* target, const char* name, bool dir) {
    if (dir)
      fs::create_directory_symlink(target, root_ / name);
    else
      fs::create_symlink(target, root_ / name);
    set_seed_time(root_ / name);
  };
  if (wanted(kOutsideLinks[0])) link("../outside", kOutsideLinks[0], true);
  if (wanted(kOutsideLinks[1])) link("../outside/secret.txt", kOutsideLinks[1], false);
  if (wanted("ARM")) {
    fs::create_directories(root_ / "ARM" / "LIBRARY");
    file(root_ / "ARM" / "HEADER.AXH",
         std::string("ARM-PC_header_(    8000,    8000)\n\r") + std::string(64, '\0'));
    file(root_ / "ARM" / "LIBRARY" / "TOOL", "tool\n");
    set_seed_time(root_ / "ARM" / "LIBRARY");
    set_seed_time(root_ / "ARM");
  }
  if (wanted("HELLO.TXT")) file(root_ / "HELLO.TXT", "Hello from the drive.\r\n");
  if (wanted("LOCKED.TXT")) {
    file(root_ / "LOCKED.TXT", "read only\n");
    fs::permissions(root_ / "LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read);
  }
  if (seed_ != Seed::Full) return;
  if (wanted("EMPTY")) {
    fs::create_directory(root_ / "EMPTY");
    set_seed_time(root_ / "EMPTY");
  }
  if (wanted("LOWER.TXT")) file(root_ / "lower.txt", "a name the host keeps in lower case\n");
  if (only.empty()) file(root_ / "Long name.text", "no DOS name reaches this\n");
  if (wanted(kInsideLink[0])) link(kInsideLink[1], kInsideLink[0], false);
}

// Puts back the entries of the root that DOS names changed: whatever the host holds under
// each name goes (and any file the drive was making afresh, named with a dot), and the
// seed's entry of that name (if any) is made again.
void ScratchDrive::undo_names() {
  std::vector<std::string> gone;
  if (DIR* d = opendir(root_.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string_view host = e->d_name;
      if (host == "." || host == "..") continue;
      const auto name = pc::host_to_dos(host);
      if (host.starts_with('.') || (name && changed_names_.count(pc::dos_text(*name))))
        gone.emplace_back(host);
    }
    closedir(d);
  }
  for (const std::string& host : gone) remove_entry(root_, host);
  if (seed_ != Seed::Empty)
    for (const std::string& name : changed_names_) seed_entries(name);
  set_seed_time(root_);
  changed_names_.clear();
}

// A change to a file that was put there is undone by removing it; a change anywhere under
// a name of the root by putting that name's entries back; a change to the root itself needs
// the whole seed.
void ScratchDrive::note_change(const pc::DosPath& p) {
  if (changed_) return;
  if (p.empty()) {
    changed_ = true;
    return;
  }
  const std::string top = pc::dos_text(p[0]);
  if (p.size() == 1)
    for (const std::string& name : put_names_)
      if (top == name) return;
  changed_names_.insert(top);
  // What changes through the link changes what it leads to.
  if (top == kInsideLink[0]) changed_names_.insert(kInsideLink[1]);
}

void ScratchDrive::put(const std::string& name, std::string_view bytes) {
  const fs::path p = root_ / name;
  if (fs::exists(p)) changed_ = true;  // a seed entry replaced: seed() puts it back
  write_file(p, bytes);
  put_.push_back(p);
  put_names_.push_back(name);
}

void ScratchDrive::restore() {
  if (changed_) {
    seed();
    return;
  }
  std::error_code ec;
  for (const fs::path& p : put_) fs::remove(p, ec);
  if (!changed_names_.empty()) undo_names();
  put_.clear();
  put_names_.clear();
  // Every folder an input moved lies under a name put back.
  moved_.clear();
  moved_all_ = false;
}

std::string ScratchDrive::escapes() {
  std::string what;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = read(watch_fd_, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      const std::string name = e->len ? e->name : "";
      // The root itself is opened, read and closed: fine. Its replacement by seed() too.
      if (name == kRootName) continue;
      if (e->mask & IN_IGNORED) continue;
      what += (name.empty() ? std::string("outside") : name) + " ";
    }
  }
  return what;
}

uint64_t ScratchDrive::digest() const {
  uint64_t h = 0;
  for (const auto& e : fs::recursive_directory_iterator(root_)) {
    // Names that start with a dot are no DOS names: the drive's own files being made afresh,
    // named differently in every run.
    if (e.path().filename().string().starts_with('.')) continue;
    std::string line = e.path().lexically_relative(root_).string();
    const auto st = e.symlink_status();
    line += ' ' + std::to_string(static_cast<int>(st.type())) + ' ' +
            std::to_string(static_cast<unsigned>(st.permissions()));
    if (st.type() == fs::file_type::regular) line += ' ' + std::to_string(e.file_size());
    h += std::hash<std::string>{}(line);  // in any order the host lists them
  }
  return h;
}

}  // namespace fuzz
