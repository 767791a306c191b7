// The connecting client functions and the serve loop: the coprocessor's output shown, its
// register-2 requests served one at a time, with the PC's timer and break vectors hooked and
// its open files reopened only for the length of the call.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;
class Frame;

// Serve modes: 0 may wait for a key, 1 may not.
enum : int { kServeMayWait = 0, kServeNoWait = 1 };

// Client functions 1, 2, 4, 7 and 8.
void armint_world(Zembrin& z, Frame& f);
void armint_type(Zembrin& z, Frame& f);
void armint_keys(Zembrin& z, Frame& f);
void armint_run(Zembrin& z, Frame& f);
void armint_serve(Zembrin& z, Frame& f);
// Client function 10: a command line run on a freshly reset coprocessor.
void armint_exec(Zembrin& z, Frame& f);

void connect_loop(Zembrin& z, int function, uint16_t seg, uint16_t off);
void connected_step(Zembrin& z);
void serve_request(Zembrin& z, int mode, int* result);
// Hook and release the connection's vectors: -1 (and nothing done) when they already were.
int claim_ints(Zembrin& z);
int free_ints(Zembrin& z);
void connect_refusal(int function, int* result);

}  // namespace resident
