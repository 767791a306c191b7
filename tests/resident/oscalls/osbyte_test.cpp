/*
 * Checks OSBYTE calls by number: the X, Y, carry and error each returns, and the effect on the
 * resident's settings, queues, files and register 1 messages. Calls that read and write a setting,
 * such as 220, replace it with (old AND Y) EOR X and return the old value in X, so X 0 with Y 0xFF
 * only reads. Carry is 0 or 0x80, the latter for a refused number, an empty buffer or a timed-out
 * wait, among others. Later steps of a test often rely on what earlier ones left.
 */
#include "resident/oscalls/osbyte.h"

#include "resident/display/timer_hook.h"
#include "resident/filing/open_files.h"
#include "resident/oscalls/oscalls_fixture.h"
#include "resident/tube/errors.h"

namespace resident {
namespace {

struct OsbyteTest : testing::OsCallsFixture {
  struct Result {
    int x, y, carry, rc;
  };
  Result call(int a, int x, int y) {
    Result r{};
    // The outputs start at zero, so one that osbyte leaves alone has a known value.
    r.rc = osbyte(z, a, x, y, &r.x, &r.y, &r.carry);
    return r;
  }
};

struct FixedCase {
  int a, x, y;
  int x_out, y_out, carry, rc;
};

TEST_F(OsbyteTest, NumbersAnswerAsTheTablesSay) {
  const FixedCase cases[] = {
      {0, 0, 9, 7, 9, 0, kErrVersion},
      {0, 1, 9, 7, 9, 0, 0},
      {4, 3, 0, 0, 1, 0, 0},  // odd X: fixed cursor codes
      {13, 12, 0, 0, 0, 0, 0},
      {14, 12, 0, 0xFF, 0xFF, 0, 0},
      {21, 9, 4, 9, 4, 0, 0},
      {128, 2, 5, 0, 0, 0, 0},
      {128, 250, 5, 0, 5, 0, 0},
      {128, 100, 5, 100, 5, 0, 0},
      {129, 0, 0xFF, 0xAF, 0, 0x80, 0},
      {129, 0x9D, 0xFF, 0, 0, 0x80, 0},
      {132, 0, 0, 0xFF, 0xFF, 0, 0},
      {161, 8, 0, 3, 3, 0, 0},
      {161, 9, 0, 0, 0, 0, 0},
      {209, 0, 0, 0x20, 0x20, 0, 0},
      {211, 0, 0, 3, 3, 0, 0},
      {212, 0, 0, 0x90, 0x90, 0, 0},
      {213, 0, 0, 0x65, 0x65, 0, 0},
      {214, 0, 0, 7, 7, 0, 0},
      {218, 0, 0, 0, 0, 0, 0},
      {220, 0, 0xFF, 27, 0, 0, 0},
      {234, 0, 0, 0xFF, 0xFF, 0, 0},
      {243, 0, 0, 5, 0, 0, 0},
      {255, 0, 0, 7, 0, 0, 0},
      // Not served, in both ranges.
      {1, 5, 6, 0, 0, 0x80, kErrUnknownOsbyte},
      {120, 5, 6, 0, 0, 0x80, kErrUnknownOsbyte},
      {130, 5, 6, 0, 0, 0x80, kErrUnknownOsbyte},
      {150, 5, 6, 0, 0, 0x80, kErrUnknownOsbyte},
      {205, 5, 6, 0, 0, 0x80, kErrUnknownOsbyte},
      {254, 5, 6, 0, 0, 0x80, kErrUnknownOsbyte},
  };
  // The rows share one resident and run in order, so a change made by one, such as 4 with X 3
  // selecting cursor mode 1, holds for those below.
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "OSBYTE " << c.a << " X " << c.x << " Y " << c.y);
    const Result r = call(c.a, c.x, c.y);
    EXPECT_EQ(r.x, c.x_out);
    EXPECT_EQ(r.y, c.y_out);
    EXPECT_EQ(r.carry, c.carry);
    EXPECT_EQ(r.rc, c.rc);
  }
}

TEST_F(OsbyteTest, ReadWriteRulesChangeTheSettings) {
  const Result r = call(220, 0x41, 0);
  EXPECT_EQ(r.x, 27);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(z.oscalls.esc_key_value, 0x41);
  // Rule R2 gives the old value in Y as well.
  EXPECT_EQ(call(229, 1, 0).y, 0);
  // (1 AND 0xFF) EOR 0 is 1, so this reads without changing.
  EXPECT_EQ(call(229, 0, 0xFF).y, 1);
  EXPECT_EQ(z.oscalls.esc_mode, 1);
  // Rule R's Y is the old value's high byte.
  z.vdu.num_lines = 0x0123;
  const Result lines = call(217, 0, 0);
  // Only X's low byte is compared, as num_lines is wider than a register: 0x0123 answers X 0x23
  // and Y 0x01.
  EXPECT_EQ(lines.x & 0xFF, 0x23);
  EXPECT_EQ(lines.y, 0x01);
  EXPECT_EQ(z.vdu.num_lines, 0);
}

TEST_F(OsbyteTest, TabAndSoftKeyGroupsRewriteTheKeyCodes) {
  const Result tab = call(219, 0x41, 0);
  EXPECT_EQ(tab.x, 9);
  EXPECT_EQ(tab.y, 9);
  EXPECT_EQ(convert_key(z, kKeyTab, pc::bda::kLeftShift), 0x61);

  const Result group = call(225, 0x90, 0);
  EXPECT_EQ(group.x, 0x80);
  EXPECT_EQ(convert_key(z, 1, 0), 0x91);
  // The new base covers Tab too, as key 10 of the group: 0x90 + 10 is 0x9A, replacing the 0x41 set
  // above.
  EXPECT_EQ(convert_key(z, kKeyTab, 0), 0x9A);
  // Group 1 (Shift) is left alone.
  EXPECT_EQ(convert_key(z, 1, pc::bda::kLeftShift), 0x91);

  // A base of 1 switches the Shift group off rather than giving codes 2 and 1.
  call(226, 1, 0);
  EXPECT_EQ(convert_key(z, 1, pc::bda::kLeftShift), 0);
  EXPECT_EQ(convert_key(z, 0, pc::bda::kLeftShift), 0);
}

TEST_F(OsbyteTest, CursorModesFromOsbyte4) {
  EXPECT_EQ(call(4, 0, 0).y, 0);
  // Y is the mode now in force, X the one before: 0 gives mode 0, odd values mode 1 and other even
  // values mode 2.
  EXPECT_EQ(call(4, 7, 0).y, 1);
  EXPECT_EQ(call(4, 6, 0).y, 2);
  EXPECT_EQ(z.oscalls.curs_edit, 2);
  EXPECT_EQ(call(4, 0, 0).x, 2);
}

TEST_F(OsbyteTest, InputStreamSelectsTheSources) {
  EXPECT_EQ(call(2, 1, 0).x, 0);
  EXPECT_EQ(z.oscalls.ip_kbrd, 0);
  EXPECT_EQ(z.oscalls.ip_rs232, 1);
  EXPECT_EQ(call(2, 2, 0).x, 1);
  EXPECT_EQ(z.oscalls.ip_kbrd, 1);
  EXPECT_EQ(z.oscalls.ip_rs232, 1);
  EXPECT_EQ(call(2, 3, 0).x, 3);  // refused: nothing changes
  EXPECT_EQ(z.oscalls.input_stream, 2);
}

TEST_F(OsbyteTest, SerialRateCodes) {
  const int codes[] = {0x40, 0x7F, 0x5B, 0x6D, 0x49, 0x76, 0x52, 0x64, 0x40};
  for (int rate = 0; rate <= 8; ++rate) {
    z.devices.rs_rate = static_cast<uint16_t>(rate);
    const Result r = call(242, 0, 0);
    EXPECT_EQ(r.x, codes[rate]) << rate;
    EXPECT_EQ(r.y, codes[rate]) << rate;
  }
  // The loop left rate 8 in place, which also shows that 242 did not write its X 0 back.
  EXPECT_EQ(call(7, 9, 0).x, 8);  // out of range: kept
  EXPECT_EQ(z.devices.rs_rate, 8);
  EXPECT_EQ(call(8, 3, 0).x, 8);
  EXPECT_EQ(z.devices.rs_rate, 3);
}

TEST_F(OsbyteTest, BuffersByNumber) {
  queue_keys("abc");
  EXPECT_EQ(call(128, 255, 0).x, 3);
  EXPECT_EQ(call(128, 252, 0).x, 128);

  // 152 looks at the next character and leaves it; 145 removes it, so the count drops from 3 to 2.
  const Result peek = call(152, 0, 0);
  EXPECT_EQ(peek.y, 'a');
  EXPECT_EQ(peek.carry, 0);
  const Result take = call(145, 0, 0);
  EXPECT_EQ(take.y, 'a');
  EXPECT_EQ(z.devices.kb_que.q_count, 2);

  // Buffers 1 to 8 hold nothing; numbers above 8 are refused.
  call(138, 1, 'x');
  EXPECT_EQ(call(145, 1, 7).carry, 0x80);
  EXPECT_EQ(call(145, 1, 7).y, 7);
  EXPECT_EQ(call(152, 9, 7).carry, 0x80);
  call(138, 0, 'd');
  call(138, 9, 'e');
  call(21, 0, 0);
  EXPECT_EQ(z.devices.kb_que.q_count, 0);
}

TEST_F(OsbyteTest, Osbyte153QueuesWithEvents) {
  z.devices.event_mask[kEventKeyEntered] = 0xFF;
  z.devices.event_mask[kEventEscape] = 0xFF;
  call(153, 0, 'A');
  call(153, 0, 27);  // the escape character: only the escape event
  EXPECT_EQ(drain_keys(), "A");
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0, 'A', 0, 2, 0, 0, 0, 6}));
  EXPECT_EQ(z.oscalls.esc_flag, 0);

  // Without the escape event the escape character raises the escape condition, as typed.
  peer.clear_log();
  z.devices.event_mask[kEventEscape] = 0;
  call(153, 0, 27);
  EXPECT_EQ(z.oscalls.esc_flag, 1);
  EXPECT_EQ(peer.written(1), std::vector<uint8_t>{0xC0});
  EXPECT_EQ(drain_keys(), "");

  peer.clear_log();
  z.devices.event_mask[kEventBufferFull] = 0xFF;
  for (int i = 0; i < 128; ++i) fill_queue(z, z.devices.kb_que, 'k');
  call(153, 0, 'B');
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0, 'B', 0, 1}));
  EXPECT_EQ(z.devices.kb_que.q_count, 128);
}

TEST_F(OsbyteTest, EscapeIsSetClearedAndAcknowledged) {
  call(125, 0, 0);
  EXPECT_EQ(z.oscalls.esc_flag, 1);
  EXPECT_EQ(call(126, 0, 0).x, 0xFF);
  EXPECT_EQ(z.oscalls.esc_flag, 0);
  EXPECT_EQ(call(126, 0, 0).x, 0);
  call(125, 0, 0);
  call(124, 0, 0);
  EXPECT_EQ(z.oscalls.esc_flag, 0);
  // One byte a call, in order: 125, 126, 126, 125, 124. The second 126 answers X 0 as no escape
  // was pending, yet still sends 0x80.
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0xC0, 0x80, 0x80, 0xC0, 0x80}));
}

TEST_F(OsbyteTest, AcknowledgedEscapeClosesTheExecFile) {
  host_write("CMDS", "xyz");
  uint16_t h = 0;
  ASSERT_EQ(adfs_open(z, "C:\\CMDS", kModeRead, h), 0);
  z.oscalls.exec_handle = h;
  z.oscalls.esc_flag = 1;
  // Nothing had been read from the file, so it is the acknowledgement and not its end that closes
  // it.
  EXPECT_EQ(call(126, 0, 0).x, 0xFF);
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  EXPECT_TRUE(bad_adfs_handle(z, h));
}

TEST_F(OsbyteTest, ExecAndSpoolHandlesAreChecked) {
  host_write("IN", "abc");
  uint16_t in = 0, out = 0;
  ASSERT_EQ(adfs_open(z, "C:\\IN", kModeRead, in), 0);
  ASSERT_EQ(adfs_mk_trunc(z, "C:\\OUT", kModeWrite, 0, 0, out), 0);

  EXPECT_EQ(call(198, out, 0).x, 0);  // write only: no exec file
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  EXPECT_EQ(call(198, in, 0).x, 0);
  EXPECT_EQ(z.oscalls.exec_handle, in);
  EXPECT_EQ(call(198, 0, 0xFF).x, in);

  EXPECT_EQ(call(199, in, 0).y, 0);  // read only: no spool file
  EXPECT_EQ(z.output.spool_handle, 0);
  call(199, out, 0);
  EXPECT_EQ(z.output.spool_handle, out);
  EXPECT_EQ(call(199, 7, 0).y, 0);  // not open
  // A refused handle does not leave the old one in place: the spool handle is cleared.
  EXPECT_EQ(z.output.spool_handle, 0);

  // OSBYTE 119 closes the exec file.
  call(119, 0, 0);
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  EXPECT_TRUE(bad_adfs_handle(z, in));

  EXPECT_EQ(call(127, out, 0).x, 1);  // at its end
  // An invalid handle counts as at its end, so a loop reading until the end stops.
  EXPECT_EQ(call(127, 9, 0).x, 1);    // not a handle
}

TEST_F(OsbyteTest, KeyboardStatusFromTheShiftState) {
  pc.machine().mem().write8(pc::bda::kSeg, pc::bda::kShiftFlags, 0);
  EXPECT_EQ(call(202, 0, 0).x, 0xB0);
  pc.machine().mem().write8(pc::bda::kSeg, pc::bda::kShiftFlags, 0x40 | pc::bda::kCtrl);
  // Against 0xB0, Ctrl and Caps Lock (0x40 in the shift flags) together set bit 6 and clear bit 4;
  // Shift below sets bit 3.
  EXPECT_EQ(call(202, 0, 0).x, 0xE0);
  pc.machine().mem().write8(pc::bda::kSeg, pc::bda::kShiftFlags, pc::bda::kRightShift);
  EXPECT_EQ(call(202, 0, 0).x, 0xB8);
}

TEST_F(OsbyteTest, TimedKeyReadCountsTicks) {
  grab_ints(z);
  const uint64_t before = pc.machine().ticks_delivered();
  // The limit is X + 256 * Y hundredths of a second: 100 is one second or 18.2 timer ticks, so the
  // wait ends on the 19th.
  const Result r = call(129, 100, 0);
  EXPECT_EQ(pc.machine().ticks_delivered() - before, 19u);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0xFF);
  EXPECT_EQ(r.carry, 0x80);

  queue_keys("q");
  const Result key = call(129, 100, 0);
  EXPECT_EQ(key.x, 'q');
  EXPECT_EQ(key.carry, 0);

  // A negative limit waits one tick.
  const uint64_t again = pc.machine().ticks_delivered();
  // X 0 with Y 0x80 is 0x8000, negative as a signed 16-bit limit.
  EXPECT_EQ(call(129, 0, 0x80).y, 0xFF);
  EXPECT_EQ(pc.machine().ticks_delivered() - again, 1u);

  z.oscalls.esc_flag = 1;
  // An escape already pending ends the read with Y 27, where a timeout gives 0xFF.
  EXPECT_EQ(call(129, 100, 0).y, 27);
  rlse_ints(z);
}

TEST_F(OsbyteTest, TimedKeyReadTakesTheExecFileFirst) {
  grab_ints(z);
  host_write("CMDS", "e");
  uint16_t h = 0;
  ASSERT_EQ(adfs_open(z, "C:\\CMDS", kModeRead, h), 0);
  z.oscalls.exec_handle = h;
  queue_keys("k");
  EXPECT_EQ(call(129, 10, 0).x, 'e');
  // Meeting the end of the file does not end the call: it clears exec_handle and takes the queued
  // k.
  EXPECT_EQ(call(129, 10, 0).x, 'k');  // the file ended: the keyboard
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  rlse_ints(z);
}

}  // namespace
}  // namespace resident
