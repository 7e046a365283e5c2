// CServedObject: the one object that a server sink of the asset-store and
// filter managers serves (the manager, the filter manager or a format
// entry), bound through ISetBaseObject and let go when the sink's peer
// goes; and the record pack that such a sink hands back as its reply.
//
// A sink is reached on the transport's dispatch threads; the peer's going
// may arrive on another thread than a message still running, so the
// reference is taken and dropped under a lock, and each message works on
// the reference it took.

#ifndef ASSET_STORE_MGR_SERVED_OBJECT_H
#define ASSET_STORE_MGR_SERVED_OBJECT_H

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "common/ComponentCalls.h"

template <class Interface>
class CServedObject {
 public:
  CServedObject() = default;
  CServedObject(const CServedObject&) = delete;
  CServedObject& operator=(const CServedObject&) = delete;

  // Lets go of the object held and takes `object`'s interface `iid` (none
  // when it lacks it); the result of that query.
  tResultCode bind(IUnknown* object, const _GUID& iid) {
    CInterfacePtr<Interface> taken;
    const tResultCode result =
        object ? object->QueryInterface(iid, reinterpret_cast<void**>(&taken)) : kcomNoInterface;
    const CCthLockGuard<CCthSimpleLock> guard(m_lock);
    m_object = comFailed(result) ? nullptr : static_cast<Interface*>(taken);
    return result;
  }
  // The object with a reference, or null when none is bound.
  CInterfacePtr<Interface> get() {
    const CCthLockGuard<CCthSimpleLock> guard(m_lock);
    return m_object;
  }
  void drop() {
    CInterfacePtr<Interface> dropped;
    const CCthLockGuard<CCthSimpleLock> guard(m_lock);
    // Released after the lock, as the object may call back.
    dropped = static_cast<Interface*>(m_object);
    m_object = nullptr;
  }

 private:
  CCthSimpleLock m_lock;
  CInterfacePtr<Interface> m_object;  // under m_lock
};

// A new record pack filled by `fill(IPack*)` (a success flag), handed out
// through `reply` with one reference: 1, or 0 with nothing handed out.
template <class Fill>
int serverReply(IPack** reply, Fill fill) {
  CInterfacePtr<IPack> made;
  if (!reply || comFailed(createRecPackInstance(&made)) || !fill(static_cast<IPack*>(made))) return 0;
  *reply = made.detach();
  return 1;
}

#endif  // ASSET_STORE_MGR_SERVED_OBJECT_H
