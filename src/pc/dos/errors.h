// DOS error codes, and the rule that each call answers only with codes of its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace pc::dos_error {

constexpr uint16_t kNone = 0;
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidAccess = 12;
constexpr uint16_t kInvalidData = 13;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kCurrentDirectory = 16;
constexpr uint16_t kNotSameDevice = 17;
constexpr uint16_t kNoMoreFiles = 18;

// DOS maps any failure a call does not list to the last code it lists.
constexpr uint16_t only(uint16_t code, std::initializer_list<uint16_t> allowed) {
  if (code == kNone) return code;
  uint16_t last = code;
  for (uint16_t a : allowed) {
    if (a == code) return code;
    last = a;
  }
  return last;
}

}  // namespace pc::dos_error

namespace pc {

// A value or the DOS error code that stands in for it.
template <class T>
struct Result {
  uint16_t error = 0;
  T value{};

  Result() = default;
  Result(T v) : value(std::move(v)) {}  // a value converts, as a success
  static Result fail(uint16_t code) {
    Result r;
    r.error = code;
    return r;
  }
  bool ok() const { return error == 0; }
};

}  // namespace pc
