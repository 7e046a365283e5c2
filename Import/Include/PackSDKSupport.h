// What the pack objects' IPackSDK parts share: reaching the IPack of a pack
// handed over as IPackSDK, and handing a pack out as IPackSDK.

#ifndef PACK_SDK_SUPPORT_H
#define PACK_SDK_SUPPORT_H

#include "CInterfacePtr.h"
#include "IPack.h"
#include "IPackSDK.h"

// The pack object behind `nested` as IPack, or null (no error recorded).
inline CInterfacePtr<IPack> packOf(IPackSDK* nested) {
  CInterfacePtr<IPack> pack;
  if (nested) nested->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack));
  return pack;
}

// Hands the pack that `get` makes (a success flag and an IPack**
// out-parameter) out as IPackSDK: 1, or 0.
template <class Get>
int handOutAsSDK(IPackSDK** out, Get get) {
  CInterfacePtr<IPack> pack;
  return get(&pack) && pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(out)) == kcomSuccess;
}

#endif  // PACK_SDK_SUPPORT_H
