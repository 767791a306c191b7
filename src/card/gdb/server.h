// gdb's remote protocol on a TCP port of 127.0.0.1, served at the card's run points: no thread
// of its own, so the card and the PC stay in lockstep and a run repeats. One client at a
// time; a second is told so and hung up on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "card/card.h"
#include "card/gdb/packet.h"
#include "card/gdb/session.h"

namespace card::gdb {

class Server : public Card::RunPoint {
 public:
  using Log = std::function<void(const std::string&)>;

  // Listens on 127.0.0.1:port (0: a port the system picks; port() tells which) for a client
  // debugging the card's ARM. hold_at_start: while no client is connected, a program start
  // holds the card until one is. Null, with error set, when the port cannot be had.
  static std::unique_ptr<Server> listen(Card& card, uint16_t port, bool hold_at_start, Log log,
                                        std::string& error);
  ~Server() override;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  uint16_t port() const { return port_; }
  bool connected() const { return client_ >= 0; }

  // At a run point: sends a stop reply as soon as one is due and, every so many calls, takes
  // in a client and what it has sent. True when anything came or went.
  bool poll() override;
  // At a timer tick of the PC: a look at the socket, however few run points there were.
  void tick() override;

 private:
  Server(Card& card, int listener, uint16_t port, bool hold_at_start, Log log);
  bool service();
  bool accept_clients();
  bool receive();
  void turn_away();
  void on_event(PacketReader::Event& e);
  void send_packet(const std::string& payload);
  void send_raw(const std::string& bytes);
  void flush();
  void hang_up();

  Card& card_;
  Session session_;
  int listener_;
  int client_ = -1;
  uint16_t port_;
  bool hold_at_start_;
  Log log_;
  PacketReader reader_;
  std::string last_sent_;  // for a '-' from the client
  std::string pending_;    // sent, not yet taken by the socket
  struct Refused {
    int fd;
    PacketReader reader;
    bool told;
  };
  std::vector<Refused> refused_;  // clients that came while one was connected
  uint32_t calls_ = 0;
  bool announced_ = false;  // that the card waits for a client
};

// A server attached to the card's run points (until it is destroyed).
std::unique_ptr<Server> attach(Card& card, uint16_t port, bool hold_at_start, Server::Log log,
                               std::string& error);

}  // namespace card::gdb
