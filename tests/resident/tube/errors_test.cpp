/*
 * Checks how an internal error code becomes an error raised in the coprocessor. find_error turns
 * the code into a number and a text; send_error then writes 80h to register 4 and, on register 2,
 * a 0, the number's low byte and the text with its NUL. report_error starts from the code alone,
 * so its test covers both steps. When a register stalls, send_error returns -1 and the same
 * details appear on the PC's console instead.
 */
#include "resident/tube/errors.h"

#include <string>

#include "resident/support/peer_fixture.h"

namespace resident {
namespace {

struct ErrorCase {
  int code;
  int number;
  std::string text;
};

using FindErrorTest = testing::ResidentFixture;

TEST_F(FindErrorTest, ComposesNumberAndTextByGroup) {
  // Groups do not follow plain numeric ranges: -101 and -359 share number 204 and one text, while
  // -301, which lies between them, is a coding error with number 0. Codes with no entry carry
  // their own value in the text.
  const ErrorCase cases[] = {
      ErrorCase{-101, 204, "Vantrel: ERROR - Bad name"},
      ErrorCase{-359, 204, "Vantrel: ERROR - Bad name"},  // the last of a full group
      ErrorCase{-375, 150, "Vantrel: ERROR - Can't delete CSD"},
      ErrorCase{-156, 223, "Vantrel: ERROR - BGET from EOF"},
      ErrorCase{-476, 239, "Vantrel: ERROR - Unknown tube reg 2 request"},
      // Numbers above 255 are kept whole here; only their low byte travels.
      ErrorCase{-526, 294, "Vantrel: ERROR - Timeout on a tube register"},
      ErrorCase{-530, 293, "Vantrel: ERROR - Tube protocol"},
      ErrorCase{-1, 292, "Vantrel: ERROR - Unrecognised error"},
      ErrorCase{-528, 0, "Vantrel: FATAL ERROR - use 'ARM -i' to re-initialise"},
      ErrorCase{-301, 0, "Vantrel: CODING ERROR - -301"},
      ErrorCase{-218, 0, "Vantrel: CODING ERROR - -218"},
      ErrorCase{-478, 0, "Version 0.4k 14th August 1987"},
      ErrorCase{-999, 0, "Vantrel: CODING ERROR - -999 unrecognised"},
      ErrorCase{0, 0, "Vantrel: CODING ERROR - 0 unrecognised"},
      ErrorCase{-32768, 0, "Vantrel: CODING ERROR - -32768 unrecognised"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.code);
    // Starts at -1 because 0 is an expected result, so a number left unset fails the check.
    int number = -1;
    char text[kErrorTextSize];
    find_error(z, c.code, &number, text);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(std::string(text), c.text);
  }
}

struct SendErrorTest : testing::PeerFixture {
  void SetUp() override { z.core.using_stdio = 1; }
};

TEST_F(SendErrorTest, RaisesTheErrorOnRegistersFourAndTwo) {
  EXPECT_EQ(report_error(z, -526), 0);
  // 80h starts the error; the room on register 2 is filled with 0 first, then the low byte of
  // 294 and the text with its NUL.
  std::vector<card::scripted::Write> expected{{4, 0x80}, {2, 0x00}, {2, 0x26}};
  for (char c : std::string("Vantrel: ERROR - Timeout on a tube register")) {
    expected.push_back({2, static_cast<uint8_t>(c)});
  }
  expected.push_back({2, 0x00});
  EXPECT_EQ(peer.log(), expected);
  EXPECT_EQ(console->err, "");
}

TEST_F(SendErrorTest, AByteTheCoprocessorHadSentIsDropped) {
  peer.send(2, {0x55});
  EXPECT_EQ(send_error(z, 0, 0xFE, "x"), 0);
  EXPECT_EQ(peer.written(2), (std::vector<uint8_t>{0x00, 0xFE, 'x', 0x00}));
  EXPECT_EQ(peer.pending(2), 0u);
}

TEST_F(SendErrorTest, ATimeOutIsShownOnThePc) {
  // Register 4 is written first, so with it stalled not even 80h leaves and register 2 stays
  // empty.
  peer.stall(4);
  EXPECT_EQ(send_error(z, -101, 204, "Vantrel: ERROR - Bad name"), -1);
  EXPECT_TRUE(peer.written(2).empty());
  EXPECT_EQ(console->err,
            "Vantrel: Timeout during error report over Tube\n"
            "Vantrel: BBC error = 204 - Vantrel: ERROR - Bad name\n"
            "Vantrel: System error number -101\n"
            "Vantrel: Use 'ARM -I' to re-initialise the system\n");
}

TEST_F(SendErrorTest, WithoutAnInternalCodeTheSystemErrorLineIsLeftOut) {
  // This stall comes one step later: 80h has already gone out on register 4 when register 2
  // refuses its first byte.
  peer.stall(2);
  EXPECT_EQ(send_error(z, 0, 17, "Client error"), -1);
  EXPECT_EQ(peer.written(4), std::vector<uint8_t>{0x80});
  EXPECT_EQ(console->err,
            "Vantrel: Timeout during error report over Tube\n"
            "Vantrel: BBC error = 17 - Client error\n"
            "Vantrel: Use 'ARM -I' to re-initialise the system\n");
}

}  // namespace
}  // namespace resident
