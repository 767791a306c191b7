/*
 * Turns the PC's port accesses into timed trace lines by keeping a small state for each register.
 * pc_in and pc_out ask take whether a data access followed a status access and pass those that did
 * to the register's decoder; error_ alone places the register-2 bytes of an error sequence. Bytes
 * from the coprocessor fill req_ until request_needs gives 0, then bytes from the PC fill its
 * reply. frames_ decodes register 4, which opens and ends transfers and starts errors. Text and
 * control values wait for flush_text, so accesses must arrive in wire order and flush must come
 * last.
 */
#include "card/trace/wire_trace.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "card/tube/request_codes.h"

namespace card::trace {

namespace {

using namespace card::tube;  // the request codes

// The register-2 requests: the fixed bytes after the code (those of WORDNO, FINDNO and
// FILENO depend on what arrives) and the bytes of a full reply.
struct Form {
  uint8_t code;
  const char* name;
  int params;
  int reply;
};

// A reply of 0 closes the request as soon as it is complete, except for WORDNO, whose reply length
// is the last byte of its parameters.
constexpr Form kForms[] = {
    {RDCHNO, "RDCHNO", 0, 2}, {CLINO, "CLINO", 0, 1},       {SBYTENO, "SBYTENO", 2, 1},
    {BYTENO, "BYTENO", 3, 3}, {WORDNO, "WORDNO", 0, 0},     {RDLNNO, "RDLNNO", 0, 0},
    {ARGSNO, "ARGSNO", 6, 5}, {BGETNO, "BGETNO", 1, 2},     {BPUTNO, "BPUTNO", 2, 1},
    {FINDNO, "FINDNO", 0, 1}, {FILENO, "FILENO", 0, 17},    {GBPBNO, "GBPBNO", 14, 15},
    {EXITNO, "EXITNO", 0, 0}, {EXITRCNO, "EXITRCNO", 1, 0}, {MEMTOPNO, "MEMTOPNO", 4, 0},
};

const Form* form_of(uint8_t code) {
  for (const Form& f : kForms)
    if (f.code == code) return &f;
  return nullptr;
}

constexpr size_t kNameShown = 127;  // longer names are cut, as the PC cuts them
constexpr size_t kTextLine = 72;
constexpr int kControlsPerLine = 8;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// As long as the text needs: a name or an error shown in full may pass any fixed size.
std::string format(const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  // The measuring pass uses up ap, so the pass that writes needs its own copy.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(s.data(), s.size() + 1, fmt, again);
  va_end(again);
  return s;
}

// Four bytes, high byte first: 00 00 80 00 gives 00008000. With fewer than four left it gives 0
// and reads nothing past the end.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
  if (b.size() < at + 4) return 0;
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

std::string hex(const std::vector<uint8_t>& b, size_t from, size_t count) {
  std::string s;
  // Stops at the end of b, so a caller may ask for the full length of a message that was cut
  // short.
  for (size_t i = from; i < from + count && i < b.size(); ++i)
    s += format(i == from ? "%02X" : " %02X", b[i]);
  return s;
}

// Printable text as it stands, everything else as \xNN, so a line stays one line.
std::string shown(const std::string& text) {
  std::string s;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Quotes and backslashes are escaped as well, because callers put the result between quotes.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
      s += ch;
    else
      s += format("\\x%02X", c);
  }
  return s;
}

// Bits 0-6 of a control value, named as the Tube names its flags.
std::string flags(uint8_t value) {
  static constexpr char kNames[] = "QIJMVPT";
  std::string s;
  // Names come out in bit order: 09h gives QM. Bit 7 is left out, since it chooses set or clear.
  for (int bit = 0; bit < 7; ++bit)
    if (value & (1 << bit)) s += kNames[bit];
  return s;
}

}  // namespace

void WireTrace::emit(const std::string& text) {
  emit_at(now_(), text);
}

void WireTrace::emit_at(uint64_t ns, const std::string& text) {
  // Seconds and microseconds, cut rather than rounded: 1234567890 ns shows as 1.234567.
  sink_(format("%6" PRIu64 ".%06" PRIu64 " ", ns / 1000000000, ns / 1000 % 1000000) + text + "\n");
}

// An even offset arms its register and the next odd one uses that up: 2 then 3 gives true, a
// second 3 gives false. Callers must run it once per access, even for a byte they then ignore.
bool WireTrace::take(uint8_t offset) {
  const int reg = (offset >> 1) & 3;
  if (!(offset & 1)) {
    status_seen_[reg] = true;
    return false;
  }
  const bool counted = status_seen_[reg];
  status_seen_[reg] = false;
  return counted;
}

void WireTrace::pc_in(uint8_t offset, uint8_t value) {
  offset &= 7;
  const bool counted = take(offset);
  // Tested before `counted`, because this read comes without a status test. It is what moves the
  // error sequence on, so its value must not reach the request decoder.
  if (offset == 3 && error_ == Error::Start) {
    error_ = Error::Number;  // the discarded read: the number comes next
    return;
  }
  if (!counted) return;
  switch (offset) {
    case 1:
      if (text_.empty()) text_since_ = now_();
      text_ += static_cast<char>(value);
      if (value == '\n' || text_.size() >= kTextLine) flush_text();
      break;
    case 3:
      flush_text();
      from_copro_r2(value);
      break;
    case 5:
      if (transfer_open_) ++transfer_bytes_;
      break;
    case 7:
      flush_text();
      emit(format("r4 from coprocessor %02X", value));
      break;
    default:
      break;
  }
}

void WireTrace::pc_out(uint8_t offset, uint8_t value) {
  offset &= 7;
  if (offset == 0) {
    // Waiting text is older than this value and must go out first. With no text waiting, the
    // values gather into one line.
    if (!text_.empty()) flush_text();
    control(value);
    return;
  }
  flush_text();
  const bool counted = take(offset);
  if (offset == 3 && error_ != Error::None) {
    // The state stays at Start here; only the discarded read moves it to Number.
    if (error_ == Error::Start) return;  // the 00h that lets a waiting coprocessor go
    to_copro_r2(value);
    return;
  }
  if (!counted) return;
  switch (offset) {
    case 1:
      register1_out(value);
      break;
    case 3:
      to_copro_r2(value);
      break;
    case 5:
      if (transfer_open_) ++transfer_bytes_;
      break;
    case 7:
      register4(value);
      break;
    default:
      break;
  }
}

void WireTrace::flush() {
  flush_text();
  if (req_.open) close_request("cut short");
  if (transfer_open_) {
    emit(format("r3 transfer cut short after %" PRIu64 " bytes", transfer_bytes_));
    transfer_open_ = false;
  }
}

void WireTrace::flush_text() {
  // When both are waiting, the control values are the older, since a control write flushes text
  // but arriving text leaves the values waiting. Each line carries the time its run began, not the
  // time of the flush.
  if (!controls_.empty()) {
    emit_at(controls_since_, "control" + controls_);
    controls_.clear();
    controls_count_ = 0;
  }
  if (text_.empty()) return;
  emit_at(text_since_, "r1 output \"" + shown(text_) + "\"");
  text_.clear();
}

// Control values come in runs (a reset, the detection test): one line per run.
void WireTrace::control(uint8_t value) {
  if (controls_.empty()) controls_since_ = now_();
  controls_ += format(" %02X (%s %s)", value, value & 0x80 ? "set" : "clear", flags(value).c_str());
  if (++controls_count_ == kControlsPerLine) flush_text();
}

void WireTrace::register1_out(uint8_t value) {
  // Inside a message each byte is taken as it comes, so one with bit 7 set is not mistaken for an
  // escape. 00 12 34 56 gives A=56 X=34 Y=12.
  if (!event_.empty()) {
    event_.push_back(value);
    if (event_.size() == 4) {
      emit(format("r1 event A=%02X X=%02X Y=%02X", event_[3], event_[2], event_[1]));
      event_.clear();
    }
  } else if (value == 0x00) {
    event_.push_back(value);
  } else if (value & 0x80) {
    emit(format("r1 escape %s", value & 0x40 ? "set" : "clear"));
  } else {
    emit(format("r1 to coprocessor %02X", value));
  }
}

// Most bytes only advance the decoder and give None; a line appears when a frame is complete. The
// address and sync bytes of a header therefore leave no lines of their own.
void WireTrace::register4(uint8_t value) {
  const card::tube::Frame f = frames_.feed(value);
  switch (f.kind) {
    case card::tube::Frame::Transfer:
      transfer_open_ = true;
      transfer_to_pc_ = f.to_pc();
      transfer_bytes_ = 0;
      emit(format("r4 transfer type %u %s coprocessor at %08" PRIX32, f.type,
                  f.to_pc() ? "from" : "to", f.address));
      break;
    case card::tube::Frame::Start:
      emit(format("r4 start at %08" PRIX32, f.address));
      break;
    case card::tube::Frame::Release:
      emit(format("r4 release after %" PRIu64 " bytes %s coprocessor", transfer_bytes_,
                  transfer_to_pc_ ? "from" : "to"));
      transfer_open_ = false;
      transfer_bytes_ = 0;
      break;
    case card::tube::Frame::Error:
      // The error takes the place of whatever the open request was waiting for, so that request is
      // closed before error_ redirects register 2.
      if (req_.open) close_request(req_.replying ? "no reply" : "cut short");
      error_ = Error::Start;
      error_text_.clear();
      break;
    case card::tube::Frame::None:
      break;
  }
}

// How many bytes the request still lacks: 0 when complete, kName while a name of unknown length is
// arriving. An unknown code gives 0, so it is shown at once and the next byte opens a new request.
int WireTrace::request_needs() const {
  const size_t p = req_.params.size();
  const auto rest = [p](size_t total) { return static_cast<int>(total - p); };
  switch (req_.code) {
    case CLINO:
      return req_.name_done ? 0 : kName;
    case WORDNO:
      // The second byte is the send length n, and the whole is 3 + n bytes: A, n, the block and
      // the return length. With n = 5 and two bytes in, 6 are still to come.
      return p < 2 ? rest(2) : rest(3u + req_.params[1]);
    case FINDNO:
      if (p < 1) return rest(1);
      // A zero first byte is a close, followed by a handle instead of a name.
      if (req_.params[0] == 0) return rest(2);
      return req_.name_done ? 0 : kName;
    case FILENO:
      if (p < 16) return rest(16);
      // One more byte, A, follows the name, so the parameters reach 17.
      return req_.name_done ? rest(17) : kName;
    default: {
      const Form* f = form_of(req_.code);
      return f ? rest(size_t(f->params)) : 0;
    }
  }
}

int WireTrace::reply_length() const {
  // Needs a complete request: only then is the last parameter the return length, and params not
  // empty.
  if (req_.code == WORDNO) return req_.params.back();
  const Form* f = form_of(req_.code);
  return f ? f->reply : 0;
}

void WireTrace::from_copro_r2(uint8_t value) {
  // A new byte from the coprocessor shows it no longer waits for the reply, so what came of it is
  // closed and this byte becomes a code.
  if (req_.open && req_.replying) close_request("no reply");
  if (!req_.open) {
    req_ = Request{};
    req_.open = true;
    req_.code = value;
  } else if (request_needs() == kName) {
    // Carriage return, line feed or NUL ends a name; the PC reads an overlong one to its end.
    if (value == 0x0D || value == 0x0A || value == 0x00) {
      req_.name_done = true;
    } else if (req_.name.size() < kNameShown) {
      req_.name += static_cast<char>(value);
    }
    ++req_.name_bytes;
  } else {
    req_.params.push_back(value);
  }
  // Also run right after the code byte, so a request without parameters, such as RDCHNO, completes
  // on that byte.
  if (request_needs() == 0) request_complete();
}

void WireTrace::request_complete() {
  emit("r2 request " + describe_request());
  req_.replying = true;
  // Without this reset, the next request's code would close this one as "no reply".
  if (reply_length() == 0) req_ = Request{};
}

void WireTrace::to_copro_r2(uint8_t value) {
  if (error_ == Error::Number) {
    error_number_ = value;
    error_ = Error::Text;
    return;
  }
  if (error_ == Error::Text) {
    if (value != 0) {
      // Bytes past the limit are dropped, but the state holds until the NUL so that they are not
      // taken for replies.
      if (error_text_.size() < kNameShown) error_text_ += static_cast<char>(value);
      return;
    }
    emit(format("r2 error %u \"%s\"", error_number_, shown(error_text_).c_str()));
    error_ = Error::None;
    return;
  }
  if (!req_.replying) {
    emit(format("r2 to coprocessor %02X", value));
    return;
  }
  req_.reply.push_back(value);
  if (static_cast<int>(req_.reply.size()) >= reply_length()) {
    emit("r2 reply " + describe_reply());
    req_ = Request{};
  }
}

void WireTrace::close_request(const char* how) {
  if (req_.replying)
    emit("r2 reply " + describe_reply() + " (" + how + ")");
  else
    emit("r2 request " + describe_request() + " (" + how + ")");
  req_ = Request{};
}

// Also describes requests cut short, so parameters are read only after a check on how many came.
// They are shown by meaning, not in wire order: SBYTENO sends X before A.
std::string WireTrace::describe_request() const {
  const Form* f = form_of(req_.code);
  if (!f) return format("%02X unknown", req_.code);
  const std::vector<uint8_t>& p = req_.params;
  std::string s = f->name;
  // name_bytes counts the terminator and the bytes not kept. 127 characters and their end make
  // 128, not above 127 + 1; 128 characters make 129, and the name is shown as cut.
  const std::string name =
      "\"" + shown(req_.name) + (req_.name_bytes > req_.name.size() + 1 ? "...\"" : "\"");
  switch (req_.code) {
    case CLINO:
      return s + " " + name;
    case SBYTENO:
      return s + (p.size() == 2 ? format(" A=%02X X=%02X", p[1], p[0]) : "");
    case BYTENO:
      return s + (p.size() == 3 ? format(" A=%02X X=%02X Y=%02X", p[2], p[0], p[1]) : "");
    case WORDNO:
      if (p.size() < 2) return s;
      s += format(" A=%02X send=%u", p[0], p[1]);
      if (p.size() > 2 && p[1] > 0) s += " [" + hex(p, 2, p[1]) + "]";
      // 07 02 AA BB 05 shows as A=07 send=2 [AA BB] return=5. Until the last byte is in, p.back()
      // would be a byte of the block.
      if (p.size() == size_t(3 + p[1])) s += format(" return=%u", p.back());
      return s;
    case ARGSNO:
      return s + (p.size() == 6 ? format(" A=%02X handle=%u arg=%08" PRIX32, p[5], p[0], word(p, 1))
                                : "");
    case BGETNO:
      return s + (p.size() == 1 ? format(" handle=%u", p[0]) : "");
    case BPUTNO:
      return s + (p.size() == 2 ? format(" handle=%u byte=%02X", p[0], p[1]) : "");
    case FINDNO:
      if (p.empty()) return s;
      if (p[0] == 0) return s + (p.size() == 2 ? format(" close handle=%u", p[1]) : " close");
      return s + format(" A=%02X ", p[0]) + name;
    case FILENO:
      // The words arrive as end, start, exec and load, which is why load is read at 12 and end at
      // 0.
      s += p.size() == 17 ? format(" A=%02X ", p[16]) : std::string(" ");
      s += name;
      if (p.size() >= 16)
        s += format(" load=%08" PRIX32 " exec=%08" PRIX32 " start=%08" PRIX32 " end=%08" PRIX32,
                    word(p, 12), word(p, 8), word(p, 4), word(p, 0));
      return s;
    case EXITRCNO:
      return s + (p.size() == 1 ? format(" status=%u", p[0]) : "");
    case MEMTOPNO:
      return s + (p.size() == 4 ? format(" top=%08" PRIX32, word(p, 0)) : "");
    case GBPBNO:
      if (p.size() < 14) return s;
      return s + format(" A=%02X handle=%u ptr=%08" PRIX32 " count=%08" PRIX32 " addr=%08" PRIX32,
                        p[13], p[12], word(p, 0), word(p, 4), word(p, 8));
    default:
      return s;
  }
}

// A reply of full length is shown by field and a shorter one as plain hex, since its fields may be
// incomplete.
std::string WireTrace::describe_reply() const {
  const Form* f = form_of(req_.code);
  std::string s = f ? f->name : format("%02X", req_.code);
  const std::vector<uint8_t>& r = req_.reply;
  if (r.empty()) return s + " none";
  switch (req_.code) {
    case RDCHNO:
      return s +
             (r.size() == 2 ? format(" status=%02X char=%02X", r[0], r[1]) : " " + hex(r, 0, 2));
    case BYTENO:
      return s + (r.size() == 3 ? format(" carry=%02X Y=%02X X=%02X", r[0], r[1], r[2])
                                : " " + hex(r, 0, 3));
    case ARGSNO:
      return s + (r.size() == 5 ? format(" A=%02X arg=%08" PRIX32, r[0], word(r, 1))
                                : " " + hex(r, 0, 5));
    case BGETNO:
      return s + (r.size() == 2 ? format(" carry=%02X byte=%02X", r[0], r[1]) : " " + hex(r, 0, 2));
    case FILENO:
      if (r.size() < 17) return s + " " + hex(r, 0, r.size());
      // The type comes first, so the words start at 1 and the last one, load, takes bytes 13 to 16
      // of the 17.
      return s + format(" type=%u load=%08" PRIX32 " exec=%08" PRIX32 " start=%08" PRIX32
                        " end=%08" PRIX32,
                        r[0], word(r, 13), word(r, 9), word(r, 5), word(r, 1));
    case GBPBNO:
      if (r.size() < 15) return s + " " + hex(r, 0, r.size());
      return s + format(" carry=%02X ptr=%08" PRIX32 " count=%08" PRIX32 " addr=%08" PRIX32, r[13],
                        word(r, 0), word(r, 4), word(r, 8));
    default:
      return s + " " + hex(r, 0, r.size());
  }
}

}  // namespace card::trace
