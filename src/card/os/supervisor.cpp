// The supervisor: the card's own prompt, and starting the programs the PC loads.
#include <algorithm>
#include <cstdio>

#include "card/os/os.h"
#include "card/os/wait.h"
#include "card/tube/request_codes.h"

namespace card::os {
namespace {

// The PC reads a command line of at most 127 characters.
constexpr size_t kLineMax = 127;
// What a line that ended with an error reports to the PC, unless its program gave a code.
constexpr uint8_t kFailed = 1;

}  // namespace

// After a reset: the banner on register 1 ended by NUL, the PC's 0 on register 2, then the
// kind of reset the PC recorded.
Task<Os::Next> Os::boot() {
  char banner[64];
  std::snprintf(banner, sizeof banner, "Vantrel ARM Coprocessor %zuK\r\n\r\n",
                cpu_.ram_size() / 1024);
  co_await write_text(banner);
  co_await put(1, 0);
  co_await get(2);
  const OsbyteResult r = co_await osbyte(253, 0, 0xFF);
  reset_type_ = r.x;
  // The top of memory, for the PC to refuse a file that cannot fit before it moves any of it.
  co_await put(2, tube::MEMTOPNO);
  co_await put_word(uint32_t(std::min<size_t>(cpu_.ram_size(), 0xFFFFFFFFu)));
  co_return Next::Supervisor;
}

// Prompt, read a line, then one OSBYTE, the OSCLI and one OSWORD, the order the PC's execute
// function serves them in. A program the PC starts runs from here; the supervisor returns
// when it exits.
//
// Every line ends with an exit request once it has finished, however it finished: a star
// command's completion, a program's exit, or an error (shown first) that ended the command or
// the program. The PC's ARM -x returns to DOS on it; the other client functions ignore it.
Task<Os::Next> Os::supervisor() {
  const bool failed = report_.has_value();
  if (report_) {
    co_await write_text(report_->text);
    co_await write_text("\n\r");
    report_.reset();
  }
  if (exit_owed_) {
    exit_owed_ = false;
    co_await exit_request(failed ? std::max(exit_status_, kFailed) : exit_status_);
  }
  for (;;) {
    co_await put(1, '*');
    const Line line = co_await read_line(kLineMax, 0x20, 0xFF);
    if (line.escape) {
      co_await osbyte(126, 0, 0);
      co_await write_text("\n\rEscape\n\r");
      co_await exit_request(kFailed);
      continue;
    }
    exit_owed_ = true;
    exit_status_ = 0;
    co_await osbyte(218, 0, 0);  // cancel any VDU sequence left half sent
    const uint8_t reply = co_await oscli(line.text);
    co_await read_clock();
    if ((reply & 0x80) && start_) {
      entry_ = *start_;
      command_line_ = line.text;
      co_return Next::Enter;
    }
    exit_owed_ = false;
    co_await exit_request(0);
  }
}

// OS_CLI from a program: a program the PC starts for it takes the card over.
Task<Os::Next> Os::swi_cli() {
  std::string line;
  if (!read_string(cpu_.reg(0), true, line)) co_return fault(Fault::DataAbort, swi_pc_);
  const uint8_t reply = co_await oscli(line);
  if (!(reply & 0x80) || !start_) co_return Next::Resume;
  entry_ = *start_;
  command_line_ = line;
  co_await read_clock();
  co_return Next::Enter;
}

}  // namespace card::os
