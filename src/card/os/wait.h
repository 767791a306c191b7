// The awaitable for a register wait: ready at once when the register already allows the
// access, otherwise the job suspends and the scheduler resumes it once it does.
#pragma once

#include "card/os/os.h"

namespace card::os {

struct Os::RegisterWait {
  Os& os;
  Wait w;

  bool await_ready() const { return os.ready(w); }
  void await_suspend(std::coroutine_handle<> h) {
    os.wait_ = w;
    os.leaf_ = h;
  }
  uint8_t await_resume() {
    ++os.moved_;
    switch (w.kind) {
      case Wait::Get:
        return os.regs_.copro_read(w.reg);
      case Wait::Put:
        os.regs_.copro_write(w.reg, w.value);
        return 0;
      default:
        return 0;
    }
  }
};

}  // namespace card::os
