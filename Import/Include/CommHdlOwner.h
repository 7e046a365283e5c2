// CommHdlOwner: the owner of a memory handle (ommMemory.h) for the length of
// a scope.

#ifndef COMM_HDL_OWNER_H
#define COMM_HDL_OWNER_H

#include "ommMemory.h"

// Owns a handle (null for none) and disposes of it at the end of its scope,
// unless it was released to another owner.
class CommHdlOwner {
 public:
  CommHdlOwner() = default;
  explicit CommHdlOwner(unsigned char** handle) : handle_(handle) {}
  ~CommHdlOwner() { ommDisposeHdl(handle_); }
  CommHdlOwner(const CommHdlOwner&) = delete;
  CommHdlOwner& operator=(const CommHdlOwner&) = delete;

  unsigned char** get() const { return handle_; }
  // Where a function that makes a handle puts it. REQUIRES: none owned yet.
  unsigned char*** out() { return &handle_; }
  unsigned char** release() {
    unsigned char** handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  unsigned char** handle_ = nullptr;
};

#endif  // COMM_HDL_OWNER_H
