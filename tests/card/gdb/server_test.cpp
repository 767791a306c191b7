// The server on a real loopback socket, polled as the card's run points poll it: a client
// held and answered, a second one told why it is turned away, a client that goes, and one
// that waits on the program when the PC is switched off.
#include "card/gdb/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/machine.h"

namespace card::gdb {
namespace {

class Line {
 public:
  explicit Line(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{10, 0};  // a safety net for a broken server, not part of any check
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Line() { close(); }
  bool connected() const { return connected_; }
  void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Reads until the text holds `until`, or the line ends (then "<end>" is appended).
  std::string read_until(const std::string& until) {
    std::string got;
    char buf[256];
    while (got.find(until) == std::string::npos) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return got + "<end>";
      got.append(buf, size_t(n));
    }
    return got;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class Serving : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    server = attach(
        card, 0, false, [this](const std::string& l) { log.push_back(l); }, error);
    ASSERT_TRUE(server) << error;
  }
  // Polls as a PC's accesses would, until the condition holds (at most a bounded number).
  bool poll_until(const std::function<bool()>& done) {
    for (int i = 0; i < 100000; ++i) {
      if (done()) return true;
      server->poll();
    }
    return done();
  }
  // Enough run points for the server to have taken in what was sent (it looks at least every
  // 4096 while the card runs).
  void settle() {
    for (int i = 0; i < 10000; ++i) server->poll();
  }

  Card card;
  std::vector<std::string> log;
  std::unique_ptr<Server> server;
};

TEST_F(Serving, OneClientIsHeldAndAnsweredASecondIsToldWhyItIsTurnedAway) {
  Line first(server->port());
  ASSERT_TRUE(first.connected());
  ASSERT_TRUE(poll_until([&] { return server->connected(); }));
  EXPECT_TRUE(card.cpu().debug().halted());
  first.send("+$?#3f");
  settle();
  EXPECT_EQ(first.read_until("#d7"), "+$T05thread:1;#d7");

  Line second(server->port());
  second.send("$qSupported#37");
  settle();
  const std::string refusal = second.read_until("<never>");
  EXPECT_NE(refusal.find("$E.another debugger is attached to the card#"), std::string::npos)
      << refusal;
  EXPECT_NE(refusal.find("<end>"), std::string::npos);
  EXPECT_TRUE(server->connected());

  // A bad checksum is asked for again; a packet too long is answered with an error.
  first.send("$g#00");
  settle();
  EXPECT_EQ(first.read_until("-"), "-");
  first.send("$" + std::string(PacketReader::kMaxPayload + 10, 'm') + "#42");
  settle();
  EXPECT_EQ(first.read_until("E01#a6"), "+$E01#a6");

  first.close();
  ASSERT_TRUE(poll_until([&] { return !server->connected(); }));
  EXPECT_FALSE(card.cpu().debug().halted());
  EXPECT_FALSE(card.cpu().debug().active());
}

TEST_F(Serving, SwitchingThePcOffTellsAWaitingClientThatTheProgramIsGone) {
  Line client(server->port());
  ASSERT_TRUE(poll_until([&] { return server->connected(); }));
  client.send("+$c#63");
  settle();
  EXPECT_EQ(client.read_until("+"), "+");
  server.reset();
  EXPECT_EQ(client.read_until("<never>"), "$X09#c1<end>");
  EXPECT_FALSE(card.cpu().debug().active());
}

TEST(ServingAtTicks, APcThatLeavesTheCardAloneStillServesAtItsTimerTicks) {
  auto clock = std::make_unique<pc::VirtualClock>();
  pc::VirtualClock& time = *clock;
  pc::Machine machine(std::move(clock));  // outlives the card, as a PC does
  Card card;
  card.attach_to(machine);
  std::string error;
  const std::unique_ptr<Server> server = attach(card, 0, false, {}, error);
  ASSERT_TRUE(server) << error;
  Line client(server->port());
  // One tick: the client is taken in, with no access to the card's ports at all.
  const auto tick = [&] {
    time.advance(60'000'000);
    machine.safe_point();
  };
  tick();
  ASSERT_TRUE(server->connected());
  client.send("+$?#3f");
  tick();
  EXPECT_EQ(client.read_until("#d7"), "+$T05thread:1;#d7");
}

}  // namespace
}  // namespace card::gdb
