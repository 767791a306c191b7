/*
 * Keeps a copy of the PC's memory and of its machine, DOS and BIOS state, and writes that copy
 * back on request. The constructor fills the private structs straight from the members of the live
 * objects; restore() assigns them back in the same grouping and leaves the copies untouched, so it
 * can run repeatedly. Memory relies on dirty marks that are cleared at the moment of copying. The
 * snapshot holds a reference to the PC and borrowed device pointers, so the PC must outlive it.
 */
#include "pc/snapshot.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "pc/pc.h"

namespace pc {

struct Snapshot::MachineState {
  bool if_, in_irq_;
  uint64_t accounted_, next_tick_ns_, next_due_ns_, next_service_ns_, hooked_tick_, delivered_,
      activity_, program_interrupts_;
};

// File mirrors the OpenFile fields except its disc file, which needs no place here because the
// constructor refuses to run while one is open.
struct Snapshot::DosState {
  struct File {
    Device* device;
    uint8_t access;
    uint32_t pos;
    bool written;
    std::optional<Stamp> stamp;
    bool read_only_at_close;
    int refs;
  };
  std::vector<Dos::Block> blocks;
  std::vector<uint16_t> psps;
  std::vector<FarPtr> parent_dtas;
  FarPtr dta;
  int current_drive;
  std::array<DosPath, Drives::kCount> cwd;
  std::array<File, FileTable::kSystemFiles> files;
  int32_t days;
  std::array<Search::Listing, Search::kListings> listings;
  uint16_t next_listing;
  std::string con_pending;
  std::optional<uint8_t> con_scan;
};

struct Snapshot::BiosState {
  std::array<uint8_t, 16> held;
  bool shift_press;
  uint32_t idle_polls, empty_polls;
  uint64_t last_activity;
  Serial serial;
  unsigned video_calls;
};

Snapshot::Snapshot(Pc& pc)
    : pc_(pc),
      memory_(std::make_unique<std::array<uint8_t, kMemorySize>>()),
      machine_(std::make_unique<MachineState>()),
      dos_(std::make_unique<DosState>()),
      bios_(std::make_unique<BiosState>()) {
  Memory& mem = pc.machine().mem();
  std::memcpy(memory_->data(), std::as_const(mem).data(), kMemorySize);
  // From this point the marks stand for pages written since the copy, which is what
  // restore_written() goes by; clearing them before the copy or leaving them set would break that
  // meaning.
  mem.clear_dirty();

  // Filled by position, so the order must follow the declaration of MachineState; two swapped
  // uint64_t values would still compile.
  const Machine& m = pc.machine();
  *machine_ = {m.if_,          m.in_irq_,
               m.accounted_,   m.next_tick_ns_,
               m.next_due_ns_, m.next_service_ns_,
               m.hooked_tick_, m.delivered_,
               m.activity_,    m.program_interrupts_};

  Dos& dos = pc.dos();
  DosState& d = *dos_;
  d.blocks = dos.blocks_;
  d.psps = dos.psps_;
  d.parent_dtas = dos.parent_dtas_;
  d.dta = dos.dta_;
  d.current_drive = dos.drives_.current();
  for (int i = 0; i < Drives::kCount; ++i) d.cwd[i] = dos.drives_.cwd(i);
  for (size_t i = 0; i < FileTable::kSystemFiles; ++i) {
    const OpenFile& f = dos.handles_.files_[i];
    // Neither the contents nor the state of a disc file is copied, so a snapshot taken with one
    // open could not be restored faithfully.
    if (f.disc) throw std::logic_error("a snapshot with a disc file open");
    d.files[i] = {f.device, f.access, f.pos, f.written, f.stamp, f.read_only_at_close, f.refs};
  }
  d.days = dos.clock_.days_;
  d.listings = dos.search_.listings_;
  d.next_listing = dos.search_.next_id_;
  d.con_pending = dos.con_.pending_;
  d.con_scan = dos.con_.scan_;

  const Keyboard& k = pc.bios().keyboard();
  *bios_ = {k.held_,          k.shift_press_,     k.idle_polls_,         k.empty_polls_,
            k.last_activity_, pc.bios().serial(), pc.bios().video_calls_};
}

// Defined here because the unique_ptr members can delete the state structs only where those are
// complete types.
Snapshot::~Snapshot() = default;

void Snapshot::restore() {
  pc_.machine().mem().restore_written(memory_->data());

  Machine& m = pc_.machine();
  m.if_ = machine_->if_;
  m.in_irq_ = machine_->in_irq_;
  m.accounted_ = machine_->accounted_;
  m.next_tick_ns_ = machine_->next_tick_ns_;
  m.next_due_ns_ = machine_->next_due_ns_;
  m.next_service_ns_ = machine_->next_service_ns_;
  m.hooked_tick_ = machine_->hooked_tick_;
  m.read_clock_afresh();  // the clock is its owner's, who may set it back too
  m.delivered_ = machine_->delivered_;
  m.activity_ = machine_->activity_;
  m.program_interrupts_ = machine_->program_interrupts_;
  // No copy of the port window is taken, so it is closed rather than put back.
  m.ports_.close_window();

  Dos& dos = pc_.dos();
  const DosState& d = *dos_;
  dos.blocks_ = d.blocks;
  dos.psps_ = d.psps;
  dos.parent_dtas_ = d.parent_dtas;
  dos.dta_ = d.dta;
  dos.drives_.set_current(d.current_drive);
  for (int i = 0; i < Drives::kCount; ++i)
    if (dos.drives_.cwd(i) != d.cwd[i]) dos.drives_.set_cwd(i, d.cwd[i]);
  for (size_t i = 0; i < FileTable::kSystemFiles; ++i) {
    OpenFile& f = dos.handles_.files_[i];
    const DosState::File& s = d.files[i];
    // A disc file found here was opened after the snapshot, since the constructor throws if one is
    // open. It is closed before the saved fields overwrite the entry.
    if (f.disc) f.disc->close(false);
    f.disc.reset();
    f.device = s.device;
    f.access = s.access;
    f.pos = s.pos;
    f.written = s.written;
    f.stamp = s.stamp;
    f.read_only_at_close = s.read_only_at_close;
    f.refs = s.refs;
  }
  dos.clock_.days_ = d.days;
  // An unchanged next id is taken to mean unchanged listings: saved as 5 and still 5, the copy of
  // the whole array is skipped.
  if (dos.search_.next_id_ != d.next_listing) {
    dos.search_.listings_ = d.listings;
    dos.search_.next_id_ = d.next_listing;
  }
  dos.con_.pending_ = d.con_pending;
  dos.con_.scan_ = d.con_scan;

  Keyboard& k = pc_.bios().keyboard();
  k.held_ = bios_->held;
  k.shift_press_ = bios_->shift_press;
  k.idle_polls_ = bios_->idle_polls;
  k.empty_polls_ = bios_->empty_polls;
  k.last_activity_ = bios_->last_activity;
  pc_.bios().serial() = bios_->serial;
  pc_.bios().video_calls_ = bios_->video_calls;
}

// Compares every byte regardless of the dirty marks, so it also shows a change that the marks did
// not record.
bool Snapshot::memory_matches() const {
  return std::memcmp(memory_->data(), std::as_const(pc_.machine().mem()).data(), kMemorySize) == 0;
}

}  // namespace pc
