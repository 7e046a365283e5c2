// CUpdateSourceBase: the base of class-library objects that fire
// notifications without being components. Listeners reach such an object's
// channels through these two operations, which every implementation answers
// with the channel-table operations of CUpdateSource (UpdateSource.h) on
// the object itself and its class's g_UpdateSourceList.

#ifndef C_UPDATE_SOURCE_BASE_H
#define C_UPDATE_SOURCE_BASE_H

#include "CObjectHeap.h"
#include "IUnknown.h"

class CUpdateSourceBase : public virtual CObjectHeap {
 public:
  ~CUpdateSourceBase() override = default;

  // Registers `listener` on the channel of `iid`: 1, or 0 when the channel
  // refuses it. An object without a channel for `iid` registers nothing and
  // answers 1.
  virtual int registerUpdateInterface(const _GUID& iid, IUnknown* listener) = 0;
  // Unregisters `listener` from the channel of `iid`; 1 also when it was
  // not registered.
  virtual int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) = 0;

 protected:
  // The most derived class names the object; this name is never used.
  CUpdateSourceBase() : CObjectHeap("UpdateSource") {}
};

#endif  // C_UPDATE_SOURCE_BASE_H
