// Owns one Win32 kernel handle and closes it when it goes. Written without
// the system's headers: a handle is a pointer, and an invalid one is -1.
#pragma once

#include <cstdint>
#include <utility>

namespace miren::platform {

void CloseKernelHandle(void* handle);

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(void* handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  void* get() const { return handle_; }
  // Both null and INVALID_HANDLE_VALUE mean "none": the system's functions
  // use one or the other.
  bool valid() const { return handle_ != nullptr && handle_ != Invalid(); }
  void* release() { return std::exchange(handle_, nullptr); }
  void reset(void* handle = nullptr) {
    if (valid()) CloseKernelHandle(handle_);
    handle_ = handle;
  }

 private:
  static void* Invalid() { return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)); }
  void* handle_ = nullptr;
};

}  // namespace miren::platform
