// Filing requests cut short: a card that stops in the middle of a transfer, a disc that fills
// up, a name longer than its buffer, a request the PC does not know. Each is served through
// the serve loop as the coprocessor meets it: the answer, then the error, the transfer
// released, and the next request served as if nothing had happened.
#include <gtest/gtest.h>

#include <algorithm>

#include "card/scripted/peer.h"
#include "pc/dos/drive.h"
#include "resident/core/armint.h"
#include "resident/core/connect.h"
#include "resident/display/queue.h"
#include "resident/filing/filing_fixture.h"
#include "resident/oscalls/r2_parser.h"
#include "resident/support/filling_disc.h"
#include "resident/support/wire_bytes.h"
#include "resident/tube/tube_state.h"

namespace resident {
namespace {

using testing::be;
using V = std::vector<uint8_t>;

struct FilingCutShort : testing::FilingFixture {
  card::scripted::Peer peer;
  pc::PortMapping plugged{pc.machine().ports(), kDefaultPortBase, 8, peer};
  int header_bytes = 8;
  V card_data;
  size_t taken = 0, take_limit = SIZE_MAX;

  void SetUp() override {
    FilingFixture::SetUp();
    init_queues(z);
    z.core.using_stdio = 1;  // the PC's own messages kept by the console
    // Register-3 data from the card begins once a transfer header is complete; data to the
    // card stops being taken after take_limit bytes.
    peer.on_write(4, [this](uint8_t) {
      if (++header_bytes == 7) peer.send(3, card_data);
    });
    peer.on_write(3, [this](uint8_t) {
      if (++taken == take_limit) peer.stall(3);
    });
  }
  void card_sends(std::string_view data) {
    card_data.assign(data.begin(), data.end());
    header_bytes = 0;
  }

  // One request as the coprocessor sends it, served by one pass of the serve loop.
  int serve(const V& request) {
    peer.clear_log();
    peer.send(2, request);
    int result = -1;
    serve_request(z, kServeNoWait, &result);
    return result;
  }
  static V osfile(uint8_t a, const std::string& name, uint32_t load, uint32_t start, uint32_t end) {
    V r{FILENO};
    for (const uint8_t b : be({end, start, 0, load})) r.push_back(b);
    r.insert(r.end(), name.begin(), name.end());
    r.push_back('\r');
    r.push_back(a);
    return r;
  }
  static V gbpb(uint8_t a, uint8_t handle, uint32_t ptr, uint32_t count, uint32_t address) {
    V r{GBPBNO};
    for (const uint8_t b : be({ptr, count, address})) r.push_back(b);
    r.push_back(handle);
    r.push_back(a);
    return r;
  }
  // The error sequence after `answer` reply bytes: register 4 opens it, then register 2 gets
  // the 0 that lets a waiting coprocessor go, the number and the text.
  bool raised(size_t answer, uint8_t number) {
    const V r4 = peer.written(4), r2 = peer.written(2);
    return !r4.empty() && r4.back() == 0x80 && r2.size() > answer + 1 && r2[answer] == 0 &&
           r2[answer + 1] == number;
  }
  bool none_open() {
    for (uint16_t h = 1; h < kAdfsFiles; ++h)
      if (!bad_adfs_handle(z, h)) return false;
    return true;
  }
  // The link serves on: OSARGS 0 on handle 0 answers the filing system's number.
  void expect_link_serves_on() {
    EXPECT_EQ(serve({ARGSNO, 0, 0, 0, 0, 1, 0}), 0);
    EXPECT_EQ(peer.written(2), (V{8, 0, 0, 0, 1}));
    EXPECT_EQ(z.core.tubestate, kTubeIdle);
  }
};

constexpr uint8_t kTimeoutNumber = 294 & 0xFF, kCantWrite = 166;

TEST_F(FilingCutShort, ASaveTheCardAbandonsIsReleasedAndAnswered) {
  card_sends(std::string(40, 's'));  // of 100
  EXPECT_EQ(serve(osfile(0, "PART", 0, 0x9000, 0x9000 + 100)), kArmRequestFailed);
  const V r4 = peer.written(4);
  EXPECT_EQ(V(r4.begin(), r4.begin() + 9), (V{0, 0, 0, 0, 0x90, 0, 0, 5, 0}));
  const V r2 = peer.written(2);
  EXPECT_EQ(V(r2.begin(), r2.begin() + 17),
            (V{0, 0, 0, 0x90, 0x64, 0, 0, 0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(raised(17, kTimeoutNumber));
  EXPECT_TRUE(none_open());
  expect_link_serves_on();
}

TEST_F(FilingCutShort, ALoadTheCardStopsTakingIsReleasedAndAnswered) {
  host_write("WHOLE", std::string(1000, 'w'));
  take_limit = 100;
  EXPECT_EQ(serve(osfile(0xFF, "WHOLE", 0x9000, 0, 0)), kArmRequestFailed);
  EXPECT_EQ(peer.written(3).size(), 100u);
  const V r4 = peer.written(4);
  EXPECT_EQ(V(r4.begin(), r4.begin() + 9), (V{1, 0, 0, 0, 0x90, 0, 0, 5, 0}));
  EXPECT_EQ(peer.written(2)[0], 0);  // no object loaded
  EXPECT_TRUE(raised(17, kTimeoutNumber));
  EXPECT_TRUE(none_open());
  peer.stall(3, false);
  expect_link_serves_on();
}

TEST_F(FilingCutShort, ADiscThatFillsUpEndsTheTransferAndKeepsTheFileItWasToReplace) {
  host_write("LOG", "the old log");
  pc.dos().drives().mount(2, std::make_unique<testing::FillingDisc>(c_drive.path().string(), 50));
  uint16_t h = 0;
  ASSERT_EQ(adfs_mk_trunc(z, "LOG", kModeUpdate, 0, 0, h), 0);
  card_sends(std::string(100, 'b'));
  EXPECT_EQ(serve(gbpb(2, static_cast<uint8_t>(h), 0, 100, 0x4000)), kArmRequestFailed);
  V reply = be({50, 50, 0x4000 + 50});
  reply.insert(reply.end(), {static_cast<uint8_t>(h), 0x80, 0});
  const V r2 = peer.written(2);
  EXPECT_EQ(V(r2.begin(), r2.begin() + 15), reply);
  EXPECT_EQ(peer.written(4).at(8), 0);  // released before the error
  EXPECT_TRUE(raised(15, kCantWrite));
  ASSERT_EQ(adfs_close(z, h), 0);
  EXPECT_EQ(host_read("LOG"), "the old log");

  // Nothing left: a save fails, and its file is closed again.
  card_sends(std::string(10, 'c'));
  EXPECT_EQ(serve(osfile(0, "MORE", 0, 0x9000, 0x9000 + 10)), kArmRequestFailed);
  EXPECT_EQ(peer.written(2)[0], 0);
  EXPECT_TRUE(raised(17, kCantWrite));
  EXPECT_TRUE(none_open());
  expect_link_serves_on();
}

V find_name(const std::string& name) {
  V find{FINDNO, 0x40};
  find.insert(find.end(), name.begin(), name.end());
  find.push_back('\r');
  return find;
}

TEST_F(FilingCutShort, ANameLongerThanItsBufferIsReadToItsEnd) {
  const std::string name(200, 'N');
  for (const V& request : {find_name(name), FilingCutShort::osfile(5, name, 0, 0, 0)}) {
    EXPECT_EQ(serve(request), kArmRequestFailed);
    EXPECT_TRUE(raised(0, 0)) << "raised at once, with no answer";
    EXPECT_EQ(peer.pending(2), 0u);
    expect_link_serves_on();
  }
}

TEST_F(FilingCutShort, UnknownRequestsAndHandlesAnswerAndRaiseTheirErrors) {
  struct Case {
    V request;
    size_t answer;  // bytes before the error
    uint8_t number;
  };
  const Case cases[] = {
      {gbpb(9, 0, 1, 2, 3), 15, 238},           // Unknown OSGBPB
      {gbpb(3, 7, 0, 10, 0x4000), 15, 222},     // Illegal file handle
      {{ARGSNO, 7, 0, 0, 0, 0, 1}, 5, 222},     // a handle not open
      {{FINDNO, 0, 7}, 0, 222},                 // closing it
      {{BPUTNO, 7, 'x'}, 0, kCantWrite},        // writing to it
      {osfile(0x42, "ANY", 0, 0, 0), 17, 235},  // Unknown OSFILE
      {{0x1E}, 0, 239},                         // Unknown tube reg 2 request
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serve(c.request), kArmRequestFailed) << int(c.request[0]);
    EXPECT_EQ(peer.written(4), V{0x80}) << int(c.request[0]);
    EXPECT_TRUE(raised(c.answer, c.number)) << int(c.request[0]);
    EXPECT_EQ(peer.pending(2), 0u);
    expect_link_serves_on();
  }
  EXPECT_EQ(console->err, "Vantrel: OSGBPB:  Request 9 not recognised.\n");
}

TEST_F(FilingCutShort, WithFilingErrorsHiddenEveryRequestIsStillAnswered) {
  ignore_fs_errors(z, 1);
  struct Case {
    V request;
    int result;
    size_t answer;
  };
  const Case cases[] = {
      {{FINDNO, 0, 7}, kArmOk, 1},        // a close that failed: answered as done
      {{BPUTNO, 7, 'x'}, kArmOk, 1},      // a byte not written: likewise
      {gbpb(9, 0, 1, 2, 3), kArmOk, 15},  // the answer, with no error after it
      {find_name("NOFILE"), kArmOk, 1},   // handle 0
      {find_name(std::string(200, 'N')), kArmRequestFailed, 0},  // unanswered: raised
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serve(c.request), c.result) << int(c.request[0]);
    if (c.result == kArmOk) {
      EXPECT_EQ(peer.written(2).size(), c.answer) << int(c.request[0]);
      EXPECT_TRUE(peer.written(4).empty());
    } else {
      EXPECT_TRUE(raised(c.answer, 0));
    }
    expect_link_serves_on();
  }
}

}  // namespace
}  // namespace resident
