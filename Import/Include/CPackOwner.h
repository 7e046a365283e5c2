// CPackOwner: holds a pack handle (upkPack.h) for a scope and frees it
// unless it was released to another owner.

#ifndef C_PACK_OWNER_H
#define C_PACK_OWNER_H

#include "upkPack.h"

class CPackOwner {
 public:
  CPackOwner() = default;
  explicit CPackOwner(unsigned char** held) : pack(held) {}
  ~CPackOwner() { upkDispose(pack); }
  CPackOwner(const CPackOwner&) = delete;
  CPackOwner& operator=(const CPackOwner&) = delete;
  // Hands the pack to the caller; the owner holds none afterwards.
  unsigned char** release() {
    unsigned char** held = pack;
    pack = nullptr;
    return held;
  }
  // Frees the pack held and holds `held` instead.
  void reset(unsigned char** held = nullptr) {
    if (held == pack) return;
    upkDispose(pack);
    pack = held;
  }
  unsigned char** pack = nullptr;
};

#endif  // C_PACK_OWNER_H
