#include "card/os/os.h"

#include <algorithm>
#include <cstdio>

#include "card/os/errors.h"
#include "card/os/wait.h"

namespace card::os {
namespace {

// What resuming a job or moving a byte costs against the budget, so that a run always ends.
constexpr uint64_t kJobCost = 16;
constexpr size_t kEventsKept = 32;
constexpr uint32_t kSwiExit = 0xEF000011u;

}  // namespace

Os::Os(cpu::Arm& cpu, tube::Registers& regs) : cpu_(cpu), regs_(regs) {
  reset();
}

Os::~Os() = default;

void Os::reset() {
  job_.reset();
  owner_ = Owner::None;
  wait_ = {};
  leaf_ = {};
  cpu_.reset();
  frames_.reset();
  regs_.set_pacing(tube::Pacing::None);
  boot_left_ = kBootInstructions;
  running_ = awaiting_cli_ = transfer_open_ = escape_ = false;
  start_.reset();
  report_.reset();
  exit_owed_ = false;
  exit_status_ = 0;
  command_line_.clear();
  r1_need_ = 0;
  events_.clear();
  quiet_polls_ = 0;
  blocked_ = false;
  regs_.wake();
  error_handler_ = {};
  cpu_.write32(Workspace::kExitCall, kSwiExit);
  cpu_.write32(Workspace::kDefaultErrorHandler, kSwiExit);
}

Os::RegisterWait Os::get(int reg) {
  return RegisterWait{*this, Wait{Wait::Get, reg, 0}};
}

Os::RegisterWait Os::put(int reg, uint8_t value) {
  return RegisterWait{*this, Wait{Wait::Put, reg, value}};
}

// Held after a reply until the PC has moved on: a PC that raises an error for the request
// reads register 2's status and goes to register 4 after its reply, within the same call.
// It has moved on once it polls register 2 twice without touching register 4, touches any
// other register, or has gone on to another call since its last access.
Os::RegisterWait Os::settle() {
  quiet_polls_ = access_moves_on_ ? kMovedOn : 0;
  return RegisterWait{*this, Wait{Wait::Settle, 0, 0}};
}

bool Os::ready(const Wait& w) const {
  switch (w.kind) {
    case Wait::Get:
      return regs_.copro_data(w.reg);
    case Wait::Put:
      return regs_.copro_room(w.reg);
    case Wait::Settle:
      return quiet_polls_ >= kMovedOn;
    default:
      return true;
  }
}

uint64_t Os::run(uint64_t budget) {
  blocked_ = false;
  uint64_t used = 0;
  while (used < budget) {
    if (interrupts()) {
      used += kJobCost;
      continue;
    }
    if (job_.valid()) {
      if (!resumable(wait_)) {
        // A settle wait ends by the PC's polls, which change no register.
        blocked_ = wait_.kind != Wait::Settle;
        awaits_r1_room_ = wait_.kind == Wait::Put && wait_.reg == 1;
        break;
      }
      wait_ = {};
      std::exchange(leaf_, {}).resume();
      used += kJobCost;
      if (job_.done()) finish(job_.take());
      continue;
    }
    if (boot_left_ > 0) {
      const uint64_t n = std::min(boot_left_, budget - used);
      boot_left_ -= n;
      used += n;
      if (boot_left_ == 0) start_job(boot(), Owner::Boot);
      continue;
    }
    if (!running_) {
      blocked_ = true;
      awaits_r1_room_ = false;
      break;
    }
    const cpu::RunResult r = cpu_.run(budget - used);
    if (r.reason == cpu::Stop::Debug) {  // held by a debugger: the OS goes on serving the PC
      used += r.executed;
      break;
    }
    used += std::max<uint64_t>(r.executed, 1);
    handle_stop(r);
  }
  if (blocked_ && shortcuts_) sleep();
  return used;
}

Before Os::before_general(const PcAccess& a) {
  held_ = regs_.control().p;
  pc_access_begins(a);
  if (held_ || regs_.asleep()) return Before::Idle;
  const uint64_t moved = moved_;
  const uint64_t used = run(kSlice);
  return used > 0 || moved_ != moved ? Before::Worked : Before::Idle;
}

void Os::sleep() {
  stream_ = Stream::None;
  if (regs_.control().m && transfer_open_ && wait_.reg != 3)
    stream_ = transfer_to_pc_ ? Stream::ToPc : Stream::FromPc;
  regs_.sleep(awaits_r1_room_ ? kR1Refill : tube::Registers::kR1Depth, stream_ == Stream::None);
}

bool Os::after(const PcAccess& a) {
  note_pc_access(a);
  if (held_) {
    // Releasing P starts the coprocessor afresh.
    if (!regs_.control().p) reset();
    return false;
  }
  return a.offset == kRegister3Data && block_nmi();
}

size_t Os::stream_source(const uint8_t*& at) const {
  if (stream_ != Stream::ToPc || !regs_.r3_refills() || transfer_address_ == 0) return 0;
  uint8_t held = 0;
  if (!cpu_.read8(transfer_address_ - 1, held) || held != regs_.r3_held()) return 0;
  const size_t left = cpu_.ram_size() - transfer_address_;  // each read fetches the next byte
  at = cpu_.ram() + (transfer_address_ - 1);
  return std::min(left, kStreamRun);
}

void Os::pc_access_begins(const PcAccess& a) {
  const bool error_sequence = (a.offset == 2 && !a.write) || a.offset == 6 || a.offset == 7;
  access_moves_on_ = a.pc_went_on || !error_sequence;
  if (access_moves_on_) quiet_polls_ = kMovedOn;
}

void Os::note_pc_access(const PcAccess& a) {
  if (a.offset == 2 && !a.write) ++quiet_polls_;
  if (a.offset == 6 || a.offset == 7) quiet_polls_ = 0;
}

bool Os::block_nmi() {
  if (!regs_.control().m || !transfer_open_) return false;
  const bool moved = block_data();
  if (moved) ++moved_;
  return moved;
}

// The coprocessor's interrupts: register 4 (flag J), register 1 (I), and the register-3
// NMI that moves block data while M is set.
bool Os::interrupts() {
  const tube::Control& c = regs_.control();
  bool moved = false;
  if (c.j && regs_.copro_data(4)) {
    register4(regs_.copro_read(4));
    moved = true;
  }
  if (c.i && regs_.copro_data(1)) {
    register1(regs_.copro_read(1));
    moved = true;
  }
  if (c.m && transfer_open_ && block_data()) moved = true;
  if (moved) ++moved_;
  return moved;
}

void Os::register4(uint8_t byte) {
  const tube::Frame f = frames_.feed(byte);
  switch (f.kind) {
    case tube::Frame::Error:
      begin_error();
      break;
    case tube::Frame::Transfer:
      transfer_open_ = true;
      transfer_to_pc_ = f.to_pc();
      transfer_address_ = f.address;
      regs_.set_pacing(f.to_pc() ? tube::Pacing::ToPc : tube::Pacing::FromPc);
      break;
    case tube::Frame::Release:
      transfer_open_ = false;
      regs_.set_pacing(tube::Pacing::None);
      break;
    case tube::Frame::Start:
      // An OSCLI that loads a program hears of the start before its reply; any other start
      // takes over the card at once, whatever it was doing.
      if (awaiting_cli_) {
        start_ = f.address;
      } else {
        job_.reset();
        owner_ = Owner::None;
        wait_ = {};
        leaf_ = {};
        enter(f.address, "");
      }
      break;
    default:
      break;
  }
}

void Os::register1(uint8_t byte) {
  if (r1_need_ > 0) {
    r1_event_[3 - r1_need_] = byte;
    if (--r1_need_ == 0) {
      events_.push_back(Event{r1_event_[2], r1_event_[1], r1_event_[0]});
      if (events_.size() > kEventsKept) events_.pop_front();
    }
  } else if (byte & 0x80) {
    escape_ = byte & 0x40;
  } else if (byte == 0) {
    r1_need_ = 3;
  }
}

bool Os::block_data() {
  bool moved = false;
  if (transfer_to_pc_) {
    while (regs_.copro_room(3)) {
      uint8_t b = 0;
      cpu_.read8(transfer_address_++, b);  // outside RAM reads as 0
      regs_.copro_write(3, b);
      moved = true;
    }
  } else {
    while (regs_.copro_data(3)) {
      cpu_.write8(transfer_address_++, regs_.copro_read(3));  // outside RAM is lost
      moved = true;
    }
  }
  return moved;
}

void Os::start_job(Task<Next> job, Owner owner) {
  job_ = std::move(job);
  owner_ = owner;
  wait_ = {};
  leaf_ = job_.handle();
}

void Os::begin_error() {
  const Owner owner = owner_;
  job_.reset();
  start_job(receive_error(), owner);
}

void Os::finish(Next next) {
  const Owner owner = owner_;
  job_.reset();
  owner_ = Owner::None;
  leaf_ = {};
  awaiting_cli_ = false;
  switch (next) {
    case Next::Resume:
      break;
    case Next::Enter:
      enter(entry_, command_line_);
      break;
    case Next::Supervisor:
      running_ = false;
      start_job(supervisor(), Owner::Supervisor);
      break;
    case Next::Deliver:
      owner_ = owner;
      finish(deliver());
      break;
  }
}

// An error goes to the SWI that caused it when that SWI has the X bit; otherwise to the
// handler, which by default reports it at the supervisor.
Os::Next Os::deliver() {
  if (owner_ == Owner::Swi && swi_x_ && running_) {
    cpu_.write32(Workspace::kErrorBlock, error_.number);
    const std::string& t = error_.text;
    cpu_.write_block(Workspace::kErrorBlock + 4, t.c_str(), t.size() + 1);
    cpu_.set_reg(0, Workspace::kErrorBlock);
    set_overflow(true);
    return Next::Resume;
  }
  if (running_ && enter_error_handler()) return Next::Resume;
  report_ = error_;
  return Next::Supervisor;
}

// A program's own handler gets the PC at the error and the error block in its buffer, and runs
// in user mode with R0 as it asked. A handler or a buffer that does not lie in memory leaves
// the error to the supervisor, so that a bad handler never loops on aborts of its own.
bool Os::enter_error_handler() {
  const ErrorHandler& h = error_handler_;
  uint32_t code = 0;
  if (h.address == Workspace::kDefaultErrorHandler || !cpu_.read32(h.address, code)) return false;
  const std::string& t = error_.text;
  std::vector<uint8_t> buffer(8 + t.size() + 1);
  for (int i = 0; i < 4; ++i) {
    buffer[size_t(i)] = uint8_t(cpu_.reg(15) >> (8 * i));
    buffer[size_t(4 + i)] = uint8_t(error_.number >> (8 * i));
  }
  std::copy(t.begin(), t.end(), buffer.begin() + 8);
  if (!cpu_.write_block(h.buffer, buffer.data(), buffer.size())) return false;
  cpu_.set_cpsr(cpu::kUsr | 0xC0);
  cpu_.set_reg(0, h.r0);
  cpu_.set_reg(15, h.address);
  return true;
}

Os::Next Os::fail(uint32_t number, std::string text) {
  error_ = Error{number, std::move(text)};
  if (error_.text.size() > Workspace::kSize - 5) error_.text.resize(Workspace::kSize - 5);
  return Next::Deliver;
}

Os::Next Os::fault(Fault which, uint32_t value, uint32_t value2) {
  const FaultText& f = kFaults[int(which)];
  char text[64];
  std::snprintf(text, sizeof text, f.format, unsigned(value), unsigned(value2));
  return fail(f.number, text);
}

void Os::enter(uint32_t address, const std::string& command_line) {
  cpu_.reset();
  cpu_.set_cpsr(cpu::kUsr | 0xC0);
  cpu_.set_reg(13, uint32_t(std::min<size_t>(cpu_.ram_size(), 0xFFFFFFFCu)));
  cpu_.set_reg(14, Workspace::kExitCall);
  cpu_.set_reg(15, address);
  cpu_.write32(Workspace::kExitCall, kSwiExit);
  cpu_.write32(Workspace::kDefaultErrorHandler, kSwiExit);
  error_handler_ = {};
  exit_owed_ = true;
  exit_status_ = 0;
  command_line_ = command_line.substr(0, Workspace::kSize - 1);
  cpu_.write_block(Workspace::kCommandLine, command_line_.c_str(), command_line_.size() + 1);
  running_ = true;
  boot_left_ = 0;
  cpu_.debug().program_starts();
}

void Os::handle_stop(const cpu::RunResult& r) {
  const uint32_t pc = cpu_.reg(15);
  switch (r.reason) {
    case cpu::Stop::Budget:
    case cpu::Stop::Debug:
      return;
    case cpu::Stop::Swi: {
      const uint32_t number = r.swi & ~0x20000u;
      swi_x_ = r.swi & 0x20000u;
      swi_pc_ = pc - 4;
      if (number == 0 && regs_.copro_room(1)) {  // OS_WriteC, the common case, needs no job
        regs_.copro_write(1, uint8_t(cpu_.reg(0)));
        ++moved_;
        set_overflow(false);
        return;
      }
      start_job(swi(number), Owner::Swi);
      return;
    }
    case cpu::Stop::Undefined:
      finish(fault(Fault::Undefined, pc));
      return;
    case cpu::Stop::PrefetchAbort:
      finish(fault(Fault::PrefetchAbort, r.fault_address));
      return;
    case cpu::Stop::DataAbort:
      finish(fault(Fault::DataAbort, pc));
      return;
  }
}

void Os::set_carry(bool c) {
  cpu_.set_cpsr(c ? cpu_.cpsr() | 0x20000000u : cpu_.cpsr() & ~0x20000000u);
}

void Os::set_overflow(bool v) {
  cpu_.set_cpsr(v ? cpu_.cpsr() | 0x10000000u : cpu_.cpsr() & ~0x10000000u);
}

}  // namespace card::os
