// Faults while the coprocessor works: a disc that fills up during a save, read-only files,
// files taken away between client calls, a card that stops half way, a flood of output, a
// heap that is full or broken. Each ends in an error on the coprocessor or a message, the
// resident keeps serving, and nothing already written is lost.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "resident/core/connect.h"
#include "resident/display/screens.h"
#include "resident/hardening/hostile_fixture.h"
#include "resident/heap.h"
#include "resident/support/filling_disc.h"

namespace resident {
namespace {

class Faults : public testing::HostileFixture {
 protected:
  // The coprocessor's data for a save goes out once the transfer header is complete, as the
  // card sends it.
  Faults() {
    peer.on_write(4, [this](uint8_t) {
      if (++header_bytes_ == 7) peer.send(3, card_data_);
    });
  }
  static V name_bytes(const std::string& name) {
    V v(name.begin(), name.end());
    v.push_back('\r');
    return v;
  }
  // OSFILE save of `length` bytes at 8000h; the coprocessor sends `sent` of them.
  V save(const std::string& name, uint32_t length, size_t sent) {
    const uint32_t end = 0x8000 + length;
    V request{FILENO,
              uint8_t(end >> 24),
              uint8_t(end >> 16),
              uint8_t(end >> 8),
              uint8_t(end),
              0,
              0,
              0x80,
              0,
              0,
              0,
              0x80,
              0,
              0,
              0,
              0x80,
              0};
    const V name_part = name_bytes(name);
    request.insert(request.end(), name_part.begin(), name_part.end());
    request.push_back(0x00);
    card_data_ = V(sent, 'D');
    header_bytes_ = 0;
    return serve(request);
  }
  // OSFIND; the handle.
  uint8_t open(uint8_t mode, const std::string& name) {
    V request{FINDNO, mode};
    const V n = name_bytes(name);
    request.insert(request.end(), n.begin(), n.end());
    const V reply = serve(request);
    return reply.empty() ? 0 : reply[0];
  }
  std::string host_text(const std::string& name) {
    std::ifstream in(c_drive.path() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  int header_bytes_ = 7;
  V card_data_;
};

TEST_F(Faults, ADiscThatFillsUpDuringASaveIsReportedAndLeavesEveryFileAsItWas) {
  std::ofstream(c_drive.path() / "KEEP.TXT") << "kept";
  std::ofstream(c_drive.path() / "BIG.DAT") << "the old big file";
  const std::string header = "ARM-PC_header_(    8000,    8000)\n\r";
  std::ofstream(c_drive.path() / "PROG.AXH") << header << "old";
  pc.dos().drives().mount(2, std::make_unique<testing::FillingDisc>(c_drive.path().string(), 100));
  save("BIG.DAT", 1000, 1000);
  EXPECT_EQ(raised(), 166);  // "Can't write": DOS wrote fewer bytes than it was given
  save("NEW.DAT", 1000, 1000);
  EXPECT_EQ(raised(), 166);
  save("PROG.AXH", 10, 0);   // no room left even for the header
  EXPECT_EQ(raised(), 173);  // "Can't init file header"
  EXPECT_EQ(host_text("KEEP.TXT"), "kept");
  EXPECT_EQ(host_text("BIG.DAT"), "the old big file");
  EXPECT_EQ(host_text("PROG.AXH"), header + "old");
  EXPECT_FALSE(std::filesystem::exists(c_drive.path() / "NEW.DAT"));
  still_serves();
}

TEST_F(Faults, APcKilledInTheMiddleOfASaveLeavesTheFileItWasToReplace) {
  std::ofstream(c_drive.path() / "BIG.DAT") << "the old big file";
  auto disc = std::make_unique<testing::FillingDisc>(c_drive.path().string(), SIZE_MAX);
  int writes = 0;
  disc->before_write = [&] {
    if (++writes == 2) kill(getpid(), SIGKILL);  // once the first 16 KB are on the disc
  };
  pc.dos().drives().mount(2, std::move(disc));
  const pid_t child = fork();
  if (child == 0) {
    save("BIG.DAT", 40000, 40000);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(host_text("BIG.DAT"), "the old big file");
  save("BIG.DAT", 100, 100);  // and the next save replaces it whole
  EXPECT_EQ(raised(), -1);
  EXPECT_EQ(host_text("BIG.DAT"), std::string(100, 'D'));
}

TEST_F(Faults, ReadOnlyFilesAreRefusedAndKept) {
  std::ofstream(c_drive.path() / "RO.TXT") << "old";
  std::filesystem::permissions(c_drive.path() / "RO.TXT", std::filesystem::perms::owner_read);
  EXPECT_EQ(open(0xC0, "RO.TXT"), 0);
  EXPECT_NE(raised(), -1);
  EXPECT_EQ(open(0x80, "RO.TXT"), 0);
  EXPECT_NE(raised(), -1);
  save("RO.TXT", 4, 4);
  EXPECT_NE(raised(), -1);
  EXPECT_EQ(host_text("RO.TXT"), "old");
  const uint8_t h = open(0x40, "RO.TXT");  // reading is allowed
  EXPECT_NE(h, 0);
  EXPECT_EQ(serve({BGETNO, h}), (V{0x00, 'o'}));
  still_serves();
}

TEST_F(Faults, AFileTakenAwayBetweenCallsEndsInAnErrorAndKeepsWhatWasWritten) {
  const uint8_t h = open(0x80, "GONE.TXT");
  ASSERT_NE(h, 0);
  EXPECT_EQ(serve({BPUTNO, h, 'x'}), V{0x00});
  EXPECT_EQ(host_text("GONE.TXT"), "x");  // on the disc once the call has ended
  std::filesystem::remove(c_drive.path() / "GONE.TXT");
  const V reply = serve({BGETNO, h});
  ASSERT_GE(reply.size(), 2u);
  EXPECT_EQ(reply[0], 0x80);
  still_serves();

  const uint8_t k = open(0xC0, "SWAP.TXT");
  ASSERT_EQ(k, 0);  // no such file yet: refused
  std::ofstream(c_drive.path() / "SWAP.TXT") << "ab";
  const uint8_t m = open(0x40, "SWAP.TXT");
  ASSERT_NE(m, 0);
  std::ofstream(c_drive.path() / "SWAP.TXT") << "cd";  // replaced while open
  EXPECT_EQ(serve({BGETNO, m}), (V{0x00, 'c'}));
  serve({FINDNO, 0, m});
  still_serves();
}

TEST_F(Faults, ACardThatStopsHalfWayEndsTheRequestAndTheNextOneIsServed) {
  // In the middle of a request's parameters.
  peer.send(2, {FILENO, 0, 0});
  uint16_t ax = 0;
  serve({}, &ax);
  EXPECT_EQ(ax, kArmRequestFailed);
  EXPECT_EQ(peer.written(4), V{0x80});
  still_serves();
  // In the middle of a save's data: the part received is not saved, and neither a file it
  // was to replace nor a name that was free is touched.
  std::ofstream(c_drive.path() / "HALF.DAT") << "old half";
  save("HALF.DAT", 40000, 20000);
  EXPECT_NE(raised(), -1);
  EXPECT_EQ(host_text("HALF.DAT"), "old half");
  save("NONE.DAT", 1000, 10);
  EXPECT_NE(raised(), -1);
  EXPECT_FALSE(std::filesystem::exists(c_drive.path() / "NONE.DAT"));
  still_serves();
}

TEST_F(Faults, AFloodOnRegisterOneLeavesRoomForRequests) {
  ASSERT_EQ(init_display(z), 0);
  swap_in_arm_screen(z);
  peer.send(1, V(20000, 'A'));
  peer.send(2, {SBYTENO, 0x00, 0x01});
  ASSERT_EQ(claim_ints(z), 0);
  int steps = 0;
  while (peer.written(2).empty() && steps < 1000) {
    connected_step(z);
    ++steps;
  }
  free_ints(z);
  swap_out_arm_screen(z);
  EXPECT_EQ(peer.written(2).size(), 1u);
  EXPECT_LT(steps, 1000);
}

TEST_F(Faults, AFullOrBrokenHeapRefusesTransfersAndTheRestIsServed) {
  std::ofstream(c_drive.path() / "LOAD.DAT") << "data";
  V load{FILENO, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0};
  const V name = name_bytes("LOAD.DAT");
  load.insert(load.end(), name.begin(), name.end());
  load.push_back(0xFF);

  std::vector<uint16_t> taken;
  for (uint16_t p; (p = m_malloc(z, 1024)) != 0;) taken.push_back(p);
  serve(load);
  EXPECT_NE(raised(), -1);
  still_serves();
  for (const uint16_t p : taken) m_free(z, p);
  serve(load);
  EXPECT_EQ(raised(), -1);

  z.pc.pokew(z.heap.heap_first, 0x0003);  // a header that breaks the chain
  serve(load);
  EXPECT_NE(raised(), -1);
  still_serves();
}

}  // namespace
}  // namespace resident
