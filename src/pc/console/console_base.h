// What the terminal and plain consoles share: the BIOS they are attached to, drawing DOS
// output on the PC screen, and the screen dump.
#pragma once

#include <memory>
#include <string_view>

#include "pc/bios/bios.h"
#include "pc/console.h"
#include "pc/console/screen.h"
#include "pc/console/screen_dump.h"

namespace pc {

class ConsoleBase : public Console {
 public:
  void attach(Bios& bios) override { bios_ = &bios; }
  void mode_setting() override;
  void set_screen_dump(std::unique_ptr<ScreenDump> dump) { dump_ = std::move(dump); }

 protected:
  bool attached() const { return bios_ != nullptr; }
  Bios& bios() { return *bios_; }
  TextScreen screen() const;
  // Draws DOS output through the BIOS teletype, as the CON driver does, with tabs expanded.
  void draw(std::string_view bytes);
  // True while draw() runs: the BIOS's reports of that text are the console's own.
  bool drawing() const { return drawing_; }
  // The last snapshot, at power off.
  void dump_screen();

 private:
  Bios* bios_ = nullptr;
  std::unique_ptr<ScreenDump> dump_;
  bool drawing_ = false;
  uint8_t last_drawn_ = 0;
};

}  // namespace pc
