// The DOS file calls as services: names in, handles and DOS error codes out. The INT 21h
// functions are a thin layer over these; tests call them directly too. Handles belong to
// the process `psp()` names.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "pc/dos/device.h"
#include "pc/dos/drives.h"
#include "pc/dos/file_table.h"

namespace pc {

struct Devices {
  Device& con;
  Device& aux;
  Device& prn;
  Device& nul;
};

class FileSystem {
 public:
  FileSystem(Drives& drives, FileTable& files, Devices devices, std::function<uint16_t()> psp)
      : drives_(drives), files_(files), devices_(devices), psp_(std::move(psp)) {}

  Result<uint16_t> create(std::string_view name, uint16_t attributes);
  Result<uint16_t> open(std::string_view name, uint8_t mode);
  uint16_t close(uint16_t handle);
  Result<uint32_t> read(uint16_t handle, std::span<uint8_t> out);
  Result<uint32_t> write(uint16_t handle, std::span<const uint8_t> in);
  Result<uint32_t> seek(uint16_t handle, uint8_t origin, uint32_t offset);
  Result<Stamp> stamp(uint16_t handle);
  uint16_t set_stamp(uint16_t handle, Stamp s);
  // 4400h and 4401h: a disc file's drive, and bit 6 while it has not been written; a
  // device's bit 7. Setting bit 6 on a disc file makes DOS record nothing of it at close:
  // no new date, and a file made afresh does not replace the old one.
  Result<uint16_t> device_info(uint16_t handle);
  uint16_t set_device_info(uint16_t handle, uint16_t info);
  // 4406h and 4407h: FFh ready, 00h not.
  Result<uint8_t> input_status(uint16_t handle);
  Result<uint8_t> output_status(uint16_t handle);

  uint16_t remove(std::string_view name);
  Result<uint8_t> attributes(std::string_view name);
  uint16_t set_attributes(std::string_view name, uint16_t attributes);
  uint16_t rename(std::string_view from, std::string_view to);
  uint16_t make_dir(std::string_view name);
  uint16_t remove_dir(std::string_view name);
  uint16_t change_dir(std::string_view name);
  // 47h: drive 0 is the current one, 1 is A:.
  Result<std::string> current_dir(uint8_t drive);
  // "C:\ARM\DEMO", or nothing when the path is malformed.
  std::optional<std::string> full_name(std::string_view name);

 private:
  struct Target {
    uint16_t error = 0;
    Drive* drive = nullptr;
    ParsedPath parsed;
  };
  // The path a call names; a malformed or wildcard name gives the call's own code.
  Target target(std::string_view name, uint16_t bad_name) const;
  Device* device_named(const DosPath& path) const;
  Result<uint16_t> open_device(Device* d, uint8_t access);

  Drives& drives_;
  FileTable& files_;
  Devices devices_;
  std::function<uint16_t()> psp_;
};

}  // namespace pc
