/*
 * Connects the machine to the console and runs native C++ programs as if DOS had loaded them.
 * run() takes one block from DOS, laid out as PSP, code and data, fills in the PSP, clears the
 * data and calls the program's main with a Process describing it. Afterwards a resident program's
 * native state is kept, while the range of an ordinary one is detached from the machine.
 */
#include "pc/pc.h"

#include "pc/psp.h"

namespace pc {

namespace {
// Rounds up to 16-byte units: 16 bytes give 1, 17 give 2.
uint16_t paragraphs(uint32_t bytes) {
  return static_cast<uint16_t>((bytes + 15) / 16);
}
}  // namespace

Pc::Pc(std::unique_ptr<Clock> clock, std::unique_ptr<Console> console)
    : machine_(std::move(clock)),
      console_(std::move(console)),
      dos_(machine_, *console_),
      bios_(machine_, *console_) {
  machine_.set_host_service([this] { serve_host(); }, kHostServiceNs);
}

Pc::~Pc() {
  // Members are destroyed in reverse order, bios_ and console_ before machine_, so the callback
  // that uses them is removed first.
  machine_.set_host_service(nullptr, 0);
}

// Keys are taken in and the screen shown even while no program calls the BIOS (its vectors
// pointed elsewhere, or a long transfer), and a PC that can only wait on input that has
// ended is switched off.
void Pc::serve_host() {
  console_->poll();
  bios_.keyboard().watch_input_end();
}

int Pc::run(const ProgramSpec& spec, const std::string& tail) {
  const uint16_t code_paras = paragraphs(spec.code_bytes);
  // A segment reaches 64 KiB at most, so data is capped at 4096 paragraphs.
  const uint16_t data_paras = paragraphs(std::min<uint32_t>(spec.data_bytes, 0x10000));
  // Summed in 32 bits so that a total too large for a 16-bit paragraph count is noticed.
  const uint32_t total = uint32_t{psp::kParagraphs} + code_paras + data_paras;
  if (total > 0xFFFF) return 8;
  const auto seg = dos_.allocate(static_cast<uint16_t>(total), 0);
  if (!seg) return 8;  // DOS: insufficient memory
  const uint16_t psp_seg = *seg;
  dos_.set_owner(psp_seg, psp_seg);  // the block belongs to the program itself

  Memory& mem = machine_.mem();
  mem.fill(psp_seg, 0, 0, psp::kSize);
  mem.write8(psp_seg, psp::kInt20, 0xCD);
  mem.write8(psp_seg, psp::kInt20 + 1, 0x20);
  mem.write16(psp_seg, psp::kMemoryTop, static_cast<uint16_t>(psp_seg + total));
  for (const auto& [off, n] :
       {std::pair{psp::kInt22, 0x22}, {psp::kInt23, 0x23}, {psp::kInt24, 0x24}}) {
    const FarPtr v = machine_.vector(static_cast<uint8_t>(n));
    mem.write16(psp_seg, off, v.off);
    mem.write16(psp_seg, static_cast<uint16_t>(off + 2), v.seg);
  }
  mem.write16(psp_seg, psp::kParent, dos_.current_psp());
  // FFh marks a handle slot as unused.
  mem.fill(psp_seg, psp::kHandles, 0xFF, 20);
  mem.write16(psp_seg, psp::kHandleCount, 20);
  mem.write16(psp_seg, psp::kHandlePtr, psp::kHandles);
  mem.write16(psp_seg, psp::kHandlePtr + 2, psp_seg);
  // The tail area runs from 81h to FFh, 127 bytes, and one is needed for the closing CR. The
  // Process gets the same shortened text.
  const std::string t = tail.substr(0, 126);
  mem.write8(psp_seg, psp::kTailLength, static_cast<uint8_t>(t.size()));
  mem.copy_in(psp_seg, psp::kTail, t.data(), t.size());
  mem.write8(psp_seg, static_cast<uint16_t>(psp::kTail + t.size()), 0x0D);

  const uint16_t cs = static_cast<uint16_t>(psp_seg + psp::kParagraphs);
  const uint16_t ds = static_cast<uint16_t>(cs + code_paras);
  mem.fill(ds, 0, 0, std::min<uint32_t>(spec.data_bytes, 0x10000));

  Process proc(*this, psp_seg, cs, ds, std::min<uint32_t>(spec.data_bytes, 0x10000), t);
  dos_.process_started(psp_seg);
  int status = 0;
  bool resident = false;
  try {
    status = spec.main(proc);
  } catch (const ProcessExit& e) {
    // Process::exit() can arrive here as an exception, unwinding main.
    status = e.code;
    resident = e.resident;
  }
  if (resident) {
    if (auto state = proc.take_resident_state()) residents_.push_back(std::move(state));
  } else {
    machine_.detach_range(linear(psp_seg, 0), linear(psp_seg, 0) + total * 16);
  }
  dos_.process_ended(resident);
  // A DOS exit status is one byte: -1 becomes 255.
  return status & 0xFF;
}

}  // namespace pc
