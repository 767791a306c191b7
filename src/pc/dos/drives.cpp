/*
 * Holds the mounted drives with a current directory for each, and turns the text of a DOS path
 * into a drive number and a list of 8.3 names. parse asks only whether the drive is mounted;
 * whether the path exists is for its caller to find out. The first fault found ends the parse, and
 * path_text turns a list of names back into text.
 */
#include "pc/dos/drives.h"

#include <algorithm>
#include <array>

namespace pc {

namespace {
constexpr size_t kMaxPathText = 127;
constexpr size_t kMaxNameText = 128;  // what DOS reads of a name before its NUL

constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> t{};
  t['\\'] = t['/'] = true;
  return t;
}();

bool is_separator(char c) {
  return kSeparators[static_cast<uint8_t>(c)];
}

bool starts_with(const DosPath& p, const DosPath& prefix) {
  return prefix.size() <= p.size() && std::equal(prefix.begin(), prefix.end(), p.begin());
}
}  // namespace

void Drives::mount(int drive, std::unique_ptr<Drive> d) {
  // The old pointer has to leave mounted_ before the assignment below destroys its drive. A null d
  // unmounts.
  std::erase(mounted_, drives_[drive].get());
  drives_[drive] = std::move(d);
  if (drives_[drive]) mounted_.push_back(drives_[drive].get());
  cwd_[drive].clear();
}

Drive* Drives::get(int drive) const {
  return drive >= 0 && drive < kCount ? drives_[drive].get() : nullptr;
}

bool Drives::set_current(int drive) {
  if (!get(drive)) return false;
  current_ = drive;
  return true;
}

void Drives::dos_call(bool begins) {
  for (Drive* d : mounted_) d->dos_call(begins);
}

bool Drives::is_current_dir(int drive, const DosPath& dir) const {
  return get(drive) && cwd_[drive] == dir;
}

// A directory counts as holding itself, and the root, an empty path, holds whatever directory is
// current on its drive.
bool Drives::holds_current_dir(int drive, const DosPath& dir) const {
  return get(drive) && starts_with(cwd_[drive], dir);
}

ParsedPath Drives::parse(std::string_view text, bool wild) const {
  ParsedPath out;
  out.drive = current_;
  if (text.size() > kMaxNameText) return {PathFault::Path, out.drive, {}};
  if (text.size() >= 2 && text[1] == ':') {
    const char c = static_cast<char>(text[0] & ~0x20);
    out.drive = c >= 'A' && c <= 'Z' ? c - 'A' : -1;
    text.remove_prefix(2);
  }
  if (!get(out.drive)) return {PathFault::Drive, out.drive, {}};
  // Without a leading separator the path starts from the named drive's own current directory: in
  // ARM\LIBRARY, ..\X.TXT gives ARM\X.TXT.
  const bool absolute = !text.empty() && is_separator(text[0]);
  if (absolute) text.remove_prefix(1);
  // Room at once for every level the text could add to where it starts.
  const DosPath& cwd = cwd_[out.drive];
  if (!text.empty())
    out.path.reserve((absolute ? 0 : cwd.size()) + 1 +
                     std::count_if(text.begin(), text.end(), is_separator));
  if (!absolute) out.path.assign(cwd.begin(), cwd.end());
  auto fail = [&](PathFault f) {
    out.fault = f;
    return std::move(out);
  };
  while (!text.empty()) {
    size_t end = 0;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::string_view part = text.substr(0, end);
    const bool last = end == text.size();
    text.remove_prefix(last ? end : end + 1);
    if (part == ".") continue;
    if (part == "..") {
      // Nothing lies above a drive's root.
      if (out.path.empty()) return fail(PathFault::Path);
      out.path.pop_back();
      continue;
    }
    const auto name = parse_dos_name(part, last);
    if (!name || (!last && text.empty())) return fail(last ? PathFault::Name : PathFault::Path);
    out.path.push_back(*name);
    if (has_wildcards(*name) && !wild) return fail(PathFault::Wildcard);
  }
  // The extra 1 is the leading backslash, which path_text leaves out.
  if (path_text_size(out.path) + 1 > kMaxPathText) return fail(PathFault::Path);
  return out;
}

// Has to count just as path_text writes: ARM\LIBRARY is 3 + 1 + 7 = 11, and the root is 0.
size_t path_text_size(const DosPath& p) {
  size_t n = 0;
  for (const FcbName& level : p) {
    if (n) ++n;
    n += dos_text_size(level);
  }
  return n;
}

std::string path_text(const DosPath& p) {
  std::string s;
  for (const FcbName& n : p) {
    if (!s.empty()) s += '\\';
    s += dos_text(n);
  }
  return s;
}

}  // namespace pc
