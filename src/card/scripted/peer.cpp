#include "card/scripted/peer.h"

namespace card::scripted {

void Peer::send(int reg, std::initializer_list<uint8_t> bytes) {
  queue_[(reg - 1) & 3].insert(queue_[(reg - 1) & 3].end(), bytes);
  touch(reg);
}

void Peer::send(int reg, const std::vector<uint8_t>& bytes) {
  queue_[(reg - 1) & 3].insert(queue_[(reg - 1) & 3].end(), bytes.begin(), bytes.end());
  touch(reg);
}

void Peer::send(int reg, std::string_view text, bool nul) {
  for (char c : text) queue_[(reg - 1) & 3].push_back(uint8_t(c));
  if (nul) queue_[(reg - 1) & 3].push_back(0);
  touch(reg);
}

size_t Peer::ahead(int reg, uint8_t* out, size_t n) const {
  size_t k = regs_.pc_waiting(reg, out, n);
  for (auto it = queue_[(reg - 1) & 3].begin(); k < n && it != queue_[(reg - 1) & 3].end(); ++it)
    out[k++] = *it;
  return k;
}

std::vector<uint8_t> Peer::written(int reg) const {
  std::vector<uint8_t> out;
  for (const Write& w : log_)
    if (w.reg == reg) out.push_back(w.value);
  return out;
}

void Peer::on_write(int reg, std::function<void(uint8_t)> reaction) {
  if (reg >= 0 && reg <= 4) reactions_[reg].push_back(std::move(reaction));
}

// The coprocessor side between PC accesses: queued bytes go in as room allows, and what
// the PC wrote is taken at once (it is in the log already). Register 3 moves only under M,
// which only a control write changes.
void Peer::pump_stale() {
  const bool m = regs_.control().m;
  for (int reg = 1; reg <= 4; ++reg) {
    if ((stale_ & (1u << (reg - 1))) == 0 || (reg == 3 && !m)) continue;
    auto& q = queue_[reg - 1];
    while (!q.empty() && regs_.copro_room(reg)) {
      regs_.copro_write(reg, q.front());
      q.pop_front();
    }
    while (regs_.copro_data(reg)) {
      const uint8_t b = regs_.copro_read(reg);
      if (reg == 4) frame(b);
    }
  }
  stale_ = 0;
}

void Peer::frame(uint8_t byte) {
  const tube::Frame f = frames_.feed(byte);
  if (f.kind == tube::Frame::Transfer)
    regs_.set_pacing(f.to_pc() ? tube::Pacing::ToPc : tube::Pacing::FromPc);
  else if (f.kind == tube::Frame::Release)
    regs_.set_pacing(tube::Pacing::None);
}

uint8_t Peer::in(uint16_t port) {
  const int offset = port & 7;
  ++reads_[offset];
  if (!present_) return 0xFF;
  pump();
  if (offset & 1) {
    const uint8_t v = regs_.pc_in(uint8_t(offset));
    touch(offset / 2 + 1);
    return v;
  }
  // A status read only looks.
  const uint8_t status = regs_.pc_statuses()[offset];
  return stalled_[offset / 2] ? status & 0x3F : status;
}

void Peer::out(uint16_t port, uint8_t value) {
  const int offset = port & 7;
  const int reg = (offset & 1) ? offset / 2 + 1 : (offset == 0 ? 0 : -1);
  if (reg < 0) return;
  log_.push_back(Write{reg, value});
  if (present_) {
    pump();
    // A byte taken at once, with nothing to react to it, leaves the registers as the write
    // and the read below would.
    if (reg != 0 && reactions_[reg].empty() && (reg != 3 || regs_.control().m) &&
        regs_.pc_pass(reg, value)) {
      if (reg == 4) frame(value);
      return;
    }
    regs_.pc_out(uint8_t(offset), value);
    if (reg == 0 && regs_.control().p) frames_.reset();
    stale_ |= reg == 0 ? kAll : uint8_t(1u << (reg - 1));
  }
  for (auto& reaction : reactions_[reg]) reaction(value);
  if (present_) pump();
}

}  // namespace card::scripted
