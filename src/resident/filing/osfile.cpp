// OSFILE: whole files saved, loaded, created and deleted, and their catalogue information.
#include "resident/filing/catalogue.h"
#include "resident/filing/filing_calls.h"
#include "resident/filing/open_files.h"
#include "resident/tube/file_transfers.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// Carries out one operation on a whole file that the coprocessor names. r2_file decodes the
// 16-byte block, reads the name and then the reason code, and osfile switches on that reason, with
// load, exec, start and end serving as both input and result. Work that needs an open file runs
// through with_file or with_new_file, which open it, pass the handle to a lambda and close it
// again. After a successful save, load or information call, start holds the length and end the
// attribute word.
constexpr int kEndBelowStart = -452;
constexpr int kUnknownOsfile = -453;
constexpr int kDeviceNotFile = -456;

constexpr uint8_t kNothing = 0, kFile = 1, kDirectory = 2;

// A whole file's call on a name DOS gives to a device (PRN, CON, NUL, AUX...) is refused
// before a byte moves: a device has no length, addresses or attributes to give or keep.
// Streams (OSFIND, SPOOL, EXEC) open the device and work as it.
int refuse_device(Zembrin& z, uint16_t h) {
  if (!adfs_is_device(z, h)) return 0;
  // The callers return at once on a refusal, without their own close, so the handle must be given
  // up here.
  adfs_close(z, h);
  return kDeviceNotFile;
}

// Runs `step` on a file opened for the call and closes it again, failure or not; the first
// failure is the result.
template <typename Step>
int with_file(Zembrin& z, const char* name, uint16_t mode, Step step) {
  uint16_t h = 0;
  if (const int rc = adfs_open(z, name, mode, h); rc != 0) return rc;
  if (const int rc = refuse_device(z, h); rc != 0) return rc;
  const int rc = step(h);
  const int closed = adfs_close(z, h);
  // A failed close is reported only when the step itself succeeded, so it cannot hide the earlier
  // error.
  return rc != 0 ? rc : closed;
}

// A new file whose step fails (a full disc, a card that stops) leaves the name as it was.
template <typename Step>
int with_new_file(Zembrin& z, const char* name, uint32_t load, uint32_t exec, Step step) {
  uint16_t h = 0;
  if (const int rc = adfs_mk_trunc(z, name, kModeWrite, load, exec, h); rc != 0) return rc;
  if (const int rc = refuse_device(z, h); rc != 0) return rc;
  const int rc = step(h);
  // The choice of close decides the fate of the name: an ordinary close keeps the new contents,
  // while a failed step goes through adfs_close_unwritten.
  const int closed = rc != 0 ? adfs_close_unwritten(z, h) : adfs_close(z, h);
  return rc != 0 ? rc : closed;
}

int atts_word(Zembrin& z, const char* name, uint32_t& word) {
  AdfsAtts atts;
  if (const int rc = adfs_get_atts(z, name, atts); rc != 0) return rc;
  record_to_osfile_atts(atts, word);
  return 0;
}

// Reasons 1 to 3: a new pair of addresses from the given and the current ones.
int write_addresses(Zembrin& z, uint8_t a, const char* name, uint32_t load, uint32_t exec) {
  return with_file(z, name, kModeUpdate, [&](uint16_t h) {
    uint32_t cur_load = 0, cur_exec = 0;
    // Reason 1 replaces both addresses, so the current ones need not be read.
    if (a != 1) {
      if (const int rc = adfs_get_load_exec(z, h, cur_load, cur_exec); rc != 0) return rc;
    }
    // Reason 2 replaces only the load address and reason 3 only the execution address. With 0x1900
    // and 0x8023 stored, reason 2 given load 0x3000 writes 0x3000 and 0x8023.
    return adfs_set_load_exec(z, h, a == 3 ? cur_load : load, a == 2 ? cur_exec : exec);
  });
}

}  // namespace

// Each attribute has one bit in the low nibble and its twin in the high one, and either sets it:
// 0x03 gives readable and writable, which record_to_osfile_atts turns into 0x33. The directory
// flag is cleared, so a caller that may hold a directory must save it first.
void osfile_atts_to_record(uint32_t word, AdfsAtts& atts) {
  atts.readable = (word & 0x11) != 0;
  atts.writable = (word & 0x22) != 0;
  atts.locked = (word & 0x88) != 0;
  atts.directory = false;
}

void record_to_osfile_atts(const AdfsAtts& atts, uint32_t& word) {
  word = (atts.readable ? 0x11u : 0) | (atts.writable ? 0x22u : 0) | (atts.locked ? 0x88u : 0);
}

int osfile(Zembrin& z, uint8_t a, const char* name, uint32_t& load, uint32_t& exec, uint32_t& start,
           uint32_t& end, uint8_t& type) {
  type = kNothing;
  AdfsAtts atts;
  switch (a) {
    case 0: {
      // The lengths are unsigned, so an end below start would wrap to a huge count. The end is
      // exclusive: 0x8000 to 0x8100 saves 0x100 bytes.
      if (end < start) return kEndBelowStart;
      const uint32_t length = end - start;
      if (const int rc = with_new_file(
              z, name, load, exec, [&](uint16_t h) { return rdaf_tube(z, h, 0, length, start); });
          rc != 0)
        return rc;
      // The attributes are read after with_new_file has closed the file, and they overwrite end,
      // whose value as an address is already used up in length.
      if (const int rc = atts_word(z, name, end); rc != 0) return rc;
      start = length;
      type = kFile;
      return 0;
    }
    case 1:
    case 2:
    case 3: {
      if (const int rc = adfs_get_atts(z, name, atts); rc != 0) return rc;
      // A directory is reported by type alone; its addresses and attributes are left as they are,
      // and it never reaches write_addresses, which would open it as a file.
      if (atts.directory) {
        type = kDirectory;
        return 0;
      }
      if (const int rc = write_addresses(z, a, name, load, exec); rc != 0) return rc;
      // Only reason 1 also sets attributes, taken from end; reasons 2 and 3 stop at the addresses.
      if (a == 1) {
        osfile_atts_to_record(end, atts);
        if (const int rc = adfs_set_atts(z, name, atts); rc != 0) return rc;
      }
      type = kFile;
      return 0;
    }
    case 4: {
      if (const int rc = adfs_get_atts(z, name, atts); rc != 0) return rc;
      // osfile_atts_to_record clears this flag, so it is kept aside and put back before the record
      // is written.
      const bool directory = atts.directory;
      osfile_atts_to_record(end, atts);
      atts.directory = directory;
      type = directory ? kDirectory : kFile;
      return adfs_set_atts(z, name, atts);
    }
    case 5: {
      if (const int rc = adfs_get_atts(z, name, atts); rc != 0) return rc;
      uint32_t word = 0;
      record_to_osfile_atts(atts, word);
      if (atts.directory) {
        load = exec = start = 0;
        end = word;
        type = kDirectory;
        return 0;
      }
      // Results are gathered in locals, so a failure part way leaves the caller's four values
      // untouched.
      uint32_t length = 0, l = 0, e = 0;
      if (const int rc = with_file(z, name, kModeRead,
                                   [&](uint16_t h) {
                                     const int r = adfs_len(z, h, length);
                                     return r != 0 ? r : adfs_get_load_exec(z, h, l, e);
                                   });
          rc != 0)
        return rc;
      load = l;
      exec = e;
      start = length;
      end = word;
      type = kFile;
      return 0;
    }
    case 6:
      if (const int rc = adfs_get_atts(z, name, atts); rc != 0) return rc;
      type = atts.directory ? kDirectory : kFile;
      return atts.directory ? adfs_rmdir(z, name) : adfs_rm(z, name);
    case 7: {
      if (end < start) return kEndBelowStart;
      const uint32_t length = end - start;
      if (const int rc = with_new_file(z, name, load, exec,
                                       [&](uint16_t h) {
                                         // An empty file needs no byte written, and length - 1
                                         // would wrap round to 0xFFFFFFFF.
                                         if (length == 0) return 0;
                                         uint32_t at = 0;
                                         // The file gets its size from a single zero byte written
                                         // at its last position: for a length of 0x100 the pointer
                                         // goes to 0xFF and the write ends at 0x100.
                                         const int r = adfs_lseek(z, h, length - 1, 0, at);
                                         return r != 0 ? r : adfs_bput(z, h, 0);
                                       });
          rc != 0)
        return rc;
      type = kFile;
      return 0;
    }
    case 0xFF: {
      uint32_t length = 0, l = 0, e = 0;
      if (const int rc = with_file(z, name, kModeRead,
                                   [&](uint16_t h) {
                                     int r = adfs_get_load_exec(z, h, l, e);
                                     if (r == 0) r = adfs_len(z, h, length);
                                     // A zero low byte in the caller's exec selects the caller's
                                     // load address; otherwise the file's own is used. This relies
                                     // on exec still holding the request, so it is replaced by the
                                     // file's value only after the transfer.
                                     const uint32_t to = (exec & 0xFF) == 0 ? load : l;
                                     return r != 0 ? r : wraf_tube(z, h, 0, length, to);
                                   });
          rc != 0)
        return rc;
      uint32_t word = 0;
      if (const int rc = atts_word(z, name, word); rc != 0) return rc;
      load = l;
      exec = e;
      start = length;
      end = word;
      type = kFile;
      return 0;
    }
    default:
      return kUnknownOsfile;
  }
}

int r2_file(Zembrin& z, const uint8_t* parms) {
  uint32_t end = 0, start = 0, exec = 0, load = 0;
  get_qbyte(parms, 0, -1, &end);
  get_qbyte(parms, 4, -1, &start);
  get_qbyte(parms, 8, -1, &exec);
  get_qbyte(parms, 12, -1, &load);
  char name[128];
  // The name must be read before the reason code, as both arrive through register 2 in that order.
  // A failure in either read returns before any reply is sent.
  if (const int rc = rdstr_reg2(z, name, sizeof name); rc != 0) return rc;
  const int a = rd_reg2(z);
  if (a < 0) return a;
  cut_filing_name(name);
  const auto trace = [&](const char* way) {
    r2_monitor(z, "r2_file:\t%s (function, filename, load, exec, start/len, end/atts) =\n", way);
    r2_monitor(z, "        \t\t(0x%x, '%s', 0x%lx, 0x%lx, 0x%lx, 0x%lx)\n", a, name,
               static_cast<unsigned long>(load), static_cast<unsigned long>(exec),
               static_cast<unsigned long>(start), static_cast<unsigned long>(end));
  };
  trace("IN");
  uint8_t type = 0;
  const int rc = osfile(z, static_cast<uint8_t>(a), name, load, exec, start, end, type);
  trace("OUT");
  r2_monitor(z, "r2_file:\tOUT (new_a, result) = (0x%x, %d)\n", type, rc);
  uint8_t reply[16];
  qbyte(reply, 0, -1, end);
  qbyte(reply, 4, -1, start);
  qbyte(reply, 8, -1, exec);
  qbyte(reply, 12, -1, load);
  // The type byte goes first, then the 16 bytes in the layout of the request. Both are sent even
  // when osfile failed, and its error is returned afterwards.
  if (const int sent = wr_reg2(z, type); sent != 0) return sent;
  if (const int sent = wr_parms_reg2(z, reply, 16); sent != 0) return sent;
  return rc;
}

}  // namespace resident
