// The part of every listener adapter that is not about its events
// (ListenerBase.h): its sources and its hold on the owner.

#include "ListenerBase.h"

#include "session/ClassLibraryErrors.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> AdapterGuard;

}  // namespace

CListenerAdapterBase::CListenerAdapterBase(const _GUID& iid, CObjectHeap* ownerHeap)
    : m_iid(iid), m_ownerHeap(ownerHeap), m_ownerHeld(ownerHeap ? 0 : 1) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CListenerAdapterBase::~CListenerAdapterBase() { decreaseModuleUsage(__FILE__, __LINE__); }

int CListenerAdapterBase::created(const CListenerAdapterBase* adapter) { return adapter ? 1 : uerNoError(kOutOfMemory); }

IUnknown* CListenerAdapterBase::listenerPart() { return static_cast<IUnknown*>(GetInterface(m_iid)); }

int CListenerAdapterBase::withdraw(IUpdateSource* source) {
  return comFailed(source->unregisterUpdateInterface(m_iid, listenerPart())) ? 0 : 1;
}

int CListenerAdapterBase::withdraw(CUpdateSourceBase* source) {
  return source->unregisterUpdateInterface(m_iid, listenerPart());
}

int CListenerAdapterBase::withdraw(tUpdateRegistrationFunction unregisterFunction) {
  return unregisterFunction(m_iid, listenerPart());
}

template <class Source, class Enter>
int CListenerAdapterBase::join(CStdSet<Source>* sources, Source source, Enter enter) {
  // A channel holds a listener once: a second registration with the same
  // source succeeds without asking it again.
  if (sources->contains(source)) return 1;
  if (!enter()) return 0;
  if (!sources->add(source)) {
    // Never leave a source delivering to a listener the adapter does not
    // remember, since nothing would unregister it before the owner goes.
    withdraw(source);
    return 0;
  }
  keep(source);
  return makeOwnerSafeToFire(1);
}

template <class Source>
int CListenerAdapterBase::leave(CStdSet<Source>* sources, Source source) {
  if (!sources->contains(source)) return 1;
  if (!withdraw(source) || !sources->remove(source)) return 0;
  letGo(source);
  return makeOwnerSafeToFire(0);
}

template <class Source>
int CListenerAdapterBase::leaveEach(CStdSet<Source>* sources) {
  int succeeded = 1;
  typename CStdSet<Source>::CIterator it;
  sources->iterator(&it);
  Source source{};
  while (it.next(&source)) {
    succeeded = succeeded && withdraw(source);
    // Forgotten below whether withdrawn or not, so the adapter's reference
    // goes back now or never; a source left out keeps the adapter
    // registered.
    letGo(source);
  }
  sources->clear();
  return succeeded;
}

int CListenerAdapterBase::registerTo(IUnknown* source) {
  IUpdateSource* updateSource = nullptr;
  if (!source || comFailed(source->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updateSource)))) {
    return 0;
  }
  const int result = join(&m_componentSources, updateSource, [&] {
    return comFailed(updateSource->registerUpdateInterface(m_iid, listenerPart())) ? 0 : 1;
  });
  updateSource->Release();
  return result;
}

int CListenerAdapterBase::registerTo(CUpdateSourceBase* source) {
  return join(&m_objectSources, source, [&] { return source->registerUpdateInterface(m_iid, listenerPart()); });
}

int CListenerAdapterBase::registerTo(tUpdateRegistrationFunction registerFunction,
                                     tUpdateRegistrationFunction unregisterFunction) {
  return join(&m_functionSources, unregisterFunction, [&] { return registerFunction(m_iid, listenerPart()); });
}

int CListenerAdapterBase::unregisterFrom(IUnknown* source) {
  IUpdateSource* updateSource = nullptr;
  if (!source || comFailed(source->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updateSource)))) {
    return 0;
  }
  const int result = leave(&m_componentSources, updateSource);
  updateSource->Release();
  return result;
}

int CListenerAdapterBase::unregisterFrom(CUpdateSourceBase* source) { return leave(&m_objectSources, source); }

int CListenerAdapterBase::unregisterFrom(tUpdateRegistrationFunction unregisterFunction) {
  return leave(&m_functionSources, unregisterFunction);
}

int CListenerAdapterBase::unregisterAll() {
  // After a failure the later sets are not asked, but the adapter's
  // references on their sources go back all the same.
  const auto giveBack = []<class Source>(CStdSet<Source>* sources) {
    typename CStdSet<Source>::CIterator it;
    sources->iterator(&it);
    Source source{};
    while (it.next(&source)) letGo(source);
    sources->clear();
  };
  int succeeded = leaveEach(&m_componentSources);
  if (succeeded) {
    succeeded = leaveEach(&m_objectSources);
  } else {
    giveBack(&m_objectSources);
  }
  if (succeeded) {
    succeeded = leaveEach(&m_functionSources);
  } else {
    giveBack(&m_functionSources);
  }
  makeOwnerSafeToFire(0);
  return succeeded;
}

int CListenerAdapterBase::makeOwnerSafeToFire(int hold) {
  if (!m_ownerHeap) return 1;
  CObjectHeap* const owner = m_ownerHeap;
  AdapterGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (m_ownerHeld == hold) return 1;
  if (hold) {
    owner->AddChildRef();
    m_ownerHeld = 1;
    return 1;
  }
  if (!m_componentSources.isEmpty() || !m_objectSources.isEmpty() || !m_functionSources.isEmpty()) return 1;
  m_ownerHeld = 0;
  guard.unlock();
  // Outside the lock and last: the owner's last child reference may
  // finalise the owner, and with it the value class and this adapter.
  owner->ReleaseChild();
  return 1;
}

bool CListenerAdapterBase::admitDelivery() {
  if (!m_ownerHeld) return false;
  if (m_ownerHeap) m_ownerHeap->AddChildRef();
  return true;
}

void CListenerAdapterBase::endDelivery() {
  if (m_ownerHeap) m_ownerHeap->ReleaseChild();
}
