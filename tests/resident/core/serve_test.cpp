/*
 * Requests arrive as bytes in the peer's register 2 and are answered through ARMSERVE, one at a
 * time, or through the connecting functions, which keep serving until their work is done. The tube
 * state carries an unfinished request from one call to the next, and ints_grabbed marks a
 * connection in progress; left at 1, it means an earlier one never ended properly. Write hooks
 * play the coprocessor, sending its next request once an answer is complete.
 */
#include "resident/core/armint.h"
#include "resident/core/armint_fixture.h"
#include "resident/core/connect.h"
#include "resident/oscalls/r2_parser.h"

namespace resident {
namespace {

using V = std::vector<uint8_t>;
using ServeTest = testing::ArmintFixture;

TEST_F(ServeTest, ServeAnswersWhatIsPendingOneRequestAtATime) {
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmNothingPending);

  // A read-character request with no key: left outstanding, without waiting.
  peer.send(2, {RDCHNO});
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmWaitsForKey);
  EXPECT_EQ(z.core.tubestate, kTubeReadPending);
  EXPECT_TRUE(peer.written(2).empty());
  // Register 2 is empty by now, so it is the tube state alone that keeps the request alive.
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmWaitsForKey);

  pc::Regs key;
  key.ax = client::ARMRDCH;
  key.bx = 'q';
  EXPECT_EQ(call(key).ax, kArmOk);
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmOk);  // the same request, taken up again
  // A read is answered by two bytes, a zero and then the character.
  EXPECT_EQ(peer.written(2), (V{0x00, 'q'}));
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
  EXPECT_EQ(z.core.ints_grabbed, 0);
}

TEST_F(ServeTest, AFailedRequestIsRaisedOnTheCoprocessor) {
  peer.send(2, {0x7E});  // no such request
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmRequestFailed);
  EXPECT_EQ(peer.written(4), V{0x80});  // the error sequence started
  // Once the error has been raised the link is idle again, ready for the next request.
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
}

TEST_F(ServeTest, AProtocolLeftPartWayIsReportedAndAFailedReportEndsTheLink) {
  z.core.using_stdio = 1;
  // A serving state on entry means that an earlier call stopped in mid-protocol. It is raised as
  // an error on the coprocessor, and the state goes back to idle.
  z.core.tubestate = kTubeServing;
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmRequestFailed);
  EXPECT_EQ(console->err, "Vantrel: Tube protocols left part way through.\n");
  EXPECT_EQ(peer.written(4), V{0x80});
  EXPECT_EQ(z.core.tubestate, kTubeIdle);

  // With register 4 stalled the error cannot be raised, so the failed state has to stay.
  peer.stall(4);
  z.core.tubestate = kTubeFailed;
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmRequestFailed);
  EXPECT_EQ(z.core.tubestate, kTubeFailed);
}

TEST_F(ServeTest, ServingAfterAnIllegalDisconnectIsRefused) {
  z.core.ints_grabbed = 1;
  peer.send(2, {RDCHNO});
  EXPECT_EQ(call(client::ARMSERVE).ax, kArmRequestFailed);
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
  // The refusal comes before register 2 is read, so the request is not lost.
  EXPECT_EQ(call(client::ARMPOLL).ax, kArmRequestPending);  // still there, unread
}

TEST_F(ServeTest, ConnectRefusalsPrintTheirLinesAndCodes) {
  struct Case {
    uint16_t fn;
    uint16_t ax;
  };
  // Standard I/O refuses these three functions, each with a code of its own.
  z.core.using_stdio = 1;
  for (const Case& c :
       {Case{client::ARMWORLD, kArmRefusedWorld}, Case{client::ARMTYPE, kArmRefusedType},
        Case{client::ARMRUN, kArmRefusedRun}}) {
    console->err.clear();
    EXPECT_EQ(call_text(c.fn, "x").ax, c.ax);
    EXPECT_EQ(console->err,
              "Vantrel: Inappropriate to connect when using standard I/O.\n"
              "Vantrel: Use 'ARM -E STDIOOFF!M' to cancel standard I/O.\n");
  }
  // A refused connect must not leave the mark set, or the next one would be taken for a connect
  // after an illegal disconnect.
  EXPECT_EQ(z.core.ints_grabbed, 0);

  // Function 4 is not refused for standard I/O, but after an abandoned call it is.
  z.core.ints_grabbed = 1;
  console->err.clear();
  EXPECT_EQ(call_text(client::ARMKEYS, "x").ax, kArmRefusedKeys);
  EXPECT_EQ(console->err,
            "Vantrel: FATAL ERROR:  Attempt to connect after an illegal disconnect.\n"
            "Vantrel: Use 'ARM -I -E' to reinitialise the interface software.\n");
  // This refusal leaves the mark alone, so connects stay refused until the software is
  // reinitialised.
  EXPECT_EQ(z.core.ints_grabbed, 1);

  // The two earlier grounds for refusal are removed, leaving the failed tube state as the only
  // one.
  z.core.ints_grabbed = 0;
  z.core.using_stdio = 0;
  z.core.tubestate = kTubeFailed;
  console->err.clear();
  EXPECT_EQ(call(client::ARMWORLD).ax, kArmRefusedWorld);
  EXPECT_EQ(console->err,
            "Vantrel: FATAL ERROR:  Tube protocol failure.\n"
            "Vantrel: Use 'ARM -R' to reinitialise the Vantrel.\n");
  EXPECT_EQ(z.core.ints_grabbed, 0);
}

TEST_F(ServeTest, KeysAreTypedInAndTheCallEndsOnceTheyHaveBeenRead) {
  // The coprocessor reads three characters, printing one line on the way.
  peer.send(1, "hi\r\n");
  peer.send(2, {RDCHNO});
  peer.on_write(2, [&](uint8_t) {
    // An even count means a complete answer. After 0, 'a' the carriage return is still queued, so
    // another read goes out; after 0, 0Dh the queue is empty and the requests stop, which lets the
    // call end.
    if (peer.written(2).size() % 2 == 0 && z.devices.kb_que.q_data) peer.send(2, {RDCHNO});
  });
  EXPECT_EQ(call_text(client::ARMKEYS, "a!M").ax, kArmOk);
  EXPECT_EQ(peer.written(2), (V{0, 'a', 0, 0x0D}));
  EXPECT_EQ(z.core.ints_grabbed, 0);
  EXPECT_EQ(z.oscalls.control_escape_enable, 0);
}

// The coprocessor reads the typed line, then ends it with an exit request; an exit that came
// before the line had been read ended an earlier one and is passed over.
TEST_F(ServeTest, ARunEndsAtTheFirstExitAfterItsLineWasReadWithTheStatusInBx) {
  struct Case {
    const char* what;
    V before;
    V exit;
    uint16_t status;
  };
  // In the last case EXITNO waits ahead of the first read. A status of 1 shows that it was passed
  // over and that the later exit ended the run.
  const Case cases[] = {
      {"a plain exit", {}, {EXITNO}, 0},
      {"an exit with a status", {}, {EXITRCNO, 5}, 5},
      {"an earlier line's exit first", {EXITNO}, {EXITRCNO, 1}, 1},
  };
  // The hook is installed once for all cases and finds the current one through this pointer.
  const Case* now = nullptr;
  bool exited = false;
  peer.on_write(2, [&](uint8_t) {
    // An odd count is half an answer, and a request sent now would come in the middle of it.
    if (peer.written(2).size() % 2 != 0) return;
    if (z.devices.kb_que.q_data) {
      peer.send(2, {RDCHNO});
    } else if (!exited) {
      // Set before sending, so that each case gets a single exit even if register 2 is written
      // again.
      exited = true;
      peer.send(2, now->exit);
    }
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    now = &c;
    exited = false;
    // The hook counts bytes from the log, so each case has to start from an empty one.
    peer.clear_log();
    peer.send(2, c.before);
    peer.send(2, {RDCHNO});
    const pc::Regs r = call_text(client::ARMRUN, "go\n");
    EXPECT_EQ(r.ax, kArmOk);
    EXPECT_EQ(r.bx, c.status);
    EXPECT_EQ(peer.written(2), (V{0, 'g', 0, 'o', 0, '\n'}));
    EXPECT_EQ(z.core.exitonexit, 0);
    // The exit was taken whole, status byte included, so nothing is left for the next case to
    // misread.
    EXPECT_EQ(peer.pending(2), 0u);
  }
}

}  // namespace
}  // namespace resident
