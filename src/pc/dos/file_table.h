// DOS's open files: the system file table, and each process's job file table in its PSP
// (PSP:34h points at it, PSP:32h gives its size), whose bytes index the system table.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "pc/dos/device.h"
#include "pc/dos/drive.h"
#include "pc/memory.h"

namespace pc {

struct OpenFile {
  std::unique_ptr<DiscFile> disc;  // a disc file, or
  Device* device = nullptr;        // a device
  uint8_t access = 2;              // 0 read, 1 write, 2 both
  uint32_t pos = 0;
  bool written = false;
  // A write failed or came back short: a file made afresh is dropped at close.
  bool failed = false;
  // Marked not written (4401h): DOS records nothing of it at close.
  bool unrecorded = false;
  uint8_t drive = 0;           // of a disc file, 0 = A
  std::optional<Stamp> stamp;  // set by 5701h, applied at close
  bool read_only_at_close = false;
  int refs = 0;

  bool can_read() const { return access != 1; }
  bool can_write() const { return access != 0; }
};

class FileTable {
 public:
  static constexpr size_t kSystemFiles = 40;
  static constexpr uint8_t kClosed = 0xFF;
  static constexpr int kCon = 0, kAux = 1, kPrn = 2;

  // `now` stamps files written without 5701h when they close.
  FileTable(Memory& mem, Device& con, Device& aux, Device& prn, std::function<Stamp()> now);

  // The job file table a PSP's handles index.
  void give_standard_handles(uint16_t psp);
  // The date and time DOS writes into a directory entry now.
  Stamp now() const { return now_(); }
  void close_all(uint16_t psp);

  // Whether add() would find room in both tables.
  bool has_room(uint16_t psp) const;
  // A new handle in the PSP's table; 4 when either table is full.
  Result<uint16_t> add(uint16_t psp, OpenFile f);
  // The open file behind a handle, or null (error 6).
  OpenFile* get(uint16_t psp, uint16_t handle);
  // 6 for a handle not open; the disc's own code when a file made afresh could not be put
  // in place (the handle is closed all the same).
  uint16_t close(uint16_t psp, uint16_t handle);

 private:
  friend class Snapshot;
  struct Jft {
    uint16_t seg, off, count;
  };
  Jft jft(uint16_t psp) const;
  // The first closed handle and the first free system entry, when there are both.
  std::optional<std::pair<uint16_t, size_t>> free_slot(uint16_t psp) const;
  uint16_t release(uint8_t index);

  Memory& mem_;
  std::function<Stamp()> now_;
  std::array<OpenFile, kSystemFiles> files_;
};

}  // namespace pc
