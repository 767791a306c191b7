// Arbitrary bytes from a gdb client: split into packets by the reader, each served by a
// session on a small ARM that runs a little between packets. Nothing may crash or touch
// memory outside the card's (the sanitizers watch), every reply must frame into one good
// packet, and the client's points and holds must all go with it.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "card/cpu/arm.h"
#include "card/gdb/packet.h"
#include "card/gdb/session.h"
#include "fuzz/fixture.h"
#include "fuzz/targets.h"

namespace fuzz {

namespace {

constexpr size_t kRam = 64 * 1024;
constexpr size_t kChunk = 1024;

// One ARM for every input (a translator is large to set up), put back before each: registers
// as at reset, memory cleared where the last client wrote; its translations go as each input
// ends, so that every input starts on an empty translator.
class Card {
 public:
  card::cpu::Arm arm{kRam};

  void restore() {
    arm.reset();
    arm.read_block(0, now_.data(), kRam);
    for (size_t at = 0; at < kRam; at += kChunk)
      if (std::memcmp(now_.data() + at, zeros_.data(), kChunk) != 0)
        arm.write_block(static_cast<uint32_t>(at), zeros_.data(), kChunk);
  }

 private:
  std::vector<uint8_t> now_ = std::vector<uint8_t>(kRam);
  const std::vector<uint8_t> zeros_ = std::vector<uint8_t>(kRam);
};

}  // namespace

void fuzz_gdb_packets(const uint8_t* data, size_t size) {
  using card::gdb::PacketReader;
  static Card card;
  static Repeat repeat;
  card::cpu::Arm& arm = card.arm;
  std::string replies;
  repeat.run(
      [&] {
        card.restore();
        replies.clear();
        card::gdb::Session session(arm);
        session.begin();
        PacketReader reader;
        std::vector<PacketReader::Event> events;
        reader.feed(std::string_view(reinterpret_cast<const char*>(data), size), events);
        for (const PacketReader::Event& e : events) {
          if (e.kind == PacketReader::Kind::Interrupt) session.interrupt();
          if (e.kind != PacketReader::Kind::Packet) continue;
          const card::gdb::Session::Reply reply = session.handle(e.payload);
          if (reply.payload) {
            std::vector<PacketReader::Event> back;
            PacketReader check;
            check.feed(card::gdb::frame(*reply.payload), back);
            if (back.size() != 1 || back[0].kind != PacketReader::Kind::Packet)
              broken("a reply that does not frame into one good packet");
            replies += *reply.payload + '\n';
          }
          if (reply.close) session.begin();  // the next client
          arm.run(64);
          (void)session.stop_reply_due();
        }
        session.end();
        if (arm.debug().active()) broken("the debug state outlived its client");
        arm.forget_translations();
      },
      [&] {
        Digest d;
        d.add("the replies", replies.data(), replies.size());
        for (int n = 0; n < 16; ++n) d.add("r" + std::to_string(n), arm.reg(n));
        d.add("cpsr", arm.cpsr());
        return d;
      });
}

}  // namespace fuzz
