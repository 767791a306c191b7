#include "card/gdb/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace card::gdb {
namespace {

// Run points between looks at the socket: while the card runs, rarely, so that a Ctrl+C or a
// new client is seen soon without a system call per PC access; while the card is held,
// every time, for a PC that has little to do then but rest between its polls.
constexpr uint32_t kRunningInterval = 4096;
constexpr uint32_t kHeldInterval = 1;
constexpr size_t kReadChunk = 4096;
constexpr int kChunksPerLook = 16;
constexpr size_t kMaxPending = 1 << 20;
constexpr size_t kMaxRefused = 4;
constexpr char kBusy[] = "another debugger is attached to the card";

void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

std::unique_ptr<Server> Server::listen(Card& card, uint16_t port, bool hold_at_start, Log log,
                                       std::string& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never another address
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(fd, 2) < 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) < 0) {
    error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  set_nonblocking(fd);
  return std::unique_ptr<Server>(
      new Server(card, fd, ntohs(addr.sin_port), hold_at_start, std::move(log)));
}

Server::Server(Card& card, int listener, uint16_t port, bool hold_at_start, Log log)
    : card_(card),
      session_(card.cpu()),
      listener_(listener),
      port_(port),
      hold_at_start_(hold_at_start),
      log_(std::move(log)) {
  card_.cpu().debug().set_hold_at_start(hold_at_start_);
}

Server::~Server() {
  // The PC going off ends the program: a client waiting on it hears so.
  if (client_ >= 0 && session_.waiting_for_stop()) send_packet("X09");
  if (client_ >= 0) {
    session_.end();
    ::close(client_);
  }
  for (const Refused& r : refused_) ::close(r.fd);
  ::close(listener_);
  card_.cpu().debug().set_hold_at_start(false);
  card_.set_run_point(nullptr);
}

bool Server::poll() {
  bool moved = false;
  if (client_ >= 0) {
    if (auto stop = session_.stop_reply_due()) {
      send_packet(*stop);
      moved = true;
    }
  }
  const bool held = client_ >= 0 ? !session_.waiting_for_stop() : card_.cpu().debug().halted();
  if (client_ < 0 && held != announced_) {
    announced_ = held;
    if (held && log_) {
      char text[64];
      std::snprintf(text, sizeof text, "gdb: a program waits at &%08X for gdb to connect",
                    unsigned(card_.cpu().reg(15)));
      log_(text);
    }
  }
  if (++calls_ < (held ? kHeldInterval : kRunningInterval)) return moved;
  calls_ = 0;
  return service() || moved;
}

void Server::tick() {
  calls_ = kRunningInterval;  // the next look is now
  poll();
}

bool Server::service() {
  bool moved = accept_clients();
  if (!refused_.empty()) turn_away();
  if (client_ >= 0) flush();
  if (client_ >= 0) moved = receive() || moved;
  return moved;
}

bool Server::accept_clients() {
  bool moved = false;
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return moved;
    moved = true;
    if (client_ >= 0) {
      if (refused_.size() >= kMaxRefused) {
        ::close(refused_.front().fd);
        refused_.erase(refused_.begin());
      }
      refused_.push_back({fd, {}, false});
      if (log_) log_(std::string("gdb: refused a second client: ") + kBusy);
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    client_ = fd;
    reader_ = PacketReader{};
    last_sent_.clear();
    session_.begin();
    card_.cpu().debug().set_hold_at_start(false);
    if (log_) log_("gdb: client connected");
  }
}

// A refused client hears why in answer to its first packet, then the line is closed once it
// has hung up, so that the answer is not lost to a reset.
void Server::turn_away() {
  for (size_t i = 0; i < refused_.size();) {
    Refused& r = refused_[i];
    char buf[kReadChunk];
    const ssize_t n = ::recv(r.fd, buf, sizeof buf, 0);
    if (n > 0) {
      std::vector<PacketReader::Event> events;
      r.reader.feed(std::string_view(buf, size_t(n)), events);
      for (const PacketReader::Event& e : events) {
        if (e.kind != PacketReader::Kind::Packet || r.told) continue;
        const std::string answer = "+" + frame(std::string("E.") + kBusy);
        [[maybe_unused]] const ssize_t sent =
            ::send(r.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::shutdown(r.fd, SHUT_WR);
        r.told = true;
      }
      ++i;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      ++i;
    } else {
      ::close(r.fd);
      refused_.erase(refused_.begin() + std::ptrdiff_t(i));
    }
  }
}

bool Server::receive() {
  std::vector<PacketReader::Event> events;
  char buf[kReadChunk];
  // A client that never stops sending is taken a bounded piece at a time, so that the PC
  // runs on between the pieces.
  for (int chunk = 0; chunk < kChunksPerLook; ++chunk) {
    const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
    if (n > 0) {
      reader_.feed(std::string_view(buf, size_t(n)), events);
      if (size_t(n) < sizeof buf) break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    hang_up();  // the client has gone
    return true;
  }
  for (PacketReader::Event& e : events) {
    if (client_ < 0) break;
    on_event(e);
  }
  return !events.empty();
}

void Server::on_event(PacketReader::Event& e) {
  using Kind = PacketReader::Kind;
  switch (e.kind) {
    case Kind::Ack:
      return;
    case Kind::Nak:
      if (!last_sent_.empty()) send_raw(last_sent_);
      return;
    case Kind::Interrupt:
      session_.interrupt();
      return;
    case Kind::BadChecksum:
      if (!session_.no_ack()) send_raw("-");
      return;
    case Kind::TooLong:
      if (!session_.no_ack()) send_raw("+");
      if (log_) log_("gdb: dropped a packet longer than the card's debugger takes");
      send_packet("E01");
      return;
    case Kind::Packet: {
      const bool acked = !session_.no_ack();
      if (acked) send_raw("+");
      const Session::Reply reply = session_.handle(e.payload);
      if (reply.payload) send_packet(*reply.payload);
      if (reply.close) {
        if (log_) log_("gdb: client detached");
        hang_up();
      }
      return;
    }
  }
}

void Server::send_packet(const std::string& payload) {
  last_sent_ = frame(payload);
  send_raw(last_sent_);
}

// A blocking write would stop the PC: what the socket does not take now waits for the next
// look, and a client that leaves too much unread is dropped.
void Server::send_raw(const std::string& bytes) {
  if (client_ < 0) return;
  pending_ += bytes;
  flush();
}

void Server::flush() {
  while (client_ >= 0 && !pending_.empty()) {
    const ssize_t n = ::send(client_, pending_.data(), pending_.size(), MSG_NOSIGNAL);
    if (n > 0) {
      pending_.erase(0, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && pending_.size() <= kMaxPending)
      return;
    if (log_) log_("gdb: the client does not take its replies; hung up");
    hang_up();
  }
}

void Server::hang_up() {
  if (client_ < 0) return;
  session_.end();
  ::close(client_);
  client_ = -1;
  pending_.clear();
  card_.cpu().debug().set_hold_at_start(hold_at_start_);
}

std::unique_ptr<Server> attach(Card& card, uint16_t port, bool hold_at_start, Server::Log log,
                               std::string& error) {
  std::unique_ptr<Server> server = Server::listen(card, port, hold_at_start, std::move(log), error);
  if (server) card.set_run_point(server.get());
  return server;
}

}  // namespace card::gdb
