// DOS names from a hostile program through INT 21h: directories made, removed and listed,
// files created, opened, read, written, renamed and deleted, their attributes read and set,
// on C: and D: (host folders resolved beneath their roots by the kernel and by walking them
// level by level), from a few current directories. Every call must answer as DOS does (carry
// clear, or set with a DOS error code); nothing outside a drive's root may be created,
// opened or changed, and no name may reach anything through the links that lead out of it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fixture.h"
#include "fuzz/scratch_drive.h"
#include "fuzz/targets.h"
#include "pc/dos/errors.h"
#include "pc/dos/names.h"
#include "pc/pc.h"
#include "pc/snapshot.h"
#include "system/system.h"

namespace fuzz {

namespace {

constexpr uint16_t kName = 0x0000, kName2 = 0x0100, kBuffer = 0x0200, kDta = 0x0400,
                   kDirText = 0x0500;
constexpr size_t kBufferBytes = 0x100;
constexpr int kCalls = 64;

class DosHost {
 public:
  DosHost() {
    vantrel::Config config;
    auto clock = std::make_unique<FixedClock>();
    clock_ = clock.get();
    config.clock = std::move(clock);
    config.programs = false;
    system_ = std::make_unique<vantrel::System>(std::move(config));
    pc().dos().drives().mount(2, c_.drive(pc::HostTree::Resolve::Auto));
    pc().dos().drives().mount(3, d_.drive(pc::HostTree::Resolve::Walk));
    seg_ = *pc().dos().allocate(0x1000, 0);
    pc().dos().set_dta({seg_, kDta});
    start_.emplace(pc());
    c_.escapes();
    d_.escapes();
  }

  pc::Pc& pc() { return system_->pc(); }
  uint16_t seg() const { return seg_; }
  // An input is about to run on the PC and drives as restore() left them.
  void running() { clean_ = false; }

  // Puts the PC and the drives back, unless nothing has run since they were.
  void restore() {
    if (clean_) return;
    clean_ = true;
    start_->restore();
    if (repeat_.checking() && !start_->memory_matches())
      broken("the restore left memory other than it was");
    clock_->now = 0;
    c_.restore();
    d_.restore();
  }
  Digest digest() {
    Digest d;
    d.add_memory(std::as_const(pc().machine()).mem());
    d.add("drive C:", c_.digest());
    d.add("drive D:", d_.digest());
    return d;
  }
  void check_escapes() {
    const std::string out = c_.escapes() + d_.escapes();
    if (!out.empty()) {
      std::fprintf(stderr, "reached outside a drive: %s\n", out.c_str());
      broken("a DOS call reached outside its drive's root");
    }
  }
  Repeat& repeat() { return repeat_; }

 private:
  ScratchDrive c_, d_;
  FixedClock* clock_ = nullptr;
  std::unique_ptr<vantrel::System> system_;
  uint16_t seg_ = 0;
  std::optional<pc::Snapshot> start_;
  Repeat repeat_;
  bool clean_ = true;  // as taken or put back, and nothing run since
};

// A name's levels as DOS would shorten them to 8.3, in capitals.
std::vector<std::string> levels(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= name.size()) {
    const size_t end = std::min(name.find_first_of("\\/", from), name.size());
    std::string_view level = name.substr(from, end - from);
    const size_t dot = level.find('.');
    std::string base(level.substr(0, std::min<size_t>(dot, 8)));
    std::string ext = dot == std::string_view::npos ? "" : std::string(level.substr(dot + 1, 3));
    for (std::string* s : {&base, &ext}) {
      while (!s->empty() && s->back() == ' ') s->pop_back();
      for (char& c : *s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    out.push_back(ext.empty() ? base : base + "." + ext);
    from = end + 1;
  }
  return out;
}

// Whether a name reaches through a link out of the drive. The links lie in the root, so only
// a name whose first level, made absolute from the current directory, is one of them does:
// NEW\OUT is a folder the input may have made. A device name as the last level names the
// device, whatever directory comes before it, and reaches no folder; the last level is the
// one DOS is left with once it has taken out the dots (PRN\. is PRN).
bool leads_out(const pc::Drives& drives, std::string_view name) {
  static const auto fcb = [](const char* text) { return *pc::parse_dos_name(text, false); };
  static const pc::FcbName kDevices[] = {fcb("CON"), fcb("AUX"),  fcb("COM1"),
                                         fcb("PRN"), fcb("LPT1"), fcb("NUL")};
  static const pc::FcbName kLinks[] = {fcb(ScratchDrive::kOutsideLinks[0]),
                                       fcb(ScratchDrive::kOutsideLinks[1])};
  static_assert(std::size(kLinks) == std::size(ScratchDrive::kOutsideLinks));
  const pc::ParsedPath p = drives.parse(name, true);
  if (p.path.empty()) return false;
  const auto base = [](const pc::FcbName& n) { return std::string_view(n.data(), 8); };
  for (const pc::FcbName& d : kDevices)
    if (base(p.path.back()) == base(d)) return false;
  return std::find(std::begin(kLinks), std::end(kLinks), p.path.front()) != std::end(kLinks);
}

void check_error(const pc::Regs& r) {
  using namespace pc::dos_error;
  static constexpr uint16_t kCodes[] = {kInvalidFunction,  kFileNotFound,  kPathNotFound,
                                        kTooManyOpenFiles, kAccessDenied,  kInvalidHandle,
                                        kInvalidAccess,    kInvalidData,   kInvalidDrive,
                                        kCurrentDirectory, kNotSameDevice, kNoMoreFiles};
  if (!r.cf()) return;
  if (std::find(std::begin(kCodes), std::end(kCodes), r.ax) == std::end(kCodes))
    broken("a DOS call failed with a code DOS does not give");
}

// The found name in the transfer area: a DOS name, and in a drive's root never one of the
// links out (a folder beneath may hold an entry of that name that the input made).
void check_found(const pc::Memory& mem, uint16_t seg, bool in_root) {
  const std::string found = mem.read_string(seg, kDta + 0x1E, 13);
  if (found.empty() || found.size() > 12) broken("a search found an entry without a DOS name");
  for (const char* link : ScratchDrive::kOutsideLinks)
    if (in_root && found == link) broken("a search found a link that leads outside the drive");
}

// The current directory 47h gives: at most 63 characters, levels of DOS names.
void check_dir_text(const pc::Memory& mem, uint16_t seg) {
  const std::string dir = mem.read_string(seg, kDirText, 64);
  if (dir.size() > 63) broken("a current directory longer than 47h's buffer");
  if (!dir.empty() && (dir.front() == '\\' || dir.back() == '\\'))
    broken("a current directory with a separator at its ends");
  for (const std::string& level : levels(dir))
    if (level == "." || level == ".." || (level.empty() && !dir.empty()))
      broken("a current directory with an empty or dot level");
}

class Calls {
 public:
  Calls(DosHost& host, const uint8_t* data, size_t size)
      : host_(host), mem_(host.pc().machine().mem()), data_(data), size_(size) {}

  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The name as DOS reads it, up to its first NUL; the input's bytes stay while it runs.
  std::string_view name(uint16_t off) {
    const size_t n = std::min<size_t>(byte() & 0x7F, size_ - at_);
    const std::string_view s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    mem_.copy_in(host_.seg(), off, s.data(), s.size());
    mem_.write8(host_.seg(), static_cast<uint16_t>(off + s.size()), 0);
    return s.substr(0, s.find('\0'));
  }

  void one() {
    const uint8_t fn = byte();
    const uint8_t arg = byte();
    pc::Regs r;
    r.ds = r.es = host_.seg();
    r.dx = kName;
    std::string_view first, second;
    switch (fn % 16) {
      case 0:
        r.set_ah(0x39);
        first = name(kName);
        break;
      case 1:
        r.set_ah(0x3A);
        first = name(kName);
        break;
      case 2:
        r.set_ah(0x3C);
        r.cx = arg & 0x27;
        first = name(kName);
        break;
      case 3:
        r.ax = static_cast<uint16_t>(0x3D00 | arg);
        first = name(kName);
        break;
      case 4:
        r.set_ah(0x41);
        first = name(kName);
        break;
      case 5:
        r.ax = 0x4300;
        first = name(kName);
        break;
      case 6:
        r.ax = 0x4301;
        r.cx = arg;
        first = name(kName);
        break;
      case 7:
        r.set_ah(0x4E);
        r.cx = arg;
        first = name(kName);
        break;
      case 8:
        r.set_ah(0x4F);
        break;
      case 9:
        r.set_ah(0x56);
        r.di = kName2;
        first = name(kName);
        second = name(kName2);
        break;
      case 10:
        r.set_ah(0x47);
        r.set_dl(arg % 6);
        r.si = kDirText;
        break;
      case 11:
        r.set_ah(0x3E);
        r.bx = arg % 24;
        break;
      case 12:
        r.set_ah(0x3F);
        r.bx = arg % 24;
        r.cx = kBufferBytes;
        r.dx = kBuffer;
        break;
      case 13: {
        r.set_ah(0x40);
        r.bx = arg % 24;
        r.dx = kBuffer;
        r.cx = static_cast<uint16_t>(name(kBuffer).size());
        break;
      }
      case 14:
        r.ax = static_cast<uint16_t>(0x4200 | arg % 3);
        r.bx = arg / 3 % 24;
        r.dx = arg;
        break;
      default:
        change_dir(arg, name(kName));
        return;
    }
    const pc::Drives& drives = host_.pc().dos().drives();
    host_.pc().machine().int86(0x21, r);
    check_error(r);
    // None of these calls changes a current directory, so the names read as they did before.
    if (!r.cf() && (leads_out(drives, first) || leads_out(drives, second)))
      broken("a DOS call reached through a link that leads outside the drive");
    // The transfer area carries on the search that 4Eh began in it, in its folder.
    if (fn % 16 == 7 && (!r.cf() || r.ax == pc::dos_error::kNoMoreFiles))
      search_in_root_ = drives.parse(first, true).path.size() == 1;
    if (!r.cf() && (fn % 16 == 7 || fn % 16 == 8)) check_found(mem_, host_.seg(), search_in_root_);
    if (!r.cf() && fn % 16 == 10) check_dir_text(mem_, host_.seg());
  }

 private:
  // As the shell's CD does: a directory that exists becomes the drive's current one.
  void change_dir(uint8_t arg, std::string_view dir) {
    pc::Drives& drives = host_.pc().dos().drives();
    const pc::ParsedPath p = drives.parse(dir, false);
    if (p.fault != pc::PathFault::None || !drives.get(p.drive)) return;
    const auto e = drives.get(p.drive)->stat(p.path);
    if (!e.ok() || !(e.value.attributes & pc::attr::kDirectory)) return;
    if (leads_out(drives, dir))
      broken("a directory found through a link that leads outside the drive");
    if (arg & 1) drives.set_cwd(p.drive, p.path);
  }

  DosHost& host_;
  pc::Memory& mem_;
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool search_in_root_ = true;
};

}  // namespace

void fuzz_dos_paths(const uint8_t* data, size_t size) {
  static DosHost host;
  host.repeat().run(
      [&] {
        host.restore();
        host.running();
        Calls calls(host, data, size);
        // Reading the console waits for a key that never comes: the idle PC switches off,
        // which ends the input.
        try {
          for (int n = 0; n < kCalls && !calls.done(); ++n) calls.one();
        } catch (const pc::PowerOff&) {
        }
      },
      [&] { return host.digest(); });
  host.check_escapes();
  // What the input left open or allocated goes now, not at the next input's start: an input
  // that ends holding more than it began with is run again to look for a leak.
  host.restore();
}

}  // namespace fuzz
