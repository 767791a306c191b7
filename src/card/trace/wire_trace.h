// The wire trace: every byte the PC moves through the card's eight ports, decoded into one
// line per request, reply, transfer, error and message, each stamped with the machine's time.
//
// The decoder sees only what the PC sees. A data byte counts when the PC tested that
// register's status since its last data access (as every polling routine does); the PC's
// blind accesses (the discarded reads after a register-3 header, the bytes of an error
// sequence) are placed by the sequence they belong to.
//
//   card::trace::WireTrace trace([&](const std::string& line) { log += line; },
//                                [&] { return clock.now_ns(); });
//   card::trace::Tap tap(card, trace);
//   pc::PortMapping plugged = card::plug(card, machine, 0x300, tap);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "card/tube/frame.h"

namespace card::trace {

class WireTrace {
 public:
  using Sink = std::function<void(const std::string& line)>;  // one line, with its newline
  using Now = std::function<uint64_t()>;                      // nanoseconds of machine time

  WireTrace(Sink sink, Now now) : sink_(std::move(sink)), now_(std::move(now)) {}

  // A PC access at offset 0-7 from the card's base, with the byte read or written.
  void pc_in(uint8_t offset, uint8_t value);
  void pc_out(uint8_t offset, uint8_t value);
  // Ends what is still open (text, a request) with what has been seen of it.
  void flush();

 private:
  struct Request {
    bool open = false;
    bool replying = false;
    uint8_t code = 0;
    std::vector<uint8_t> params;
    std::string name;
    bool name_done = false;
    size_t name_bytes = 0;
    std::vector<uint8_t> reply;
  };
  static constexpr int kName = -1;

  bool take(uint8_t offset);
  void emit(const std::string& text);
  void emit_at(uint64_t ns, const std::string& text);
  void flush_text();  // text and control values not yet shown
  void from_copro_r2(uint8_t value);
  void to_copro_r2(uint8_t value);
  void register4(uint8_t value);
  void register1_out(uint8_t value);
  void control(uint8_t value);
  int request_needs() const;
  int reply_length() const;
  void request_complete();
  void close_request(const char* how);
  std::string describe_request() const;
  std::string describe_reply() const;

  Sink sink_;
  Now now_;
  bool status_seen_[4] = {};  // a status read since the last data access, per register
  std::string text_;          // register-1 output not yet shown
  std::string controls_;      // control values not yet shown
  int controls_count_ = 0;
  uint64_t text_since_ = 0, controls_since_ = 0;  // when the runs began
  Request req_;
  card::tube::FrameDecoder frames_;
  bool transfer_open_ = false;
  bool transfer_to_pc_ = false;
  uint64_t transfer_bytes_ = 0;
  // The error sequence: 80h on register 4, maybe 00h and a discarded read on register 2,
  // then the number and the text to its NUL.
  enum class Error { None, Start, Number, Text } error_ = Error::None;
  uint8_t error_number_ = 0;
  std::string error_text_;
  std::vector<uint8_t> event_;  // register-1 event message being written: 00h, Y, X, A
};

}  // namespace card::trace
