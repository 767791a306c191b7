// OSGBPB: blocks of bytes between open files and coprocessor memory, and the names of the
// current directory, the library and the directory's files.
#include <cstdio>
#include <string>

#include "resident/display/messages.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/filing_calls.h"
#include "resident/filing/names.h"
#include "resident/filing/open_files.h"
#include "resident/tube/file_transfers.h"
#include "resident/tube/framing.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// Moves blocks between open files and coprocessor memory, and sends directory and library names
// there. r2_gbpb decodes the parameters into a Gbpb, gbpb_request picks the handler, and the
// handler updates pointer, count, address and carry in place for the reply. Blocks travel through
// rdaf_tube and wraf_tube, while names go byte by byte through register 3 between an opening and a
// closing transfer call.
constexpr int kUnknownOsgbpb = -455;
constexpr uint8_t kDone = 0x00, kNotDone = 0x80;

struct Gbpb {
  uint8_t handle;
  uint8_t a;
  uint32_t ptr, count, address;
  // Starts as not done, so a handler that returns early reports an incomplete request without
  // setting it.
  uint8_t carry = kNotDone;
};

constexpr const char* kRequestNames[] = {"", "write, ptr provided", "write, ptr ignored",
                                         "read, ptr provided", "read, ptr ignored"};

// Requests 1 to 4.
int gbpb_block(Zembrin& z, Gbpb& g) {
  uint16_t mode = 0;
  if (const int rc = adfs_get_open_mode(z, g.handle, mode); rc != 0) return rc;
  const bool writing = g.a <= 2;
  // A file open only for the opposite direction moves nothing: the call returns 0 with the count
  // unchanged and carry still not done.
  if (mode == (writing ? kModeRead : kModeWrite)) return 0;
  uint32_t start = 0;
  const bool given = g.a == 1 || g.a == 3;
  // Requests 1 and 3 seek to the given pointer; 2 and 4 seek by 0 from the current position, which
  // just fetches it into start.
  if (const int rc = adfs_lseek(z, g.handle, given ? g.ptr : 0, given ? 0 : 1, start); rc != 0) {
    if (g.a == 3) r2_monitor(z, "r2_gbpb:\tCase 3 lseek failed.\n");
    return rc;
  }
  const int rc = writing ? rdaf_tube(z, g.handle, start, g.count, g.address)
                         : wraf_tube(z, g.handle, start, g.count, g.address);
  if (rc == 0) {
    g.ptr = start + g.count;
    g.address += g.count;
    g.count = 0;
    g.carry = kDone;
    return 0;
  }
  // After a failed transfer the file's own pointer shows how much got through. With start 100,
  // count 50 and the pointer now at 130, 30 bytes moved, so the address rises by 30 and the count
  // falls to 20.
  uint32_t at = start;
  adfs_lseek(z, g.handle, 0, 1, at);
  const uint32_t moved = at - start;
  g.ptr = at;
  g.address += moved;
  g.count -= moved;
  return rc;
}

int send_name(Zembrin& z, const std::string& name) {
  if (const int rc = wr_reg3(z, static_cast<uint16_t>(name.size())); rc != 0) return rc;
  for (const char c : name)
    if (const int rc = wr_reg3(z, static_cast<uint8_t>(c)); rc != 0) return rc;
  return 0;
}

// Sends a byte of 1, the drive letter (0 gives 'A'), the name's length and then its characters.
// Carry becomes done only once the transfer has also been released without error.
int send_dir_name(Zembrin& z, int drive, const std::string& name, uint32_t address,
                  uint8_t& carry) {
  carry = kNotDone;
  if (const int rc = init_reg3_transfer(z, address); rc != 0) return rc;
  int rc = wr_reg3(z, 1);
  if (rc == 0) rc = wr_reg3(z, static_cast<uint8_t>('A' + drive));
  if (rc == 0) rc = send_name(z, name);
  rc = release_transfer(z, rc);
  if (rc == 0) carry = kDone;
  return rc;
}

// Request 7: the first library entry, read as "drive : name" when it has that form.
int gbpb_library(Zembrin& z, Gbpb& g) {
  std::string list;
  adfs_get_lib(z, list);
  const size_t semi = list.find(';');
  // Entries end in a semicolon; with none there is nothing to send, and carry stays not done.
  if (semi == std::string::npos) return 0;
  std::string entry = list.substr(0, semi);
  int drive = 0;
  char name[128] = {};
  // "1 : LIB;" gives drive 1, sent as 'B', and name "LIB". Anything else, or a drive outside 0 to
  // 25, is sent whole as a name on the current drive. The width of 127 leaves room for the
  // terminator.
  if (sscanf(entry.c_str(), "%d : %127s", &drive, name) != 2 || drive < 0 || drive > 25) {
    drive = z.filing.cur_drive;
    snprintf(name, sizeof name, "%s", entry.c_str());
  }
  return send_dir_name(z, drive, name, g.address, g.carry);
}

std::string leaf_of(const std::string& full) {
  // With no separator find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
  // returned.
  return full.substr(full.find_last_of("\\:") + 1);
}

// Request 8: names of the current directory from index `ptr`, `count` of them.
int gbpb_names(Zembrin& z, Gbpb& g) {
  const AdfsAtts all{true, true, true, true};
  std::string full;
  const char* pattern = z.filing.adfs_not_dos_names ? "*#*" : "*.*";
  if (const int rc = adfs_find(z, pattern, all, full); rc != 0) {
    adfs_find_end(z);
    return rc;
  }
  // The first match is already in full, so a pointer of 2 steps twice to reach the third name.
  // Running out here ends the search with carry not done.
  for (uint32_t skip = 0; skip < g.ptr; ++skip)
    if (adfs_find_next(z, full) != 0) {
      adfs_find_end(z);
      return 0;
    }
  if (const int rc = init_reg3_transfer(z, g.address); rc != 0) {
    adfs_find_end(z);
    return term_reg3_transfer(z, rc);
  }
  int rc = 0;
  bool have = true;
  g.carry = kDone;
  // Asking for 3 names where two exist sends both, then stops with count 1, pointer advanced by 2
  // and carry not done. If the count reaches 0 with the last name, carry stays done.
  while (g.count != 0) {
    if (!have) {
      g.carry = kNotDone;
      break;
    }
    if ((rc = send_name(z, leaf_of(full))) != 0) break;
    --g.count;
    ++g.ptr;
    have = adfs_find_next(z, full) == 0;
  }
  adfs_find_end(z);
  rc = release_transfer(z, rc);
  if (rc != 0) g.carry = kNotDone;
  return rc;
}

int gbpb_request(Zembrin& z, Gbpb& g) {
  switch (g.a) {
    case 1:
    case 2:
    case 3:
    case 4:
      return gbpb_block(z, g);
    case 5:
      return 0;
    case 6: {
      std::string dir;
      adfs_get_cdir(z, dir);
      return send_dir_name(z, z.filing.cur_drive, dir, g.address, g.carry);
    }
    case 7:
      return gbpb_library(z, g);
    case 8:
      return gbpb_names(z, g);
    default:
      output_error_strings(z, "OSGBPB:  Request %d not recognised.\n", g.a);
      return kUnknownOsgbpb;
  }
}

void trace_pointer(Zembrin& z, uint8_t handle, const char* way) {
  uint32_t at = 0;
  // The flag is tested first, so without tracing no seek is made.
  if (!z.core.r2_monitor_debug_flag || adfs_lseek(z, handle, 0, 1, at) != 0) return;
  r2_monitor(z, "r2_gbpb:\t%s (current file pointer) = (%lx)\n", way,
             static_cast<unsigned long>(at));
}

}  // namespace

int r2_gbpb(Zembrin& z, const uint8_t* parms) {
  Gbpb g{parms[12], parms[13], 0, 0, 0};
  get_qbyte(parms, 0, -1, &g.ptr);
  get_qbyte(parms, 4, -1, &g.count);
  get_qbyte(parms, 8, -1, &g.address);
  r2_monitor(z, "r2_gbpb:\tIN (handle, request, seq_ptr, num_bytes, arm_addr) =\n");
  r2_monitor(z, "        \t\t(%u, 0x%x [%s], 0x%lx, 0x%lx, 0x%lx)\n", g.handle, g.a,
             g.a >= 1 && g.a <= 4 ? kRequestNames[g.a] : "", static_cast<unsigned long>(g.ptr),
             static_cast<unsigned long>(g.count), static_cast<unsigned long>(g.address));
  trace_pointer(z, g.handle, "IN");
  const int rc = gbpb_request(z, g);
  r2_monitor(z, "r2_gbpb:\tOUT (seq_ptr, not transfered, arm_addr, carry) =\n");
  r2_monitor(z, "        \t\t(0x%lx, 0x%lx, 0x%lx, 0x%x)\n", static_cast<unsigned long>(g.ptr),
             static_cast<unsigned long>(g.count), static_cast<unsigned long>(g.address), g.carry);
  trace_pointer(z, g.handle, "OUT");
  uint8_t reply[15];
  qbyte(reply, 0, -1, g.ptr);
  qbyte(reply, 4, -1, g.count);
  qbyte(reply, 8, -1, g.address);
  reply[12] = g.handle;
  // Carry goes back in the byte that brought the request number.
  reply[13] = g.carry;
  reply[14] = 0;
  if (const int sent = wr_parms_reg2(z, reply, 15); sent != 0) return sent;
  return rc;
}

}  // namespace resident
