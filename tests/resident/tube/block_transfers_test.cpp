// Client memory blocks on register 3: the coprocessor's OSFILE on "PCMEM:" and the client's
// own transfers, with the card played by the scripted peer.
#include "resident/tube/block_transfers.h"

#include "resident/core/armint.h"
#include "resident/frame.h"
#include "resident/support/peer_fixture.h"
#include "resident/support/wire_bytes.h"
#include "resident/tube/registers.h"

namespace resident {
namespace {

using testing::be;

using V = std::vector<uint8_t>;

struct BlockTest : testing::PeerFixture {
  // A client's buffer of 160,000 bytes, in PC memory that DOS gave out.
  const uint16_t seg = *pc.dos().allocate(10000, psp);
  uint32_t count = 0xDEAD;

  BlockTest() {
    peer.on_write(4, [this](uint8_t) {
      if (++header_bytes == 7) peer.send(3, card_data);
    });
  }
  // What the card gives on register 3 once the PC's next transfer header is complete.
  void card_sends(std::string_view data) {
    card_data.assign(data.begin(), data.end());
    header_bytes = 0;
  }
  V card_data;
  int header_bytes = 8;

  // The coprocessor's OSFILE: the code, the block (end, start, exec, load), name and reason.
  void osfile(std::initializer_list<uint32_t> block, std::string_view name, uint8_t reason) {
    peer.send(2, {0x14});
    peer.send(2, be(block));
    peer.send(2, std::string(name) + "\r");
    peer.send(2, {reason});
  }
  // PC memory from seg:off on, as one linear run across segment windows.
  uint32_t at(uint16_t off) const { return uint32_t{seg} * 16 + off; }
  void fill(uint16_t off, size_t n) {
    for (size_t i = 0; i < n; ++i)
      pc.machine().mem().write8(static_cast<uint32_t>(at(off) + i),
                                static_cast<uint8_t>(i * 7 + (i >> 8)));
  }
  V memory(uint16_t off, size_t n) {
    V out(n);
    pc.machine().mem().copy_out_linear(at(off), out.data(), n);
    return out;
  }
  V answer(uint8_t a, const V& block) {
    V out{a};
    out.insert(out.end(), block.begin(), block.end());
    return out;
  }
};

TEST_F(BlockTest, WithoutWaitingAnEmptyRegisterTwoReturnsAtOnce) {
  EXPECT_EQ(blktrans(z, &count, 0, kBlkLoad, seg, 0, 10), kBlkNoRequest);
  EXPECT_EQ(peer.reads(3), 0u);
  EXPECT_TRUE(peer.log().empty());
  z.core.tubestate = kTubeReadPending;
  osfile({0, 10, 0, 0x8000}, "PCMEM:", 0xFF);
  EXPECT_EQ(blktrans(z, &count, 1, kBlkLoad, seg, 0, 10), kBlkNotIdle);
  EXPECT_EQ(peer.reads(3), 0u);
}

TEST_F(BlockTest, LoadSendsThePcDataAndAnswersItsLength) {
  fill(0x100, 300);
  osfile({0x11111111, 300, 0x22222222, 0x00012345}, "PCMEM:", 0xFF);
  EXPECT_EQ(blktrans(z, &count, 1, kBlkLoad, seg, 0x100, 300), kBlkDone);
  EXPECT_EQ(count, 0xDEADu);
  EXPECT_EQ(peer.controls(), V{0x88});
  EXPECT_EQ(peer.written(4), (V{1, 0, 0x00, 0x01, 0x23, 0x45, 0, 5, 0}));
  EXPECT_EQ(peer.written(3), memory(0x100, 300));
  EXPECT_EQ(peer.written(2), answer(1, be({0x11111111, 300, 0x22222222, 0x12345})));
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
}

TEST_F(BlockTest, LoadLongerThanTheCoprocessorTakesSendsNoData) {
  fill(0, 300);
  osfile({0, 299, 0, 0x8000}, "PCMEM:", 0xFF);
  EXPECT_EQ(blktrans(z, &count, 1, kBlkLoad, seg, 0, 300), kBlkTooLongForCopro);
  EXPECT_TRUE(peer.written(3).empty());
  EXPECT_EQ(peer.written(4), (V{1, 0, 0, 0, 0x80, 0, 0, 5, 0}));  // opened and released
  EXPECT_EQ(peer.written(2), answer(0x0A, be({0, 300, 0, 0x8000})));
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
}

TEST_F(BlockTest, SaveTakesTheCoprocessorsBytesAndCountsThem) {
  const std::string data(1000, 'x');
  osfile({0x9000 + 1000, 0x9000, 7, 8}, "PCMEM:", 0x00);
  card_sends(data);
  EXPECT_EQ(blktrans(z, &count, 1, kBlkSave, seg, 0x20, 1000), kBlkDone);
  EXPECT_EQ(count, 1000u);
  EXPECT_EQ(memory(0x20, 1000), V(data.begin(), data.end()));
  EXPECT_EQ(peer.controls(), (V{0x18, 0x88}));
  EXPECT_EQ(peer.written(4), (V{0, 0, 0, 0, 0x90, 0, 0, 5, 0}));
  EXPECT_EQ(peer.written(2), answer(1, be({0x9000 + 1000, 0x9000, 7, 8})));
}

TEST_F(BlockTest, SaveOfNothingOrOfTooMuchTakesNoData) {
  struct Case {
    uint32_t end, start, capacity;
    int result;
    uint8_t answer;
    uint32_t count;
  };
  for (const Case& c :
       {Case{0x8000, 0x8000, 10, kBlkDone, 1, 0}, Case{0x7000, 0x8000, 10, kBlkDone, 1, 0},
        Case{0x8000 + 11, 0x8000, 10, kBlkTooLongForPc, 0x0B, 11}}) {
    peer.clear_log();
    fill(0, 16);
    osfile({c.end, c.start, 0, 0}, "PCMEM:", 0x00);
    card_sends(std::string(16, '\xEE'));  // what the card would give, were it asked
    EXPECT_EQ(blktrans(z, &count, 1, kBlkSave, seg, 0, c.capacity), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(peer.written(2), answer(c.answer, be({c.end, c.start, 0, 0})));
    EXPECT_EQ(memory(0, 16)[0], 0);  // untouched
    EXPECT_EQ(peer.written(4).back(), 0);
  }
}

TEST_F(BlockTest, LongBlocksGoOneSegmentWindowAtATime) {
  fill(0x8000, 140000);
  osfile({0, 140000, 0, 0x10000}, "PCMEM:", 0xFF);
  EXPECT_EQ(blktrans(z, &count, 1, kBlkLoad, seg, 0x8000, 140000), kBlkDone);
  EXPECT_EQ(peer.written(3), memory(0x8000, 140000));
  // A block that ends on a window boundary is followed by no empty piece.
  peer.clear_log();
  osfile({0, 32768, 0, 0x10000}, "PCMEM:", 0xFF);
  EXPECT_EQ(blktrans(z, &count, 1, kBlkLoad, seg, 0x8000, 32768), kBlkDone);
  EXPECT_EQ(peer.written(3).size(), 32768u);
}

TEST_F(BlockTest, AnUnexpectedRequestFailsTheLinkWithoutAnAnswer) {
  struct Case {
    V request;
    int direction, result;
  };
  // The code, a block of zeros, then what follows it.
  auto request = [](uint8_t code, std::string_view tail) {
    V r(17, 0);
    r[0] = code;
    for (const char c : tail) r.push_back(static_cast<uint8_t>(c));
    return r;
  };
  const Case cases[] = {
      {request(0x0C, ""), kBlkLoad, kBlkNotOsfile},
      {request(0x14, "pcmem:\r\xFF"), kBlkLoad, kBlkNotPcmem},
      {request(0x14, "PCMEM:X\r\xFF"), kBlkLoad, kBlkNotPcmem},
      {request(0x14, std::string(30, 'P') + "\r\xFF"), kBlkLoad, kBlkLinkFailed},
      {request(0x14, std::string("PCMEM:\r\0", 8)), kBlkLoad, kBlkWrongReason},
      {request(0x14, "PCMEM:\r\xFF"), kBlkSave, kBlkWrongReason},
      {request(0x14, "PCMEM:\r"), kBlkSave, kBlkLinkFailed},  // no reason comes
      {request(0x14, "PCM"), kBlkSave, kBlkLinkFailed},       // nor the rest of the name
  };
  for (const Case& c : cases) {
    peer.clear_log();
    z.core.tubestate = kTubeIdle;
    peer.send(2, c.request);
    EXPECT_EQ(blktrans(z, &count, 1, c.direction, seg, 0, 10), c.result) << c.result;
    EXPECT_EQ(z.core.tubestate, kTubeFailed);
    EXPECT_TRUE(peer.log().empty()) << c.result;
    while (peer.pending(2) != 0 || reg_has_data(z, z.tube.reg2_status)) rd_reg2(z);
  }
}

TEST_F(BlockTest, ACardThatStopsHalfWayIsReleasedAndTheLinkMarkedFailed) {
  osfile({0x8000 + 100, 0x8000, 0, 0}, "PCMEM:", 0x00);
  card_sends(std::string(40, 'U'));  // 40 of the 100 bytes, then nothing
  EXPECT_EQ(blktrans(z, &count, 1, kBlkSave, seg, 0, 100), kBlkLinkFailed);
  EXPECT_EQ(peer.written(4), (V{0, 0, 0, 0, 0x80, 0, 0, 5, 0}));
  EXPECT_TRUE(peer.written(2).empty());
  EXPECT_EQ(z.core.tubestate, kTubeFailed);
}

TEST_F(BlockTest, ClientBlocksMoveAWholeSegmentAtMost) {
  fill(0, 0x10000);
  EXPECT_EQ(asy_blk_read(z, seg, 0, 0x10000, 0x20000), 0);
  EXPECT_EQ(peer.controls(), V{0x88});
  EXPECT_EQ(peer.written(4), (V{1, 0, 0, 2, 0, 0, 0, 5, 0}));
  EXPECT_EQ(peer.written(3), memory(0, 0x10000));
  // Past the end of the segment: refused before anything is sent, the link left as it was.
  peer.clear_log();
  EXPECT_EQ(asy_blk_read(z, seg, 1, 0x10000, 0x20000), -1);
  EXPECT_EQ(asy_blk_write(z, seg, 0, 0x10001, 0x20000), -1);
  EXPECT_TRUE(peer.log().empty());
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
  // Nothing to move: the transfer is opened and released with no data.
  EXPECT_EQ(asy_blk_write(z, seg, 0, 0, 0x300), 0);
  EXPECT_EQ(peer.written(4), (V{0, 0, 0, 0, 3, 0, 0, 5, 0}));
  z.core.tubestate = kTubeServing;
  EXPECT_EQ(asy_blk_read(z, seg, 0, 1, 0), -533);
  EXPECT_EQ(asy_blk_write(z, seg, 0, 1, 0), -534);
}

TEST_F(BlockTest, ClientBlockFromTheCoprocessorAndOneItAbandons) {
  card_sends("coprocessor memory");
  EXPECT_EQ(asy_blk_write(z, seg, 0x40, 18, 0x9000), 0);
  EXPECT_EQ(memory(0x40, 18), bytes("coprocessor memory"));
  EXPECT_EQ(peer.controls(), (V{0x18, 0x88}));

  peer.clear_log();
  card_sends("half");
  EXPECT_EQ(asy_blk_write(z, seg, 0x40, 18, 0x9000), kTubeTimeout);
  EXPECT_EQ(peer.written(4), (V{0, 0, 0, 0, 0x90, 0, 0, 5, 0}));  // released all the same
  EXPECT_EQ(z.core.tubestate, kTubeFailed);
}

// The client functions as a client sees them: registers in, AX and CX:BX out.
struct ClientBlockTest : BlockTest {
  Frame frame{z.pc, {ds, layout::kStackBase}};
  uint16_t call(uint16_t ax, uint32_t cx_bx, uint16_t dx, uint32_t es_si = 0) {
    frame.set(kFrameAx, ax);
    frame.set_pair(kFrameCx, kFrameBx, cx_bx);
    frame.set(kFrameDs, seg);
    frame.set(kFrameDx, dx);
    frame.set_pair(kFrameEs, kFrameSi, es_si);
    armintrout(z, frame);
    return frame.get(kFrameAx);
  }
};

TEST_F(ClientBlockTest, FunctionsFiveAndSixServeThePcmemFile) {
  fill(0x10, 50);
  osfile({0, 100, 0, 0x8000}, "PCMEM:", 0xFF);
  EXPECT_EQ(call(5, 50, 0x10), kBlkDone);
  EXPECT_EQ(frame.pair(kFrameCx, kFrameBx), 50u);
  EXPECT_EQ(peer.written(3), memory(0x10, 50));

  osfile({0x8000 + 5, 0x8000, 0, 0}, "PCMEM:", 0x00);
  card_sends("saved");
  EXPECT_EQ(call(6, 100, 0x200), kBlkDone);
  EXPECT_EQ(frame.pair(kFrameCx, kFrameBx), 5u);  // what the coprocessor saved
  EXPECT_EQ(memory(0x200, 5), bytes("saved"));

  osfile({0, 0, 0, 0}, "PCMEM:", 0x00);
  EXPECT_EQ(call(5, 50, 0x10), kBlkWrongReason);
}

TEST_F(ClientBlockTest, FunctionsThirteenAndFourteenMoveBlocksUnasked) {
  fill(0, 64);
  EXPECT_EQ(call(13, 64, 0, 0x00018000), 0);
  EXPECT_EQ(peer.written(4), (V{1, 0, 0, 1, 0x80, 0, 0, 5, 0}));
  EXPECT_EQ(peer.written(3), memory(0, 64));
  card_sends("back");
  EXPECT_EQ(call(14, 4, 0x300, 0x9000), 0);
  EXPECT_EQ(memory(0x300, 4), bytes("back"));
  EXPECT_EQ(call(14, 2, 0xFFFF, 0x9000), 0x80);
  EXPECT_EQ(call(13, 0x20000, 0, 0x9000), 0x80);
}

}  // namespace
}  // namespace resident
