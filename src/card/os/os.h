// The card's operating system, in C++: what the PC expects of its peer and what a
// coprocessor program needs. It serves the program's SWIs by turning each into the register-2
// request the PC's serve loop expects, runs the supervisor prompt, and takes what the PC
// sends at any time: transfers, program starts and errors on register 4, escape and events
// on register 1.
//
// Nothing here blocks: jobs are coroutines (task.h) that wait on register readiness, and run()
// advances them and the ARM program by at most a budget of instructions.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "card/cpu/arm.h"
#include "card/os/errors.h"
#include "card/os/task.h"
#include "card/tube/frame.h"
#include "card/tube/registers.h"

namespace card::os {

struct Error {
  uint32_t number = 0;
  std::string text;
};

// An event message from the PC: 00h, Y, X, A on register 1.
struct Event {
  uint8_t a, x, y;
  bool operator==(const Event&) const = default;
};

// Where the OS keeps what it hands to programs, in low ARM memory below every load address.
struct Workspace {
  static constexpr uint32_t kExitCall = 0x0F0;  // SWI OS_Exit: a program's return address
  // The default error handler's address, as OS_ChangeEnvironment reports it: errors sent there
  // are shown at the supervisor. Its word holds SWI OS_Exit for a program that jumps to it.
  static constexpr uint32_t kDefaultErrorHandler = 0x0F4;
  static constexpr uint32_t kErrorBlock = 0x100;   // the error an X SWI points R0 at
  static constexpr uint32_t kCommandLine = 0x200;  // OS_GetEnv R0
  static constexpr uint32_t kStartTime = 0x300;    // OS_GetEnv R2: five bytes
  static constexpr uint32_t kErrorBuffer = 0x400;  // the default handler's error buffer
  static constexpr uint32_t kSize = 256;
};

// One PC access to the card's ports.
struct PcAccess {
  uint8_t offset = 0;  // 0-7 from the card's base
  bool write = false;
  uint8_t value = 0;        // the byte written, or read when the OS serves the access
  bool pc_went_on = false;  // the PC has gone on to another call since its last access
  bool moved = false;       // set by an access the OS served itself that moved a block byte
};

// What the OS made of an access before it reached the registers.
enum class Before {
  Idle,    // nothing moved
  Worked,  // the card ran or moved bytes
  Served,  // the OS completed the access itself
};

class Os {
 public:
  static constexpr uint64_t kSlice = 4096;  // instructions the card runs per PC access, at most

  // Work the card needs after a reset before its banner (clearing its memory, in effect),
  // in instructions: long enough that the PC's draining of the registers after the reset
  // pulses never eats the banner, short enough to answer within the PC's 12,000 reads.
  static constexpr uint64_t kBootInstructions = 64 * 1024;

  Os(cpu::Arm& cpu, tube::Registers& regs);
  ~Os();

  // The coprocessor leaves reset: every job is dropped and the OS starts again.
  void reset();
  // Runs up to `budget` instructions' worth of work; returns what it used, less when every
  // job waits on a register.
  uint64_t run(uint64_t budget);

  // The card's side of every PC access to its ports: before() as the access begins, before it
  // reaches the registers, after() once it has. Between them the OS lets the card run (at
  // most kSlice instructions), serves the NMI that paces blocks on the access itself, watches
  // the PC move on after a reply and restarts the card when the PC releases it from reset.
  // While the shortcuts are on it skips what cannot change anything the PC sees: a run while
  // it waits with nothing changed, and a block byte's NMI taken through the register.
  // before() returns Served when it has completed the access itself (a read's byte is then in
  // the access, and `moved` says whether a block byte moved); after() whether a byte moved.
  Before before(PcAccess& a) {
    if (regs_.asleep() && serve_asleep(a)) return Before::Served;
    return before_general(a);
  }
  bool after(const PcAccess& a);
  // Register 3's data port while the OS sleeps with a block streaming: the byte moves between
  // the register and RAM on the PC's own access, as its NMI would move it. False, with nothing
  // done, when the access needs the general path.
  bool stream_to_pc(uint8_t& value) {
    if (stream_ != Stream::ToPc || !regs_.r3_refills()) return false;
    uint8_t next = 0;
    cpu_.read8(transfer_address_++, next);  // outside RAM reads as 0
    value = regs_.pc_swap_r3(next);
    ++moved_;
    return true;
  }
  bool stream_from_pc(uint8_t value) {
    if (stream_ != Stream::FromPc || !regs_.r3_passes()) return false;
    regs_.pc_pass_r3(value);
    cpu_.write8(transfer_address_++, value);  // outside RAM is lost
    ++moved_;
    return true;
  }
  // Where the PC's next bytes of a streaming block can go straight between RAM and the port,
  // as many of them as the calls above would move without a change (none when they would not
  // serve the access): from the PC into RAM up to the first line that ran as code; to the PC
  // from the byte register 3 holds, which is RAM's byte before the transfer address. The OS
  // hears of the bytes moved afterwards, by count.
  size_t stream_sink(uint8_t*& at) {
    if (stream_ != Stream::FromPc || !regs_.r3_passes()) return 0;
    return cpu_.plain_run(transfer_address_, kStreamRun, at);
  }
  size_t stream_source(const uint8_t*& at) const;
  void streamed(uint32_t n) {
    transfer_address_ += n;
    moved_ += n;
  }
  // Every shortcut off: each access runs the OS and takes the general path. Same wire traffic,
  // only slower; for tests that pin the shortcuts down.
  void set_shortcuts(bool on) { shortcuts_ = on; }

  bool escape() const { return escape_; }
  const std::deque<Event>& events() const { return events_; }
  uint32_t return_code() const { return return_code_; }
  bool program_running() const { return running_; }

 private:
  enum class Next { Resume, Enter, Supervisor, Deliver };
  enum class Owner { None, Boot, Supervisor, Swi };
  struct Wait {
    enum Kind { None, Get, Put, Settle } kind = None;
    int reg = 0;
    uint8_t value = 0;
  };
  struct RegisterWait;
  struct OsbyteResult {
    uint8_t x, y;
    bool carry;
  };
  struct Line {
    std::string text;
    bool escape = false;
  };
  // Handler 6 of OS_ChangeEnvironment: where errors that no X SWI takes are sent.
  struct ErrorHandler {
    uint32_t address = Workspace::kDefaultErrorHandler;
    uint32_t r0 = 0;
    uint32_t buffer = Workspace::kErrorBuffer;
  };
  struct SwiEntry {
    uint32_t number;
    const char* name;
    Task<Next> (Os::*serve)();
  };
  static const SwiEntry kSwis[];

  // Scheduling (os.cpp).
  // Text waiting for room in register 1 goes on only once the PC has emptied the register, so
  // that each run fills it whole: the PC's next status read finds the refill already made.
  static constexpr size_t kR1Refill = 0;
  static constexpr int kMovedOn = 2;  // register-2 polls that show the PC has left a reply behind
  static constexpr uint8_t kRegister3Data = 5;
  static constexpr size_t kStreamRun = 64 * 1024;  // bytes a stream's window covers at most

  enum class Stream { None, FromPc, ToPc };
  // The OS sleeps on the registers while it waits with nothing to do until the PC changes what
  // it waits for; the register model wakes it. A block open on register 3 meanwhile streams:
  // the NMI moves each byte on the PC's own access, with the OS left asleep.
  void sleep();
  // What a sleeping OS serves straight from the registers: every status read, the data reads
  // that wake it for the next access, and register 3's data while a block streams.
  bool serve_asleep(PcAccess& a) {
    if (!a.write) {
      if (a.offset != kRegister3Data) {
        a.value = regs_.pc_in(a.offset);
        return true;
      }
      return a.moved = stream_to_pc(a.value);
    }
    return a.moved = a.offset == kRegister3Data && stream_from_pc(a.value);
  }
  Before before_general(const PcAccess& a);
  // The PC has just moved a byte through register 3's data port: while a block transfer is
  // open the NMI that paces it fires at once and the next byte moves. True when one did.
  bool block_nmi();
  // The settle watch: what an access shows of the PC moving on.
  void pc_access_begins(const PcAccess& a);
  void note_pc_access(const PcAccess& a);

  bool ready(const Wait& w) const;
  // A suspended job goes on: text for register 1 only once the PC has drained it to the
  // refill level.
  bool resumable(const Wait& w) const {
    return ready(w) && !(w.kind == Wait::Put && w.reg == 1 && regs_.r1_waiting() > kR1Refill);
  }
  bool interrupts();
  void register4(uint8_t byte);
  void register1(uint8_t byte);
  bool block_data();
  void start_job(Task<Next> job, Owner owner);
  void finish(Next next);
  void enter(uint32_t address, const std::string& command_line);
  void handle_stop(const cpu::RunResult& r);
  void begin_error();
  Next fail(uint32_t number, std::string text);
  Next fault(Fault which, uint32_t value, uint32_t value2 = 0);
  // Whether length bytes from the address lie in memory.
  bool in_memory(uint32_t address, uint32_t length) const {
    return length == 0 || (address < cpu_.ram_size() && length <= cpu_.ram_size() - address);
  }

  // Register waits (the awaitables).
  RegisterWait get(int reg);
  RegisterWait put(int reg, uint8_t value);
  // The put without a wait, when there is room: a run of text moves without a suspension
  // point per byte.
  bool put_now(int reg, uint8_t value) {
    if (!regs_.copro_room(reg)) return false;
    regs_.copro_write(reg, value);
    ++moved_;
    return true;
  }
  RegisterWait settle();
  // Text from program memory at `a` up to its terminator: into register 1 in bulk, as much as
  // there is room for, with `a` moved on past what went. Ended once the terminator is
  // reached, Full when the register has no more room, Abort at memory the program lacks.
  enum class Text { Ended, Full, Abort };
  Text put_text(uint32_t& a);
  Task<Text> write_program_text(uint32_t& a);

  // The requests, byte for byte as the PC reads them (requests.cpp).
  Task<std::pair<uint8_t, bool>> osrdch();
  Task<OsbyteResult> osbyte(uint8_t a, uint8_t x, uint8_t y);
  Task<void> osword(uint8_t a, std::vector<uint8_t>& block, int send, int ret);
  Task<uint8_t> oscli(std::string line);
  Task<void> read_clock();
  Task<Line> read_line(size_t max, uint8_t lowest, uint8_t highest);
  Task<void> write_text(std::string text);
  Task<void> put_word(uint32_t v);
  Task<uint32_t> get_word();
  Task<void> put_name(const std::string& name);
  Task<Next> receive_error();
  Task<void> exit_request(uint8_t status);

  // Jobs (supervisor.cpp, swi.cpp).
  Task<Next> boot();
  Task<Next> supervisor();
  Task<Next> swi(uint32_t number);
  Next deliver();
  bool enter_error_handler();
  bool read_string(uint32_t address, bool control_ends, std::string& out) const;
  Task<Next> swi_writec();
  Task<Next> swi_writes();
  Task<Next> swi_write0();
  Task<Next> swi_newline();
  Task<Next> swi_readc();
  Task<Next> swi_cli();
  Task<Next> swi_byte();
  Task<Next> swi_word();
  Task<Next> swi_file();
  Task<Next> swi_args();
  Task<Next> swi_bget();
  Task<Next> swi_bput();
  Task<Next> swi_gbpb();
  Task<Next> swi_find();
  Task<Next> swi_readline();
  Task<Next> swi_getenv();
  Task<Next> swi_exit();
  Task<Next> swi_generate_error();
  Task<Next> swi_change_environment();
  void set_carry(bool c);
  void set_overflow(bool v);

  cpu::Arm& cpu_;
  tube::Registers& regs_;
  tube::FrameDecoder frames_;

  Task<Next> job_;
  Owner owner_ = Owner::None;
  bool swi_x_ = false;   // the SWI being served has the X bit
  uint32_t swi_pc_ = 0;  // and its address
  Wait wait_;
  std::coroutine_handle<> leaf_;

  uint64_t boot_left_ = 0;
  bool running_ = false;
  bool awaiting_cli_ = false;
  std::optional<uint32_t> start_;  // a program start received while an OSCLI waits
  uint32_t entry_ = 0;
  std::string command_line_;
  Error error_;
  ErrorHandler error_handler_;   // the running program's; each program starts with the default
  std::optional<Error> report_;  // for the supervisor to show
  // A line the supervisor took, or a program it ran, has not yet been reported ended to the
  // PC; the status it ended with so far (0, or a program's return code).
  bool exit_owed_ = false;
  uint8_t exit_status_ = 0;

  // A block transfer open on register 3.
  bool transfer_open_ = false;
  bool transfer_to_pc_ = false;
  uint32_t transfer_address_ = 0;

  int r1_need_ = 0;  // event bytes still to come on register 1
  uint8_t r1_event_[3] = {};
  bool escape_ = false;
  std::deque<Event> events_;

  int quiet_polls_ = 0;  // PC reads of register 2's status since it last touched register 4
  bool access_moves_on_ = false;  // the PC access being served shows that it has moved on
  uint64_t moved_ = 0;
  bool blocked_ = false;          // the last run ended waiting on the registers
  bool awaits_r1_room_ = false;   // for room in register 1
  Stream stream_ = Stream::None;  // while asleep
  bool shortcuts_ = true;
  bool held_ = false;  // the coprocessor was held in reset as the access began
  uint32_t return_code_ = 0;
  uint8_t reset_type_ = 0;
};

}  // namespace card::os
