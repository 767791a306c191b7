/*
 * Checks how typed keys reach the coprocessor, either as queued characters or as messages on
 * register 1. io_check takes a waiting key and then raises escape, sends an event or queues the
 * character, as the escape settings and event masks say; wait_input and the RDCHNO request read
 * the input afterwards.
 */
#include "resident/display/devices.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/oscalls_fixture.h"
#include "resident/oscalls/r2_parser.h"
#include "resident/tube/errors.h"

namespace resident {
namespace {

using InputTest = testing::OsCallsFixture;

constexpr uint8_t kScanEsc = 0x01, kScanReturn = 0x1C;

TEST_F(InputTest, EscapeRaisesTheEscapeCondition) {
  z.vdu.blob_on = 1;
  key(kScanEsc, 27);
  io_check(z);
  EXPECT_EQ(z.oscalls.esc_flag, 1);
  EXPECT_EQ(z.vdu.blob_on, 0);
  // A lone byte with bit 7 set carries the escape state, with bit 6 on for set; an event starts
  // with a zero byte instead.
  EXPECT_EQ(peer.written(1), std::vector<uint8_t>{0xC0});
  EXPECT_EQ(z.devices.kb_que.q_count, 0);
}

TEST_F(InputTest, EscapeAsAnOrdinaryKeyOrAsAnEvent) {
  z.oscalls.esc_mode = 1;
  key(kScanEsc, 27);
  io_check(z);
  EXPECT_EQ(drain_keys(), "\x1b");

  z.devices.event_mask[kEventEscape] = 0xFF;
  key(kScanEsc, 27);
  io_check(z);
  EXPECT_EQ(drain_keys(), "");
  // The log runs from the start of the test, so this also shows that the first Esc, queued as a
  // key, sent nothing.
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0, 0, 0, 6}));
  EXPECT_EQ(z.oscalls.esc_flag, 0);

  // With the escape character disabled it is just a key.
  z.devices.event_mask[kEventEscape] = 0;
  z.oscalls.esc_mode = 0;
  z.oscalls.esc_brk = 1;
  key(kScanEsc, 27);
  io_check(z);
  EXPECT_EQ(drain_keys(), "\x1b");
  EXPECT_EQ(z.oscalls.esc_flag, 0);
}

TEST_F(InputTest, KeysAreQueuedWithTheirEvents) {
  z.devices.event_mask[kEventKeyEntered] = 0xFF;
  z.vdu.blob_on = 1;
  key(0x1E, 'a');
  io_check(z);
  key(kScanReturn, 0x0D);
  io_check(z);
  EXPECT_EQ(drain_keys(), "a\r");
  EXPECT_EQ(z.vdu.blob_on, 0);
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0, 'a', 0, 2, 0, 0x0D, 0, 2}));

  // A full queue loses the key and says so, when the event is enabled.
  peer.clear_log();
  z.devices.event_mask[kEventBufferFull] = 0xFF;
  for (int i = 0; i < 128; ++i) fill_queue(z, z.devices.kb_que, 'x');
  save_kbchar(z, 'y');
  // The key-entered event is still enabled, yet a lost key sends only the buffer-full one.
  EXPECT_EQ(peer.written(1), (std::vector<uint8_t>{0, 'y', 0, 1}));
  EXPECT_EQ(z.devices.kb_que.q_count, 128);
}

TEST_F(InputTest, AnEventThatTimesOutIsAbandoned) {
  z.devices.event_mask[kEventKeyEntered] = 0xFF;
  peer.stall(1);
  save_kbchar(z, 'a');
  EXPECT_TRUE(peer.written(1).empty());
  EXPECT_TRUE(pc.machine().interrupts_enabled());
  EXPECT_EQ(drain_keys(), "a");
}

TEST_F(InputTest, CtrlEscLeavesTheReadPending) {
  key(kScanEsc, 27, pc::bda::kCtrl);
  EXPECT_EQ(r2_parser(z, RDCHNO), kErrPending);
  EXPECT_EQ(z.core.exittodos, 1);
  EXPECT_TRUE(peer.written(2).empty());
  // While leaving, typed keys are dropped.
  key(0x1E, 'a');
  io_check(z);
  EXPECT_EQ(z.devices.kb_que.q_count, 0);
}

TEST_F(InputTest, SerialInputWhenSelected) {
  z.oscalls.ip_kbrd = 0;
  z.oscalls.ip_rs232 = 1;
  queue_keys("k");
  fill_queue(z, z.devices.rx_que, 's');
  EXPECT_EQ(wait_input(z), 's');
  // The k queued earlier was kept while the keyboard was deselected.
  z.oscalls.ip_kbrd = 1;
  fill_queue(z, z.devices.rx_que, 't');
  EXPECT_EQ(wait_input(z), 'k');  // the keyboard first
  EXPECT_EQ(wait_input(z), 't');
}

TEST_F(InputTest, AKeyThatGivesNothingIsNeverTheEscapeCharacter) {
  // Alt+F1 also translates to 0, so comparing it with this escape character before dropping it
  // would raise escape.
  z.oscalls.esc_key_value = 0;
  key(0x68, 0, pc::bda::kAlt);  // Alt+F1 gives nothing
  io_check(z);
  EXPECT_EQ(z.oscalls.esc_flag, 0);
  EXPECT_EQ(z.devices.kb_que.q_count, 0);
}

}  // namespace
}  // namespace resident
