/*
 * Wraps the DOS directory calls: each function loads a fresh register set, issues INT 21h and,
 * where the call can fail, turns the DOS error into a code that belongs to that operation. Names
 * are first copied into the resident's own memory by dos_name_arg. The three search functions
 * share z.filing.search and DOS's transfer area, which dosdir_find_first redirects and
 * dosdir_find_end puts back. Every search that was started, even one that found nothing, therefore
 * needs its end call before another can begin.
 */
#include "resident/filing/dosdir.h"

#include "resident/filing/dosfile.h"
#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// A DOS error code and the internal code it becomes; the last row (code 0) takes the rest.
struct DosError {
  uint16_t dos;
  int code;
};

constexpr DosError kGetAtts[] = {{1, -346}, {2, -347}, {3, -348}, {5, -349}, {0, -350}};
constexpr DosError kSetAtts[] = {{1, -351}, {2, -352}, {3, -353}, {5, -354}, {0, -355}};
constexpr DosError kFindFirst[] = {{2, -357}, {18, -358}, {3, -359}, {0, -360}};
constexpr DosError kFindNext[] = {{18, -362}, {0, -363}};
constexpr DosError kGetCwd[] = {{15, -366}, {0, -367}};
constexpr DosError kMkdir[] = {{3, -370}, {5, -371}, {0, -372}};
constexpr DosError kRmdir[] = {{3, -373}, {5, -374}, {6, -375}, {16, -375}, {0, -376}};
constexpr DosError kRename[] = {{2, -378}, {3, -379}, {5, -380}, {17, -381}, {0, -382}};

constexpr int kSearchActive = -356;
constexpr int kNoSearch = -361;
constexpr int kEndNoSearch = -364;
constexpr int kEndAreaChanged = -365;

// The found name's place in the transfer area.
constexpr uint16_t kFoundName = 30;

template <size_t N>
int mapped(const DosError (&table)[N], uint16_t dos) {
  // With kMkdir, DOS error 3 gives -370 and an unlisted 80 falls through to -372. The fallback is
  // taken by position, so the row with code 0 must stay last in each table.
  for (const DosError& e : table)
    if (e.dos == dos) return e.code;
  return table[N - 1].code;
}

// A call that takes a name in DS:DX; 0 or the mapped DOS error.
template <size_t N>
int name_call(Zembrin& z, uint16_t ax, uint16_t cx, std::string_view name,
              const DosError (&table)[N]) {
  pc::Regs r = z.pc.regs();
  // A name that does not fit the buffer never reaches DOS and gets the table's fallback code.
  if (!dos_name_arg(z, name, layout::kDosName1, r.dx)) return table[N - 1].code;
  r.ax = ax;
  r.cx = cx;
  z.pc.int86(0x21, r);
  return r.cf() ? mapped(table, r.ax) : 0;
}

pc::FarPtr current_dta(Zembrin& z) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x2F00;
  z.pc.int86(0x21, r);
  return {r.es, r.bx};
}

void set_dta(Zembrin& z, pc::FarPtr at) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x1A00;
  r.ds = at.seg;
  r.dx = at.off;
  z.pc.int86(0x21, r);
}

std::string found_name(const Zembrin& z) {
  // Twelve characters hold the longest 8.3 name: eight, the dot and three.
  return z.pc.read_string(layout::kDta + kFoundName, 12);
}

}  // namespace

int dosdir_get_atts(Zembrin& z, std::string_view name, uint8_t& atts) {
  pc::Regs r = z.pc.regs();
  // This does not go through name_call because the attributes come back in CX, which name_call
  // drops. On failure `atts` is left as it was.
  if (!dos_name_arg(z, name, layout::kDosName1, r.dx)) return mapped(kGetAtts, 0);
  r.ax = 0x4300;
  z.pc.int86(0x21, r);
  if (r.cf()) return mapped(kGetAtts, r.ax);
  atts = static_cast<uint8_t>(r.cx);
  return 0;
}

int dosdir_set_atts(Zembrin& z, std::string_view name, uint8_t atts) {
  return name_call(z, 0x4301, atts, name, kSetAtts);
}

int dosdir_find_first(Zembrin& z, std::string_view pattern, uint8_t mask, std::string& name) {
  DosSearch& s = z.filing.search;
  // A second search would save the resident's own area as the caller's, and the caller's address
  // would be lost.
  if (s.active) return kSearchActive;
  s.saved_dta = current_dta(z);
  set_dta(z, {z.pc.ds(), layout::kDta});
  // Set before DOS is asked, because the transfer area has already been moved: if nothing is
  // found, dosdir_find_end must still be able to restore it.
  s.active = true;
  const int rc = name_call(z, 0x4E00, mask, pattern, kFindFirst);
  if (rc == 0) name = found_name(z);
  return rc;
}

int dosdir_find_next(Zembrin& z, std::string& name) {
  if (!z.filing.search.active) return kNoSearch;
  pc::Regs r = z.pc.regs();
  // DOS takes no pattern here; it continues from what the first call left in the transfer area, so
  // that area must stay untouched between calls.
  r.ax = 0x4F00;
  z.pc.int86(0x21, r);
  if (r.cf()) return mapped(kFindNext, r.ax);
  name = found_name(z);
  return 0;
}

int dosdir_find_end(Zembrin& z) {
  DosSearch& s = z.filing.search;
  if (!s.active) return kEndNoSearch;
  // Someone else moved DOS's transfer area: theirs stays, but this search is over either way,
  // or no search could ever start again.
  s.active = false;
  if (!(current_dta(z) == pc::FarPtr{z.pc.ds(), layout::kDta})) return kEndAreaChanged;
  set_dta(z, s.saved_dta);
  return 0;
}

int dosdir_get_cwd(Zembrin& z, uint16_t drive, std::string& path) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x4700;
  r.set_dl(static_cast<uint8_t>(drive));
  // The path is built in the shared I/O buffer, so whatever that held is overwritten. DOS writes
  // at most 64 bytes including the closing zero, hence the limit of 63.
  r.si = layout::kIoBuffer;
  z.pc.int86(0x21, r);
  if (r.cf()) return mapped(kGetCwd, r.ax);
  path = z.pc.read_string(layout::kIoBuffer, 63);
  return 0;
}

void dosdir_get_drive(Zembrin& z, uint16_t& drive) {
  pc::Regs r = z.pc.regs();
  // This DOS call reports no errors, so carry is not looked at. AL is 0 for A, one less than the
  // number dosdir_get_cwd takes for the same drive.
  r.ax = 0x1900;
  z.pc.int86(0x21, r);
  drive = r.al();
}

int dosdir_mkdir(Zembrin& z, std::string_view name) {
  return name_call(z, 0x3900, 0, name, kMkdir);
}

int dosdir_rmdir(Zembrin& z, std::string_view name) {
  return name_call(z, 0x3A00, 0, name, kRmdir);
}

int dosdir_rename(Zembrin& z, std::string_view old_name, std::string_view new_name) {
  pc::Regs r = z.pc.regs();
  // DOS reads the old name at DS:DX and the new one at ES:DI in the same call, so the two need
  // separate buffers; with one, the second copy would overwrite the first.
  if (!dos_name_arg(z, old_name, layout::kDosName1, r.dx) ||
      !dos_name_arg(z, new_name, layout::kDosName2, r.di))
    return mapped(kRename, 0);
  r.ax = 0x5600;
  z.pc.int86(0x21, r);
  return r.cf() ? mapped(kRename, r.ax) : 0;
}

void dosdir_disk_reset(Zembrin& z) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x0D00;
  z.pc.int86(0x21, r);
}

}  // namespace resident
