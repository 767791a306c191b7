// Arbitrary bytes from a gdb client: split into packets by the reader, each served by a
// session on a small ARM that runs a little between packets. Nothing may crash or touch
// memory outside the card's (the sanitizers watch), every reply must frame into one good
// packet, and the client's points and holds must all go with it.
#include <string_view>
#include <vector>

#include "card/cpu/arm.h"
#include "card/gdb/packet.h"
#include "card/gdb/session.h"
#include "fuzz/targets.h"

namespace fuzz {

void fuzz_gdb_packets(const uint8_t* data, size_t size) {
  using card::gdb::PacketReader;
  card::cpu::Arm arm(64 * 1024);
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
    }
    if (reply.close) session.begin();  // the next client
    arm.run(64);
    (void)session.stop_reply_due();
  }
  session.end();
  if (arm.debug().active()) broken("the debug state outlived its client");
}

}  // namespace fuzz
