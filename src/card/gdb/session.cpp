/*
 * Answers gdb's remote protocol packets by reading and writing the ARM's registers and memory and
 * by setting its debug state. A connection starts with begin(), which holds the CPU, and finishes
 * with end(), which lets it run on; between them handle() dispatches each payload on its first
 * letter. Most packets are answered at once, but a resume returns an empty Reply and sets
 * running_. The caller then polls stop_reply_due(), which produces the stop reply once the CPU has
 * halted. The debug state lives in the CPU, so a session holds only running_ and no_ack_ beside
 * its reference.
 */
#include "card/gdb/session.h"

#include <algorithm>
#include <cstdio>

#include "card/gdb/packet.h"
#include "card/gdb/target_xml.h"
#include "card/os/os.h"

namespace card::gdb {
namespace {

using Reply = Session::Reply;

// The longest read one m packet answers: its reply fills a packet of the size gdb is told.
constexpr size_t kMaxRead = PacketReader::kMaxPayload / 2;

// These shared replies carry a payload and leave close false, so the connection stays open after
// an error.
const Reply kMalformed{"E01"};
const Reply kBadAddress{"E0e"};
const Reply kNoRoom{"E1c"};
const Reply kOk{"OK"};
const Reply kUnsupported{""};

// Least significant byte first, as gdb expects from a little-endian target: 0x12345678 becomes
// "78563412".
std::string word_hex(uint32_t v) {
  const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  return to_hex(std::string_view(bytes, 4));
}

std::optional<uint32_t> hex_word(std::string_view hex) {
  const auto bytes = hex.size() == 8 ? from_hex(hex) : std::nullopt;
  if (!bytes) return std::nullopt;
  uint32_t v = 0;
  // Works from the last byte down, undoing word_hex: "78563412" gives 0x12, 0x1234 and so on to
  // 0x12345678. The cast to uint8_t matters where char is signed, as a byte of 0x80 or more would
  // otherwise set all the bits above it.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>((*bytes)[size_t(i)]);
  return v;
}

// "a,b" as two hexadecimal numbers.
bool split_pair(std::string_view text, uint32_t& a, uint32_t& b) {
  // Both halves are parsed before a or b is assigned, so on false they are untouched; callers pass
  // uninitialised variables and must not read them then.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const auto first = parse_hex32(text.substr(0, comma));
  const auto second = parse_hex32(text.substr(comma + 1));
  if (!first || !second) return false;
  a = *first;
  b = *second;
  return true;
}

bool starts(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Session::Session(cpu::Arm& cpu) : cpu_(cpu) {}

void Session::begin() {
  cpu::Debug& g = cpu_.debug();
  g.set_attached(true);
  // A CPU that is already halted keeps its reason, so '?' can still report why it stopped.
  if (!g.halted()) g.halt(cpu::Halt::Attach);
  // With no resume outstanding, the halt made here is not sent unasked; the client learns of it
  // through '?'.
  running_ = false;
  no_ack_ = false;
}

void Session::end() {
  cpu::Debug& g = cpu_.debug();
  // Points go before the CPU resumes, so that none of them stops it with no client left to
  // continue it.
  g.clear_points();
  g.set_attached(false);
  g.resume(cpu_.reg(15), false);  // held or not: a step under way goes too
  running_ = false;
}

void Session::interrupt() {
  if (!cpu_.debug().halted()) cpu_.debug().halt(cpu::Halt::Interrupt);
}

std::optional<std::string> Session::stop_reply_due() {
  if (!running_ || !cpu_.debug().halted()) return std::nullopt;
  // Cleared as the reply is made, so each resume gets one stop reply however often this is polled.
  running_ = false;
  return stop_reply();
}

std::string Session::stop_reply() const {
  const cpu::Debug& g = cpu_.debug();
  switch (g.halt_reason()) {
    case cpu::Halt::Interrupt:
      return "T02thread:1;";
    case cpu::Halt::Undefined:
      return "T04thread:1;";
    case cpu::Halt::Abort:
      return "T0bthread:1;";
    case cpu::Halt::Watchpoint: {
      // Indexed by the numeric value of hit_kind(), so the order must follow cpu::WatchKind, with
      // nothing to name at 0. A write watchpoint hit at 0x8000 gives
      // "T05watch:00008000;thread:1;".
      static constexpr const char* kinds[] = {"", "watch", "rwatch", "awatch"};
      char text[48];
      std::snprintf(text, sizeof text, "T05%s:%08x;thread:1;", kinds[int(g.hit_kind())],
                    unsigned(g.hit_address()));
      return text;
    }
    default:
      return "T05thread:1;";
  }
}

Reply Session::handle(std::string_view p) {
  if (p.empty()) return kUnsupported;
  const std::string_view args = p.substr(1);
  switch (p[0]) {
    case '?':
      return {stop_reply()};
    case 'g':
      return {read_registers()};
    case 'G':
      return write_registers(args);
    case 'p':
      return read_register(args);
    case 'P':
      return write_register(args);
    case 'm':
      return read_memory(args);
    case 'M':
      return write_memory(args, false);
    case 'X':
      return write_memory(args, true);
    case 'c':
      return resume(false, args);
    case 's':
      return resume(true, args);
    case 'C':
    case 'S': {  // the signal is the card's to deal with: only where to resume matters
      // In "C05;8000" the signal is "05" and the address "8000". Without a semicolon the whole of
      // args is the signal and the CPU resumes where it is.
      const size_t semi = args.find(';');
      if (!parse_hex32(args.substr(0, semi))) return kMalformed;
      return resume(p[0] == 'S', semi == std::string_view::npos ? "" : args.substr(semi + 1));
    }
    case 'Z':
    case 'z':
      return point(args, p[0] == 'Z');
    case 'D':
      end();
      return {"OK", true};
    case 'k':
      return kill();
    case 'H':
    case 'T':
      return kOk;
    case 'q':
    case 'Q':
      return query(p);
    case 'v':
      if (p == "vCont?") return {"vCont;c;C;s;S"};
      if (starts(p, "vCont;")) return resume_vcont(p.substr(6));
      if (starts(p, "vKill")) {
        Reply r = kill();
        // Unlike k, vKill is answered; close stays set from kill(), so the client is still hung up
        // on.
        r.payload = "OK";
        return r;
      }
      return kUnsupported;
    default:
      return kUnsupported;
  }
}

std::string Session::read_registers() const {
  std::string out;
  for (int n = 0; n < 16; ++n) out += word_hex(cpu_.reg(n));
  return out + word_hex(cpu_.cpsr());
}

Reply Session::write_registers(std::string_view hex) {
  // Sixteen words leave the CPSR as it is; a seventeenth holds it, in the order read_registers()
  // sends them.
  if (hex.size() != 17 * 8 && hex.size() != 16 * 8) return kMalformed;
  uint32_t v[17];
  for (size_t n = 0; n < hex.size() / 8; ++n) {
    const auto w = hex_word(hex.substr(n * 8, 8));
    // Every word is decoded before the first register is set, so a bad digit late in the packet
    // changes nothing.
    if (!w) return kMalformed;
    v[n] = *w;
  }
  if (hex.size() == 17 * 8) cpu_.set_cpsr(v[16]);  // first: the mode decides which bank
  for (int n = 0; n < 16; ++n) cpu_.set_reg(n, v[n]);
  return kOk;
}

Reply Session::read_register(std::string_view args) {
  const auto n = parse_hex32(args);
  if (!n) return kMalformed;
  // Numbers below 16 are r0 to r15 and 25 is the CPSR; 16 to 24 are refused.
  if (*n < 16) return {word_hex(cpu_.reg(int(*n)))};
  if (*n == kCpsrRegister) return {word_hex(cpu_.cpsr())};
  return kMalformed;
}

Reply Session::write_register(std::string_view args) {
  const size_t eq = args.find('=');
  if (eq == std::string_view::npos) return kMalformed;
  const auto n = parse_hex32(args.substr(0, eq));
  const auto v = hex_word(args.substr(eq + 1));
  if (!n || !v) return kMalformed;
  if (*n < 16) {
    cpu_.set_reg(int(*n), *v);
  } else if (*n == kCpsrRegister) {
    cpu_.set_cpsr(*v);
  } else {
    return kMalformed;
  }
  return kOk;
}

Reply Session::read_memory(std::string_view args) {
  uint32_t address, length;
  if (!split_pair(args, address, length)) return kMalformed;
  // What lies in memory of what was asked: a read that runs off its end gets what it can.
  const size_t ram = cpu_.ram_size();
  if (address >= ram && length > 0) return kBadAddress;
  // The inner min keeps the subtraction from wrapping when a zero-length read names an address
  // past RAM. Sixteen bytes asked for four bytes before the end of RAM give n = 4.
  const size_t n = std::min({size_t{length}, kMaxRead, ram - std::min<size_t>(address, ram)});
  std::string bytes(n, '\0');
  if (!cpu_.read_block(address, bytes.data(), n)) return kBadAddress;
  return {to_hex(bytes)};
}

Reply Session::write_memory(std::string_view args, bool binary) {
  // The first colon ends the header, as the two hexadecimal numbers cannot contain one; later
  // colons in binary data are left alone.
  const size_t colon = args.find(':');
  uint32_t address, length;
  if (colon == std::string_view::npos || !split_pair(args.substr(0, colon), address, length))
    return kMalformed;
  const std::string_view data = args.substr(colon + 1);
  const std::optional<std::string> bytes = binary ? std::string(data) : from_hex(data);
  // The length counts decoded bytes, not hexadecimal digits, and a mismatch is refused before
  // memory is touched.
  if (!bytes || bytes->size() != length) return kMalformed;
  if (!cpu_.write_block(address, bytes->data(), bytes->size())) return kBadAddress;
  return kOk;
}

Reply Session::point(std::string_view args, bool insert) {
  const size_t semi = args.find(';');  // conditions gdb may add are its own to evaluate
  const std::string_view spec = args.substr(0, semi);
  // In "2,8000,4" the first character is the type, and split_pair() takes "8000,4" as address and
  // kind.
  if (spec.size() < 2 || spec[1] != ',') return kMalformed;
  uint32_t address, kind;
  if (!split_pair(spec.substr(2), address, kind)) return kMalformed;
  cpu::Debug& g = cpu_.debug();
  switch (spec[0]) {
    // Software and hardware breakpoints share one list in the debug state, and kind is not used
    // for either.
    case '0':
    case '1':
      if (!insert) {
        g.remove_breakpoint(address);
        return kOk;
      }
      return g.add_breakpoint(address) ? kOk : kNoRoom;
    case '2':
    case '3':
    case '4': {
      static constexpr cpu::WatchKind kinds[] = {cpu::WatchKind::Write, cpu::WatchKind::Read,
                                                 cpu::WatchKind::Access};
      // Types '2', '3' and '4' index the table at 0, 1 and 2, so its order is fixed by the
      // protocol. Removal builds the same value as insertion did.
      const cpu::Watchpoint w{address, kind, kinds[spec[0] - '2']};
      if (!insert) {
        g.remove_watchpoint(w);
        return kOk;
      }
      return g.add_watchpoint(w) ? kOk : kNoRoom;
    }
    default:
      return kUnsupported;
  }
}

Reply Session::resume(bool step, std::string_view address) {
  if (!address.empty()) {
    const auto a = parse_hex32(address);
    if (!a) return kMalformed;
    cpu_.set_reg(15, *a);
  }
  cpu::Debug& g = cpu_.debug();
  // Register 15 is read after any new address has been stored, so the CPU continues from there.
  if (g.halted()) g.resume(cpu_.reg(15), step);
  running_ = true;
  // No payload means no answer yet: running_ is set, and stop_reply_due() supplies the reply
  // later.
  return {};
}

// The first action that names our one thread, or all threads, is ours.
Reply Session::resume_vcont(std::string_view actions) {
  while (!actions.empty()) {
    const size_t semi = actions.find(';');
    const std::string_view action = actions.substr(0, semi);
    // Moved on before the action is examined, so that continue goes to the next one. With
    // "c:2;s:1" the first action names another thread and is passed over, and the second steps.
    actions = semi == std::string_view::npos ? "" : actions.substr(semi + 1);
    const size_t colon = action.find(':');
    const std::string_view thread =
        colon == std::string_view::npos ? "-1" : action.substr(colon + 1);
    if (thread != "-1" && parse_hex32(thread) != 1u) continue;
    if (action.empty()) break;
    if (action[0] == 'c' || action[0] == 'C') return resume(false, "");
    if (action[0] == 's' || action[0] == 'S') return resume(true, "");
    break;
  }
  return kMalformed;
}

Reply Session::query(std::string_view p) {
  // PacketSize is hexadecimal, 16384 bytes, and has to agree with PacketReader::kMaxPayload, from
  // which kMaxRead is derived.
  if (starts(p, "qSupported")) return {"PacketSize=4000;qXfer:features:read+;QStartNoAckMode+"};
  static constexpr std::string_view kFeatures = "qXfer:features:read:";
  if (starts(p, kFeatures)) return features(p.substr(kFeatures.size()));
  if (p == "QStartNoAckMode") {
    no_ack_ = true;
    return kOk;
  }
  if (starts(p, "qAttached")) return {"1"};
  if (p == "qC") return {"QC1"};
  // The thread list is the single thread 1, the id also used in the stop replies and matched by
  // resume_vcont(); the follow-up query gets 'l' to end the list.
  if (p == "qfThreadInfo") return {"m1"};
  if (p == "qsThreadInfo") return {"l"};
  if (p == "qSymbol::") return kOk;
  return kUnsupported;
}

// "target.xml:offset,length": the piece asked for, 'l' when it reaches the end.
Reply Session::features(std::string_view args) {
  const size_t colon = args.find(':');
  uint32_t offset, length;
  if (colon == std::string_view::npos || args.substr(0, colon) != "target.xml" ||
      !split_pair(args.substr(colon + 1), offset, length))
    return {"E00"};
  const std::string_view xml(kTargetXml);
  // An offset equal to the size is allowed and gives an empty last piece.
  if (offset > xml.size()) return {"E00"};
  const std::string_view piece = xml.substr(offset, std::min<size_t>(length, kMaxRead));
  // For a 1000-byte text, offset 900 and length 200 give a piece of 100 bytes that reaches the
  // end, so 'l'; length 50 would give 'm' and gdb would ask again from 950.
  const bool last = offset + piece.size() >= xml.size();
  return {(last ? "l" : "m") + escape_binary(piece)};
}

// The program is made to leave as a program does, through OS_Exit from the address the OS
// gives it to return to; then the client goes.
Reply Session::kill() {
  cpu_.set_reg(0, 0);
  cpu_.set_reg(1, 0);
  // Must come before end(), which resumes the CPU from whatever register 15 holds.
  cpu_.set_reg(15, os::Workspace::kExitCall);
  end();
  return {std::nullopt, true};
}

}  // namespace card::gdb
