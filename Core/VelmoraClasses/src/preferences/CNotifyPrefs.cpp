// Preference-change listeners (CNotifyPrefs.h): the listener and the
// adapter component that the options store calls.

#include "CNotifyPrefs.h"

#include <new>

#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "IRef.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

// Carries preference changes from a session to a callback through a reference-counted adapter.
// CNotifyPrefs holds at most one adapter; registering creates it, gives it context and callback,
// and binds it to the session, after which listener paths can be added. A change comes in through
// the adapter's interface part and goes on to the callback with the stored context. Unregistering
// removes the listener's entries and gives back the child reference on the session.
ORVAN_BEGIN_INTERFACE_MAP(CNotifyPrefsAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CNotifyPrefsAdapter, IID_INotifyPrefsChanged, INotifyPrefsChanged)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CNotifyPrefsAdapter, INotifyPrefsChanged)

CNotifyPrefsAdapter::CNotifyPrefsAdapter() { increaseModuleUsage(__FILE__, __LINE__); }

CNotifyPrefsAdapter::~CNotifyPrefsAdapter() {
  releaseContext();
  unregister();
  decreaseModuleUsage(__FILE__, __LINE__);
}

CNotifyPrefsAdapter* CNotifyPrefsAdapter::newObject() { return new (std::nothrow) CNotifyPrefsAdapter; }

void CNotifyPrefsAdapter::releaseContext() {
  // The cast from void* holds only because m_ownsContext is set solely by the IRef overload of
  // initialize, which stored that very pointer type.
  if (m_ownsContext) static_cast<IRef*>(m_context)->Release();
  m_ownsContext = 0;
  m_context = nullptr;
}

int CNotifyPrefsAdapter::initialize(void* context, tNotifyPrefsCallback callback) {
  releaseContext();
  // The session is cleared without giving back a child reference, so initialize has to come before
  // registerTo.
  m_session = nullptr;
  m_context = context;
  m_callback = callback;
  return 1;
}

int CNotifyPrefsAdapter::initialize(IRef* context, tNotifyPrefsCallback callback) {
  // The other overload drops the earlier context and its ownership flag. The flag is set again
  // only after AddRef, so a null or borrowed context is not released.
  initialize(static_cast<void*>(context), callback);
  if (context) {
    context->AddRef();
    m_ownsContext = 1;
  }
  return 1;
}

int CNotifyPrefsAdapter::registerTo(CVelmoraSession* session) {
  m_session = session;
  // Balanced by ReleaseChild in unregister.
  if (session) session->AddChildRef();
  return 1;
}

int CNotifyPrefsAdapter::isRegistered() { return m_session ? 1 : 0; }

int CNotifyPrefsAdapter::getRegistrationSource(CVelmoraSession** session) {
  CVelmoraSession* const registered = m_session;
  if (!registered) return 0;
  // The reference is for the caller, who has to release it.
  registered->AddRef();
  *session = registered;
  return 1;
}

int CNotifyPrefsAdapter::addPreferencesChangeListenerPath(const CXString& path) {
  CVelmoraSession* const session = m_session;
  if (!session) return 0;
  session->addPreferencesListener(path, listener());
  return 1;
}

int CNotifyPrefsAdapter::removePreferencesChangeListenerPath(const CXString& path) {
  CVelmoraSession* const session = m_session;
  if (!session) return 0;
  session->removePreferencesListener(path, listener());
  return 1;
}

int CNotifyPrefsAdapter::unregister() {
  // The exchange lets one caller alone see the session, so the child reference is given back once;
  // a second call finds null and returns 0.
  CVelmoraSession* const session = m_session.exchange(nullptr);
  if (!session) return 0;
  // The entries go first, while the child reference is still held.
  session->removeAllPreferencesListenerEntries(listener());
  session->ReleaseChild();
  return 1;
}

int CNotifyPrefsAdapter::preferencesChanged(const CXString& changedPath, const CXString& listenerPath) {
  // The callback is null after detach; a late change is then dropped.
  if (m_callback) m_callback(m_context, changedPath, listenerPath);
  return 1;
}

void CNotifyPrefsAdapter::detach() {
  m_callback = nullptr;
  releaseContext();
}

INotifyPrefsChanged* CNotifyPrefsAdapter::listener() { return &m_xINotifyPrefsChanged; }

tResultCode CNotifyPrefsAdapter::XINotifyPrefsChanged::preferencesChanged(const CXString& changedPath,
                                                                         const CXString& listenerPath) {
  ORVAN_METHOD_PROLOGUE(CNotifyPrefsAdapter, INotifyPrefsChanged);
  pThis->preferencesChanged(changedPath, listenerPath);
  return kcomSuccess;
}

CNotifyPrefs::~CNotifyPrefs() {
  if (!m_adapter) return;
  unregister();
  // The store may still hold the adapter when it could not be reached
  // (the session was reset): a late change must not call into this object.
  m_adapter->detach();
  m_adapter->ExternalRelease();
}

int CNotifyPrefs::preferencesChanged(const CXString&, const CXString&) { return 1; }

// The type of `context` picks the adapter's initialize: a void* is borrowed, an IRef* is counted.
template <class Context>
int CNotifyPrefs::registerWith(CVelmoraSession* session, Context context, tNotifyPrefsCallback callback) {
  if (isRegistered()) return 0;
  CNotifyPrefsAdapter* const adapter = CNotifyPrefsAdapter::newObject();
  if (!adapter) return uerNoError(kOutOfMemory);
  // An adapter left from an ended registration is replaced only once the new one exists, so
  // running out of memory leaves the old one in place.
  if (m_adapter) {
    m_adapter->detach();
    m_adapter->ExternalRelease();
  }
  m_adapter = adapter;
  m_adapter->initialize(context, callback);
  return m_adapter->registerTo(session);
}

int CNotifyPrefs::registerTo(CVelmoraSession* session) {
  // The callback casts the context back to CNotifyPrefs*, so exactly that type must go into the
  // void*.
  return registerWith(session, static_cast<void*>(this), preferencesChangedCallback);
}

int CNotifyPrefs::registerTo(CVelmoraSession* session, void* context, tNotifyPrefsCallback callback) {
  return registerWith(session, context, callback);
}

int CNotifyPrefs::registerTo(CVelmoraSession* session, IRef* context, tNotifyPrefsCallback callback) {
  return registerWith(session, context, callback);
}

int CNotifyPrefs::isRegistered() { return m_adapter && m_adapter->isRegistered(); }

int CNotifyPrefs::getRegistrationSource(CVelmoraSession** session) {
  return m_adapter && m_adapter->getRegistrationSource(session);
}

int CNotifyPrefs::addPreferencesChangeListenerPath(const CXString& path) {
  return m_adapter && m_adapter->addPreferencesChangeListenerPath(path);
}

int CNotifyPrefs::removePreferencesChangeListenerPath(const CXString& path) {
  return m_adapter && m_adapter->removePreferencesChangeListenerPath(path);
}

int CNotifyPrefs::unregister() { return m_adapter && m_adapter->unregister(); }

void CNotifyPrefs::preferencesChangedCallback(void* context, const CXString& changedPath,
                                              const CXString& listenerPath) {
  static_cast<CNotifyPrefs*>(context)->preferencesChanged(changedPath, listenerPath);
}
