// One gdb client's conversation with the card's ARM: the packets it sends, turned into
// register and memory accesses and into the CPU's debug state, and the stop replies it waits
// for. No sockets here (server.h), so tests drive it packet by packet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "card/cpu/arm.h"

namespace card::gdb {

class Session {
 public:
  // Memory moved by one m, M or X packet at most.
  static constexpr size_t kMaxTransfer = 4096;

  explicit Session(cpu::Arm& cpu);

  struct Reply {
    std::optional<std::string> payload;  // none: the reply comes later (a stop) or never
    bool close = false;                  // the client has detached or killed: hang up
  };
  // A packet's payload (unescaped).
  Reply handle(std::string_view packet);

  // The client has connected: the CPU holds for it and faults stop it.
  void begin();
  // The client has gone, detaching or not: its points are dropped and the CPU runs on.
  void end();
  // 0x03 from the client: hold the CPU.
  void interrupt();
  // While the client waits on the CPU running: the stop reply, once it has stopped.
  std::optional<std::string> stop_reply_due();
  bool waiting_for_stop() const { return running_; }
  bool no_ack() const { return no_ack_; }

 private:
  std::string stop_reply() const;
  std::string read_registers() const;
  Reply write_registers(std::string_view hex);
  Reply read_register(std::string_view args);
  Reply write_register(std::string_view args);
  Reply read_memory(std::string_view args);
  Reply write_memory(std::string_view args, bool binary);
  Reply point(std::string_view args, bool insert);
  Reply resume(bool step, std::string_view address);
  Reply resume_vcont(std::string_view actions);
  Reply query(std::string_view packet);
  Reply features(std::string_view args);
  Reply kill();

  cpu::Arm& cpu_;
  bool running_ = false;
  bool no_ack_ = false;
};

}  // namespace card::gdb
