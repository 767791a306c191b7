/*
 * Reads command lines and carries them out, using INT 21h with text, names and search results in a
 * scratch segment. Typed lines and batch lines both go through run_line(), which tries EXIT, the
 * built-in commands and then the registered programs. last_status_ carries the latest program
 * status from line to line and becomes the status at power-off. Helpers share the scratch areas,
 * so a result must be taken out before another call reuses its area.
 */
#include "pc/shell.h"

#include <cctype>
#include <cstdio>

#include "pc/dos/search.h"

namespace pc {

namespace {
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The shell's own scratch memory below the first program.
constexpr uint16_t kShellSeg = 0x0600;
// The areas are kept apart because DIR prints through kBuffer while the search state in kDta must
// survive until the next match is asked for.
constexpr uint16_t kBuffer = 0x0000;
constexpr uint16_t kBufferSize = 0x0100;
constexpr uint16_t kName = 0x0100;
constexpr uint16_t kDta = 0x0200;
constexpr uint8_t kDirectory = 0x10;
constexpr uint16_t kListed = 0x16;  // DIR shows hidden, system and directory entries too

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  // Blanks inside the text stay; b was found, so a last non-blank exists as well.
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// One line of a listing as DOS lays it out: name, extension, size or <DIR>, date, time.
std::string dir_line(const Memory& mem) {
  // Twelve characters hold an 8.3 name with its dot.
  const std::string found = mem.read_string(kShellSeg, kDta + dta::kName, 12);
  // The search starts at 1 so that the leading dot of "." and ".." does not count as the start of
  // an extension.
  const size_t dot = found.find('.', 1);
  const bool is_dir = mem.read8(kShellSeg, kDta + dta::kAttributes) & kDirectory;
  // Hours are in bits 11 to 15 and minutes in bits 5 to 10: 68A0h is 13:05, shown as 1:05p. Hour 0
  // shows as 12 with an a.
  const uint16_t time = mem.read16(kShellSeg, kDta + dta::kTime);
  // Years since 1980 are in bits 9 to 15, the month in bits 5 to 8 and the day below: 1E6Eh gives
  // 15, 3 and 14, shown as 03-14-95. The remainder by 100 turns the year 2000 into 00.
  const uint16_t date = mem.read16(kShellSeg, kDta + dta::kDate);
  const unsigned hour = time >> 11;
  const std::string size =
      is_dir ? "<DIR>     " : std::to_string(mem.read32(kShellSeg, kDta + dta::kSize));
  char line[80];
  std::snprintf(
      line, sizeof line, "%-8s %-3s %14s %02u-%02u-%02u %2u:%02u%c\r\n",
      found.substr(0, dot == std::string::npos || found[0] == '.' ? found.size() : dot).c_str(),
      dot == std::string::npos || found[0] == '.' ? "" : found.substr(dot + 1).c_str(),
      size.c_str(), (date >> 5) & 0x0F, date & 0x1F, ((date >> 9) + 80) % 100,
      hour % 12 == 0 ? 12 : hour % 12, (time >> 5) & 0x3F, hour < 12 ? 'a' : 'p');
  return line;
}
}  // namespace

void Shell::say(const std::string& text) {
  Memory& mem = pc_.machine().mem();
  for (size_t done = 0; done < text.size();) {
    // Long text goes out in pieces the buffer can hold: 600 bytes become 256, 256 and 88.
    const size_t n = std::min<size_t>(text.size() - done, kBufferSize);
    mem.copy_in(kShellSeg, kBuffer, text.data() + done, n);
    Regs r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = static_cast<uint16_t>(n);
    r.ds = kShellSeg;
    r.dx = kBuffer;
    pc_.machine().int86(0x21, r);
    // A failed write drops the rest of the text.
    if (r.cf()) return;
    done += n;
  }
}

std::string Shell::prompt() {
  Regs r;
  r.ax = 0x1900;
  pc_.machine().int86(0x21, r);
  // DOS numbers drives from 0 for A; an error or a number past Z falls back to C.
  const char drive = r.cf() || r.al() > 25 ? 'C' : static_cast<char>('A' + r.al());
  r = Regs{};
  r.ax = 0x4700;
  r.dx = 0;
  r.ds = kShellSeg;
  r.si = kBuffer;
  pc_.machine().int86(0x21, r);
  // DOS gives the path without drive or leading backslash, and an empty one for the root, which
  // makes the prompt C:\> there.
  const std::string dir = r.cf() ? "" : pc_.machine().mem().read_string(kShellSeg, kBuffer, 64);
  return std::string(1, drive) + ":\\" + dir + ">";
}

bool Shell::read_line(std::string& line) {
  Regs r;
  r.ax = 0x3F00;
  r.bx = 0;
  r.cx = kBufferSize;
  r.ds = kShellSeg;
  r.dx = kBuffer;
  pc_.machine().int86(0x21, r);
  // An empty line still brings its line end, so a count of 0 means the input is over. Carry is
  // tested first because AX would then be an error code.
  if (r.cf() || r.ax == 0) return false;
  line.assign(r.ax, '\0');
  pc_.machine().mem().copy_out(kShellSeg, kBuffer, line.data(), line.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

int Shell::run_line(const std::string& line) {
  size_t b = line.find_first_not_of(" \t");
  // A blank line leaves the status of the previous command standing.
  if (b == std::string::npos) return last_status_;
  size_t e = line.find_first_of(" \t", b);
  const std::string name = upper(line.substr(b, e == std::string::npos ? e : e - b));
  // The tail keeps its leading blank, as a DOS command tail does: "dir *.txt" gives DIR and "
  // *.txt".
  std::string tail = e == std::string::npos ? "" : line.substr(e);
  if (name == "EXIT") pc_.machine().power_off(last_status_);
  // Built-in commands come before programs of the same name and leave the status unchanged.
  if (builtin(name, tail)) return last_status_;
  if (const ProgramSpec* spec = pc_.programs().find(name)) {
    try {
      last_status_ = pc_.run(*spec, tail);
    } catch (const PowerOff& off) {
      // At the prompt the end of the input ends the session; inside a program it cut the
      // program short, which a script must be able to tell.
      if (!off.input_ended) throw;
      throw PowerOff{kInputEndedInProgram, true,
                     "the input ended while " + name + " was still running\n"};
    }
  } else {
    say("Bad command or file name\r\n");
    last_status_ = 1;
  }
  return last_status_;
}

bool Shell::builtin(const std::string& name, const std::string& tail) {
  if (name.size() == 2 && name[1] == ':') {
    // The letter becomes a number from 0, so D: selects drive 3.
    if (!pc_.dos().drives().set_current(std::toupper(static_cast<unsigned char>(name[0])) - 'A'))
      say("Invalid drive specified\r\n");
    return true;
  }
  // CD.. and CD\ need no blank after the command.
  for (const std::string word : {"CD", "CHDIR"}) {
    if (name == word) {
      cd(tail);
      return true;
    }
    if (name.size() > word.size() && name.compare(0, word.size(), word) == 0 &&
        (name[word.size()] == '.' || name[word.size()] == '\\')) {
      // "CD.." arrives as one word, and what follows the command is put back in front of the tail.
      // Other longer words, such as CDX, do not match.
      cd(name.substr(word.size()) + tail);
      return true;
    }
  }
  if (name != "DIR") return false;
  dir(tail);
  return true;
}

Regs Shell::call_with_name(uint16_t ax, const std::string& name, uint16_t cx) {
  // At most 127 characters and the NUL are written, which ends before kDta.
  pc_.machine().mem().write_string(kShellSeg, kName, name.substr(0, 127));
  Regs r;
  r.ax = ax;
  r.cx = cx;
  r.ds = kShellSeg;
  r.dx = kName;
  pc_.machine().int86(0x21, r);
  return r;
}

std::string Shell::current_dir(uint8_t drive) {
  Regs r;
  r.ax = 0x4700;
  r.set_dl(drive);
  r.ds = kShellSeg;
  r.si = kBuffer;
  pc_.machine().int86(0x21, r);
  if (r.cf()) return "";
  return pc_.machine().mem().read_string(kShellSeg, kBuffer, 64);
}

void Shell::cd(const std::string& arg) {
  const std::string a = trim(arg);
  if (a.empty() || (a.size() == 2 && a[1] == ':')) {
    const int drive = a.empty() ? pc_.dos().drives().current()
                                : std::toupper(static_cast<unsigned char>(a[0])) - 'A';
    if (!pc_.dos().drives().get(drive)) return say("Invalid drive specified\r\n");
    // This DOS call counts drives from 1, with 0 for the current one, while the drive table counts
    // from 0: C is 2 there and 3 here.
    return say(std::string(1, char('A' + drive)) + ":\\" +
               current_dir(static_cast<uint8_t>(drive + 1)) + "\r\n");
  }
  if (pc_.dos().files().change_dir(a) != 0) say("Invalid directory\r\n");
}

void Shell::dir(const std::string& arg) {
  std::string pattern = trim(arg);
  // Words after the first are ignored.
  pattern = pattern.substr(0, pattern.find_first_of(" \t"));
  // DOS completes what was typed: a folder lists its contents, a bare name any extension.
  const size_t last = pattern.find_last_of("\\/:");
  const std::string leaf = last == std::string::npos ? pattern : pattern.substr(last + 1);
  // Thus "" becomes *.*, a folder GAMES becomes GAMES\*.*, READ becomes READ.* and A.TXT stays as
  // it is. The folder test precedes the extension test, or a folder without a dot would be taken
  // for a file name.
  if (leaf.empty()) {
    pattern += "*.*";
  } else if (leaf == "." || leaf == ".." || is_directory(pattern)) {
    pattern += "\\*.*";
  } else if (leaf.find('.') == std::string::npos) {
    pattern += ".*";
  }
  const auto full = pc_.dos().files().full_name(pattern);
  if (!full) return say("Invalid directory\r\n");
  std::string where = full->substr(0, full->find_last_of('\\'));
  // Cutting C:\*.* at its last backslash leaves C:, so the root gets its backslash back.
  if (where.size() == 2) where += "\\";
  say(" Volume in drive " + where.substr(0, 1) + " has no label\r\n Directory of " + where +
      "\r\n\r\n");
  Regs r;
  // The transfer area must be set before the search starts, since DOS puts the matches there.
  r.ax = 0x1A00;
  r.ds = kShellSeg;
  r.dx = kDta;
  pc_.machine().int86(0x21, r);
  unsigned files = 0, entries = 0;
  uint64_t bytes = 0;
  Memory& mem = pc_.machine().mem();
  // Call 4Eh finds the first match and 4Fh continues from the state left in kDta, until carry says
  // there are no more.
  for (r = call_with_name(0x4E00, pattern, kListed); !r.cf(); ++entries) {
    say(dir_line(mem));
    // Folders count as entries but not as files, so a place holding just folders ends with 0
    // files, not with "File not found".
    if (!(mem.read8(kShellSeg, kDta + dta::kAttributes) & kDirectory)) {
      ++files;
      bytes += mem.read32(kShellSeg, kDta + dta::kSize);
    }
    r = Regs{};
    r.ax = 0x4F00;
    pc_.machine().int86(0x21, r);
  }
  if (entries == 0) return say("File not found\r\n");
  char total[80];
  std::snprintf(total, sizeof total, "%9u file(s) %14llu bytes\r\n", files,
                static_cast<unsigned long long>(bytes));
  say(total);
}

bool Shell::is_directory(const std::string& name) {
  // A pattern with wildcards cannot name one folder, so DOS is not asked.
  if (name.find_first_of("*?") != std::string::npos) return false;
  const Regs r = call_with_name(0x4300, name);
  return !r.cf() && (r.cx & kDirectory);
}

void Shell::run_batch(const std::vector<std::string>& lines) {
  // A failing line does not stop the batch; the status left after the last line is the one
  // reported.
  for (const std::string& l : lines) run_line(l);
  pc_.machine().power_off(last_status_);
}

void Shell::interactive() {
  for (;;) {
    say(prompt());
    std::string line;
    // The end of the input switches the PC off with the last status.
    if (!read_line(line)) pc_.machine().power_off(last_status_);
    run_line(line);
    say("\r\n");
  }
}

}  // namespace pc
