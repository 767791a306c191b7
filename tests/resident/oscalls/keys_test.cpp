/*
 * Checks the translation of PC keys into coprocessor character codes at two levels. kb_ip takes a
 * BIOS scan code and character and tells plain characters from special keys; convert_key turns a
 * key number and shift state into a code. Tab's codes can be rewritten, and the cursor and copy
 * keys also depend on curs_edit and the copy cursor on the screen.
 */
#include <string>

#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/oscalls_fixture.h"

namespace resident {
namespace {

using KeysTest = testing::OsCallsFixture;

constexpr int kShift = pc::bda::kLeftShift;
constexpr int kCtrl = pc::bda::kCtrl;
constexpr int kAlt = pc::bda::kAlt;

struct KeyCase {
  int key, shift_state, code;
};

TEST_F(KeysTest, KeyNumbersTranslateByShiftGroup) {
  // Function key codes are a group base plus the key number: 0x80 plain, 0x90 Shift, 0xA0 Ctrl and
  // 0xB0 for both, so Shift+Ctrl+F9 gives 0xB9.
  const KeyCase cases[] = {
      {1, 0, 0x81},
      {1, kShift, 0x91},
      {1, pc::bda::kRightShift, 0x91},
      {1, kCtrl, 0xA1},
      {1, kShift | kCtrl, 0xB1},
      {0, 0, 0x80},  // F10
      {9, kShift | kCtrl, 0xB9},
      {kKeyTab, 0, 9},
      {kKeyTab, kShift, 9},
      {kKeyTab, kCtrl, 9},
      {kKeyTab, kShift | kCtrl, 9},
      {kKeyEnd, kShift, 0},
      {kKeyHome, kShift, 0},
      {kKeyPgDn, kShift, 0},
      {kKeyPgUp, kShift, 0},
      {kKeyHome, 0, 0xAC},
      {kKeyEnd, kCtrl, 0xAE},
      {kKeyBackspace, 0, 0x7F},
      {kKeyBackspace, kShift, 0xAB},
      {kKeyBackspace, kCtrl, 0xBB},
      {kKeyDel, 0, 0x7F},
      {kKeyDel, kShift | kCtrl, 0x7F},
      // Alt has no group of its own: the keys give nothing.
      {1, kAlt, 0},
      {0, kAlt | kShift | kCtrl, 0},
      {kKeyHome, kAlt, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key << " shift " << c.shift_state);
    EXPECT_EQ(convert_key(z, c.key, c.shift_state), c.code);
  }
}

TEST_F(KeysTest, CursorKeysFollowTheCursorMode) {
  z.oscalls.curs_edit = 1;
  EXPECT_EQ(convert_key(z, kKeyUp, 0), 0x8B);
  // In mode 1 the shift state is ignored, Alt included; in mode 2 it counts, and Alt gives
  // nothing.
  EXPECT_EQ(convert_key(z, kKeyCopy, kShift | kAlt), 0x87);
  z.oscalls.curs_edit = 2;
  EXPECT_EQ(convert_key(z, kKeyUp, 0), 0x8F);
  EXPECT_EQ(convert_key(z, kKeyLeft, kCtrl), 0x9C);
  EXPECT_EQ(convert_key(z, kKeyUp, kAlt), 0);
}

TEST_F(KeysTest, CursorEditingMovesTheCopyCursorAndCopiesFromIt) {
  z.vdu.srow = 3;
  z.vdu.scol = 10;
  EXPECT_EQ(convert_key(z, kKeyCopy, 0), 0);  // no copy cursor yet: a beep
  EXPECT_EQ(console->bells, 1);
  EXPECT_EQ(z.vdu.blob_on, 0);

  // The first arrow key starts the copy cursor at the text cursor, row 3 column 10, and then moves
  // it, so Left gives column 9.
  EXPECT_EQ(convert_key(z, kKeyLeft, 0), 0);
  EXPECT_EQ(z.vdu.blob_on, 1);
  EXPECT_EQ(z.vdu.copy_col, 9);
  EXPECT_EQ(z.vdu.copy_row, 3);
  // Each cell is a character byte and an attribute byte, 80 cells a row. 0x9C is the PC's pound
  // sign, which the coprocessor knows as 0x60.
  pc.machine().mem().write8(0xB800, (3 * 80 + 9) * 2, 0x9C);
  EXPECT_EQ(convert_key(z, kKeyCopy, 0), 0x60);
  EXPECT_EQ(z.vdu.copy_col, 10);
  EXPECT_EQ(console->bells, 1);
}

TEST_F(KeysTest, TabFollowsTheTabCharacter) {
  set_tab_key(z, 'A');
  EXPECT_EQ(convert_key(z, kKeyTab, 0), 0x41);
  // Shift flips bit 5 of a letter, 0x41 to 0x61, but bit 4 of 0x21, giving 0x31; Ctrl keeps a
  // letter's low five bits and leaves 0x21 alone.
  EXPECT_EQ(convert_key(z, kKeyTab, kShift), 0x61);
  EXPECT_EQ(convert_key(z, kKeyTab, kCtrl), 0x01);
  EXPECT_EQ(convert_key(z, kKeyTab, kShift | kCtrl), 0x01);
  set_tab_key(z, 0x21);
  EXPECT_EQ(convert_key(z, kKeyTab, kShift), 0x31);
  EXPECT_EQ(convert_key(z, kKeyTab, kCtrl), 0x21);
  set_tab_key(z, 0x60);
  EXPECT_EQ(convert_key(z, kKeyTab, 0), 0x60);
  EXPECT_EQ(convert_key(z, kKeyTab, kShift), 0xFF);
  EXPECT_EQ(convert_key(z, kKeyTab, kShift | kCtrl), 0x1F);
}

struct BiosKeyCase {
  uint8_t scan, ch, held;
  int code;
};

TEST_F(KeysTest, BiosKeysBecomeCoprocessorCodes) {
  // Scan codes 0x47 and 0x56 each stand for two keys here; a zero character marks the special one,
  // as 0x56 is Shift+F3 without a character and a backslash with one.
  const BiosKeyCase cases[] = {
      {0x3B, 0x00, 0, 0x81},                                   // F1
      {0x54, 0x00, kShift, 0x91},                              // Shift+F1
      {0x5E, 0x00, kCtrl, 0xA1},                               // Ctrl+F1
      {0x44, 0x00, 0, 0x80},                                   // F10
      {0x68, 0x00, kAlt, 0x00},                                // Alt+F1
      {0x47, '7', 0, '7'},                                     // keypad 7, Num Lock on
      {0x47, 0x00, 0, 0xAC},                                   // Home
      {0x53, '.', 0, '.'},                                     // keypad point
      {0x56, '\\', 0, '\\'},                                   // the 102-key keyboard's extra key
      {0x56, 0x00, kShift, 0x93},                              // Shift+F3
      {0x0E, 0x08, kCtrl, 0xBB},                               // Ctrl+Backspace
      {0x1E, 'a', 0, 'a'},        {0x2B, 0x9C, kShift, 0x60},  // the pound sign
      {0x01, 0x1B, 0, 0x1B},                                   // Esc
  };
  for (const BiosKeyCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scan " << int{c.scan});
    key(c.scan, c.ch, c.held);
    EXPECT_EQ(kb_ip(z), c.code);
  }
  EXPECT_EQ(z.core.exittodos, 0);
}

TEST_F(KeysTest, CtrlEscAsksForDosWhileEnabled) {
  key(0x01, 0x1B, kCtrl);
  EXPECT_EQ(kb_ip(z), 0);
  EXPECT_EQ(z.core.exittodos, 1);

  // Cleared by hand so that the last check can only see what the second press does.
  z.core.exittodos = 0;
  set_control_escape_enable(z, 0);
  key(0x01, 0x1B, kCtrl);
  EXPECT_EQ(kb_ip(z), 0x1B);
  EXPECT_EQ(z.core.exittodos, 0);
}

}  // namespace
}  // namespace resident
