// IRefPack: the change state of a change-tracking pack (RefPack.h), a pack
// that lives as a tree of pack objects. A caller tells such a pack from a
// plain one by asking it for this interface. Every operation returns 0 on
// success and kcomFailure on failure. The slot order is the interface's
// contract.

#ifndef I_REF_PACK_H
#define I_REF_PACK_H

#include "IUnknown.h"

class CRefPack;

// {C1D83D52-6550-44F8-8DAB-F976C8AA1266}
inline constexpr _GUID IID_IRefPack = {0xC1D83D52, 0x6550, 0x44F8, {0x8D, 0xAB, 0xF9, 0x76, 0xC8, 0xAA, 0x12, 0x66}};

class IRefPack : public IUnknown {
 public:
  // The node object itself, for callers in the same process (no reference
  // is added).
  virtual tResultCode getObjectPtr(CRefPack** node) = 0;
  // The node's four-character type: 'reco', 'list', 'PACK' (no content yet)
  // or the item type of a value node.
  virtual tResultCode getType(unsigned* type) = 0;
  // Non-zero when the node or any node below it was changed.
  virtual tResultCode getChangedState(int* changed) = 0;
  // 0 clears the state of the node and of every node below it; any other
  // state marks the node changed.
  virtual tResultCode setChangedState(int state) = 0;

 protected:
  ~IRefPack() = default;
};

#endif  // I_REF_PACK_H
