// The register-2 requests, byte for byte in the order the PC's request parser reads them,
// with the replies it writes. 32-bit values travel most significant byte first.
#include <algorithm>

#include "card/os/os.h"
#include "card/os/wait.h"
#include "card/tube/request_codes.h"

namespace card::os {

using namespace card::tube;  // the request codes

Task<void> Os::put_word(uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) co_await put(2, uint8_t(v >> shift));
}

Task<uint32_t> Os::get_word() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | co_await get(2);
  co_return v;
}

Task<void> Os::put_name(const std::string& name) {
  for (char c : name) co_await put(2, uint8_t(c));
  co_await put(2, 0x0D);
}

Task<void> Os::write_text(std::string text) {
  for (char c : text)
    if (!put_now(1, uint8_t(c))) co_await put(1, uint8_t(c));
}

// OSRDCH: the character, and whether the PC reported an escape.
Task<std::pair<uint8_t, bool>> Os::osrdch() {
  co_await put(2, RDCHNO);
  const uint8_t status = co_await get(2);
  const uint8_t c = co_await get(2);
  co_await settle();
  co_return std::pair{c, (status & 0x80) != 0};
}

// OSBYTE below 80h carries only X; from 80h up X and Y, and the reply has a carry.
Task<Os::OsbyteResult> Os::osbyte(uint8_t a, uint8_t x, uint8_t y) {
  if (a < 0x80) {
    co_await put(2, SBYTENO);
    co_await put(2, x);
    co_await put(2, a);
    const uint8_t rx = co_await get(2);
    co_await settle();
    co_return OsbyteResult{rx, y, false};
  }
  co_await put(2, BYTENO);
  co_await put(2, x);
  co_await put(2, y);
  co_await put(2, a);
  const uint8_t carry = co_await get(2);
  const uint8_t ry = co_await get(2);
  const uint8_t rx = co_await get(2);
  co_await settle();
  co_return OsbyteResult{rx, ry, (carry & 0x80) != 0};
}

// OSWORD: the block travels top byte first both ways. `block` holds at least
// max(send, ret) bytes.
Task<void> Os::osword(uint8_t a, std::vector<uint8_t>& block, int send, int ret) {
  co_await put(2, WORDNO);
  co_await put(2, a);
  co_await put(2, uint8_t(send));
  for (int k = send - 1; k >= 0; --k) co_await put(2, block[size_t(k)]);
  co_await put(2, uint8_t(ret));
  for (int k = ret - 1; k >= 0; --k) block[size_t(k)] = co_await get(2);
  co_await settle();
}

// OSCLI: the reply is 80h when the PC loaded and started a program.
Task<uint8_t> Os::oscli(std::string line) {
  start_.reset();
  awaiting_cli_ = true;
  co_await put(2, CLINO);
  co_await put_name(line);
  const uint8_t reply = co_await get(2);
  co_await settle();
  awaiting_cli_ = false;
  co_return reply;
}

// The system clock (OSWORD 1), kept as a program's start time.
Task<void> Os::read_clock() {
  std::vector<uint8_t> block(5);
  co_await osword(1, block, 0, 5);
  cpu_.write_block(Workspace::kStartTime, block.data(), block.size());
}

Task<Os::Next> Os::receive_error() {
  co_await get(2);  // the PC's 00h, or a stale byte in its place: either marks the start
  const uint8_t number = co_await get(2);
  std::string text;
  for (uint8_t c = co_await get(2); c != 0; c = co_await get(2))
    if (text.size() < Workspace::kSize - 5) text += char(c);
  co_return fail(number, std::move(text));
}

// The end of a line or a program, for the PC's ARM -x: EXITNO when it succeeded, as every
// PC expects; any other status rides on a request of its own.
Task<void> Os::exit_request(uint8_t status) {
  if (status == 0) {
    co_await put(2, EXITNO);
    co_return;
  }
  co_await put(2, EXITRCNO);
  co_await put(2, status);
}

Task<Os::Line> Os::read_line(size_t max, uint8_t lowest, uint8_t highest) {
  Line line;
  for (;;) {
    if (escape_) {
      line.escape = true;
      co_return line;
    }
    const auto [c, escape] = co_await osrdch();
    if (escape) {
      line.escape = true;
      co_return line;
    }
    if (c == 0x0D || c == 0x0A) {
      co_await write_text("\n\r");
      co_return line;
    }
    if (c == 0x7F || c == 0x08) {
      if (!line.text.empty()) {
        line.text.pop_back();
        co_await put(1, 0x7F);
      }
    } else if (c == 0x15) {
      for (; !line.text.empty(); line.text.pop_back()) co_await put(1, 0x7F);
    } else if (line.text.size() >= max) {
      co_await put(1, 0x07);
    } else if (c >= lowest && c <= highest) {
      line.text += char(c);
      co_await put(1, c);
    }
  }
}

Task<Os::Next> Os::swi_readc() {
  if (escape_) {
    cpu_.set_reg(0, 0x1B);
    set_carry(true);
    co_return Next::Resume;
  }
  const auto [c, escape] = co_await osrdch();
  cpu_.set_reg(0, c);
  set_carry(escape);
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_byte() {
  const uint8_t a = uint8_t(cpu_.reg(0));
  const OsbyteResult r = co_await osbyte(a, uint8_t(cpu_.reg(1)), uint8_t(cpu_.reg(2)));
  cpu_.set_reg(1, r.x);
  if (a >= 0x80) cpu_.set_reg(2, r.y);
  set_carry(r.carry);
  co_return Next::Resume;
}

namespace {

struct WordSize {
  uint8_t number, send, ret;
};

// OSWORD block lengths the PC expects; other numbers below 80h send and return 16 bytes,
// and from 80h up the block's own bytes 0 and 1 give them.
constexpr WordSize kWordSizes[] = {
    {1, 0, 5}, {2, 5, 0}, {3, 0, 5}, {4, 5, 0}, {5, 4, 5}, {6, 5, 0}, {7, 8, 0}, {14, 1, 24},
};

}  // namespace

Task<Os::Next> Os::swi_word() {
  const uint8_t a = uint8_t(cpu_.reg(0));
  const uint32_t address = cpu_.reg(1);
  int send = 16, ret = 16;
  if (a >= 0x80) {
    uint8_t lengths[2];
    if (!cpu_.read_block(address, lengths, 2)) co_return fault(Fault::DataAbort, swi_pc_);
    send = lengths[0];
    ret = lengths[1];
  } else {
    for (const WordSize& w : kWordSizes)
      if (w.number == a) send = w.send, ret = w.ret;
  }
  std::vector<uint8_t> block(size_t(std::max(send, ret)));
  if (!cpu_.read_block(address, block.data(), block.size()))
    co_return fault(Fault::DataAbort, swi_pc_);
  co_await osword(a, block, send, ret);
  cpu_.write_block(address, block.data(), size_t(ret));
  co_return Next::Resume;
}

// A save, or a load at the given address, of memory the card does not have is refused before
// anything reaches the PC; a load at the file's own address the PC checks against the top of
// memory the card reported.
Task<Os::Next> Os::swi_file() {
  std::string name;
  if (!read_string(cpu_.reg(1), true, name)) co_return fault(Fault::DataAbort, swi_pc_);
  const uint8_t reason = uint8_t(cpu_.reg(0));
  const uint32_t start = cpu_.reg(4), end = cpu_.reg(5), load = cpu_.reg(2);
  if (reason == 0 && end > start && !in_memory(start, end - start))
    co_return fault(Fault::NotInMemory, start, end);
  if (reason == 0xFF && (cpu_.reg(3) & 0xFF) == 0 && !in_memory(load, 1))
    co_return fault(Fault::AddressNotInMemory, load);
  co_await put(2, FILENO);
  for (int r = 5; r >= 2; --r) co_await put_word(cpu_.reg(r));
  co_await put_name(name);
  co_await put(2, uint8_t(cpu_.reg(0)));
  const uint8_t type = co_await get(2);
  for (int r = 5; r >= 2; --r) cpu_.set_reg(r, co_await get_word());
  co_await settle();
  cpu_.set_reg(0, type);
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_args() {
  co_await put(2, ARGSNO);
  co_await put(2, uint8_t(cpu_.reg(1)));
  co_await put_word(cpu_.reg(2));
  co_await put(2, uint8_t(cpu_.reg(0)));
  const uint8_t a = co_await get(2);
  const uint32_t argument = co_await get_word();
  co_await settle();
  cpu_.set_reg(0, a);
  cpu_.set_reg(2, argument);
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_bget() {
  co_await put(2, BGETNO);
  co_await put(2, uint8_t(cpu_.reg(1)));
  const uint8_t carry = co_await get(2);
  const uint8_t byte = co_await get(2);
  co_await settle();
  cpu_.set_reg(0, byte);
  set_carry(carry & 0x80);
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_bput() {
  co_await put(2, BPUTNO);
  co_await put(2, uint8_t(cpu_.reg(1)));
  co_await put(2, uint8_t(cpu_.reg(0)));
  co_await get(2);
  co_await settle();
  co_return Next::Resume;
}

// A block transfer (reasons 1 to 4) of memory the card does not have is refused before
// anything reaches the PC.
Task<Os::Next> Os::swi_gbpb() {
  const uint32_t reason = cpu_.reg(0), block = cpu_.reg(2), length = cpu_.reg(3);
  if (reason >= 1 && reason <= 4 && !in_memory(block, length))
    co_return fault(Fault::NotInMemory, block, block + length);
  co_await put(2, GBPBNO);
  co_await put_word(cpu_.reg(4));
  co_await put_word(cpu_.reg(3));
  co_await put_word(cpu_.reg(2));
  co_await put(2, uint8_t(cpu_.reg(1)));
  co_await put(2, uint8_t(cpu_.reg(0)));
  const uint32_t pointer = co_await get_word();
  const uint32_t count = co_await get_word();
  const uint32_t address = co_await get_word();
  co_await get(2);  // the handle, unchanged
  const uint8_t carry = co_await get(2);
  co_await get(2);
  // Set before the PC can raise an error for the request (a read cut short by the end of the
  // file), so that the program learns how much was moved all the same.
  cpu_.set_reg(2, address);
  cpu_.set_reg(3, count);
  cpu_.set_reg(4, pointer);
  set_carry(carry & 0x80);
  co_await settle();
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_find() {
  const uint8_t a = uint8_t(cpu_.reg(0));
  if (a == 0) {
    co_await put(2, FINDNO);
    co_await put(2, 0);
    co_await put(2, uint8_t(cpu_.reg(1)));
    co_await get(2);
    co_await settle();
    co_return Next::Resume;
  }
  std::string name;
  if (!read_string(cpu_.reg(1), true, name)) co_return fault(Fault::DataAbort, swi_pc_);
  co_await put(2, FINDNO);
  co_await put(2, a);
  co_await put_name(name);
  const uint8_t handle = co_await get(2);
  co_await settle();
  cpu_.set_reg(0, handle);
  co_return Next::Resume;
}

// The supervisor shows the error, if any, and then tells the PC that the program has ended.
Task<Os::Next> Os::swi_exit() {
  const uint32_t abex = 0x58454241u;  // "ABEX": R0 points at an error to pass on
  return_code_ = cpu_.reg(2);
  report_.reset();
  if (cpu_.reg(1) == abex && cpu_.reg(0) != 0) {
    uint32_t number = 0;
    std::string text;
    if (cpu_.read32(cpu_.reg(0), number) && read_string(cpu_.reg(0) + 4, false, text))
      report_ = Error{number, text};
  }
  running_ = false;
  // The return code counts only with "ABEX", as R2 is anything at all without it.
  exit_status_ = cpu_.reg(1) == abex ? uint8_t(std::min<uint32_t>(return_code_, 0xFF)) : 0;
  co_return Next::Supervisor;
}

}  // namespace card::os
