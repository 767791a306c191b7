#include "resident/display/screens.h"

#include <algorithm>
#include <cstddef>

#include "resident/display/bios_primitives.h"
#include "resident/display/messages.h"
#include "resident/display/vdu.h"
#include "resident/heap.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint16_t kImageBytes = kCgaBytes + kMaBytes;
constexpr int kMonoMode = 7;
constexpr int kColourTextMode = 2;

// In pieces through a buffer on the stack: a screen swap moves four images, and a fresh
// buffer for each would be new memory to touch every time.
void far_move(Zembrin& z, pc::FarPtr to, pc::FarPtr from, uint16_t n) {
  uint8_t bytes[1024];
  for (uint16_t done = 0; done < n;) {
    const auto k = static_cast<uint16_t>(std::min<size_t>(sizeof bytes, n - done));
    z.pc.mem().copy_out(from.seg, static_cast<uint16_t>(from.off + done), bytes, k);
    z.pc.mem().copy_in(to.seg, static_cast<uint16_t>(to.off + done), bytes, k);
    done = static_cast<uint16_t>(done + k);
  }
}

// Both video memories to or from images at near offsets of the data segment.
void save_video(Zembrin& z, uint16_t cga, uint16_t ma) {
  far_move(z, {z.pc.ds(), cga}, {kCgaSeg, 0}, kCgaBytes);
  far_move(z, {z.pc.ds(), ma}, {kMaSeg, 0}, kMaBytes);
}

void restore_video(Zembrin& z, uint16_t cga, uint16_t ma) {
  far_move(z, {kCgaSeg, 0}, {z.pc.ds(), cga}, kCgaBytes);
  far_move(z, {kMaSeg, 0}, {z.pc.ds(), ma}, kMaBytes);
}

}  // namespace

int init_display(Zembrin& z) {
  Screens& s = z.screens;
  SavedScreen& m = s.main_store;
  const uint16_t block = m_malloc(z, kImageBytes);
  if (block == 0) {
    output_error_strings(z, "Unable to allocate 0x%x bytes for main screen buffer.\n", kImageBytes);
    return -1;
  }
  m.cga_buf = block;
  m.ma_buf = static_cast<uint16_t>(block + kCgaBytes);
  get_mode_page(z, m.mode, m.page);
  get_cursor(z, m.page, m.cursor);
  s.main_CGA_offset = m.cga_buf;
  s.main_MA_offset = m.ma_buf;
  s.main_CGA_seg = s.main_MA_seg = z.pc.ds();
  save_video(z, m.cga_buf, m.ma_buf);

  uint16_t mode = 0, page = 0;
  set_mode(z, kMonoMode);
  set_page(z, 0);
  get_mode_page(z, mode, page);
  if (mode != kMonoMode && mode != kColourTextMode) {
    set_mode(z, kColourTextMode);
    get_mode_page(z, mode, page);
  }
  s.in_arm_world = 1;
  scr_init(z);
  return swap_out_arm_screen(z) == 0 ? 0 : -1;
}

int swap_in_arm_screen(Zembrin& z) {
  if (z.screens.in_arm_world == 1) {
    output_error_string(z, "swap_in_arm_screen:    Already in arm world\n");
    return -1;
  }
  if (swap_screens(z) != 0) return -1;
  z.screens.in_arm_world = 1;
  return 0;
}

int swap_out_arm_screen(Zembrin& z) {
  if (z.screens.in_arm_world == 0) {
    output_error_string(z, "swap_out_arm_screen:    Already out of arm world\n");
    return -1;
  }
  if (swap_screens(z) != 0) return -1;
  z.screens.in_arm_world = 0;
  return 0;
}

int swap_screens(Zembrin& z) {
  SavedScreen& m = z.screens.main_store;
  // Without a saved world (the display was never set up) there is nothing to exchange with.
  if (m.cga_buf == 0) return -1;
  const uint16_t cga = m_malloc(z, kCgaBytes);
  if (cga == 0) {
    output_error_string(z, "Insufficient memory to create temporary CGA buffer.\n");
    return -1;
  }
  const uint16_t ma = m_malloc(z, kMaBytes);
  if (ma == 0) {
    output_error_string(z, "Insufficient memory to create temporary MA buffer.\n");
    m_free(z, cga);
    return -1;
  }
  uint16_t mode = 0, page = 0, cursor = 0;
  get_mode_page(z, mode, page);
  get_cursor(z, page, cursor);
  save_video(z, cga, ma);
  // The mode is set before the memory goes back, so that its clearing cannot undo it.
  set_mode(z, m.mode);
  set_page(z, m.page);
  set_cursor(z, m.page, m.cursor);
  restore_video(z, m.cga_buf, m.ma_buf);
  far_move(z, {z.pc.ds(), m.cga_buf}, {z.pc.ds(), cga}, kCgaBytes);
  far_move(z, {z.pc.ds(), m.ma_buf}, {z.pc.ds(), ma}, kMaBytes);
  m.mode = mode;
  m.page = page;
  m.cursor = cursor;
  m_free(z, ma);
  m_free(z, cga);
  return 0;
}

}  // namespace resident
