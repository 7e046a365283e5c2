// The class factories of a module and the module's list of them
// (COrvanObjectFactory.h). Part of the module glue.

#include "COrvanObjectFactory.h"

#include "IComponentRegistry.h"
#include "ModuleIdentity.h"
#include "comRegistry.h"

namespace {

// Constant-initialised, so that factories constructed before this unit's
// own static initialisation still find the list.
constinit COrvanObjectFactory* gFactoryList = nullptr;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COrvanObjectFactory, COrvanTarget)
ORVAN_INTERFACE_PART(COrvanObjectFactory, IID_IClassFactory, IClassFactory)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COrvanObjectFactory, IClassFactory)

COrvanObjectFactory::COrvanObjectFactory(tCreateObjectProc create, const _GUID& clsid, const char* progID,
                                         const char* description, u32 firstCount, const _GUID* firstList,
                                         u32 categoryCount, const _GUID* categories)
    : m_create(create),
      m_clsid(clsid),
      m_progID(progID),
      m_description(description),
      m_firstCount(firstCount),
      m_firstList(firstList),
      m_categoryCount(categoryCount),
      m_categories(categories),
      m_next(gFactoryList) {
  // The newest factory becomes the head: after A and then B are constructed, a walk visits B
  // first. The list takes no reference of its own.
  gFactoryList = this;
}

int COrvanObjectFactory::UpdateRegistry(int doRegister) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  if (doRegister) {
    osFileSpec module;
    // The path comes from gModuleSpec, so DllInitModule must have stored it before a registration.
    getModuleFileSpec(&module);
    registry->registerComponent(&module, m_clsid, m_progID, m_description, m_firstCount, m_firstList, m_categoryCount,
                                m_categories);
  } else {
    registry->unregisterComponent(m_clsid, m_progID);
  }
  return 1;
}

tResultCode COrvanObjectFactory::CreateInstance(IUnknown*, const _GUID& iid, void** out) {
  // A create procedure given to the constructor takes precedence. OnCreateObject is asked only
  // without one, and its version here yields null, which ends as kcomNoInterface.
  COrvanTarget* const object = m_create ? m_create() : OnCreateObject();
  if (!object) return kcomNoInterface;
  const tResultCode result = object->ExternalQueryInterface(iid, out);
  // Drops the reference the object was created with. After a successful query the caller's
  // reference keeps it alive; after a failed one nothing does, and the object goes away here.
  object->ExternalRelease();
  return result;
}

tResultCode COrvanObjectFactory::LockServer(int) { return kcomSuccess; }

COrvanTarget* COrvanObjectFactory::OnCreateObject() { return nullptr; }

int COrvanObjectFactory::UpdateRegistryAll(int doRegister) {
  int all = 1;
  for (COrvanObjectFactory* factory = gFactoryList; factory; factory = factory->m_next) {
    // A factory that reports failure does not stop the walk: the others are still updated, and the
    // result is 0.
    if (!factory->UpdateRegistry(doRegister)) all = 0;
  }
  return all;
}

tResultCode COrvanObjectFactory::DllGetClassObject(const _GUID& clsid, const _GUID& iid, void** out) {
  for (COrvanObjectFactory* factory = gFactoryList; factory; factory = factory->m_next) {
    // The first match wins, so of two factories with the same class id the one constructed later
    // answers.
    if (factory->m_clsid == clsid) return factory->ExternalQueryInterface(iid, out);
  }
  return kcomNoInterface;
}

int COrvanObjectFactory::DllCanUnloadNow() {
  for (COrvanObjectFactory* factory = gFactoryList; factory; factory = factory->m_next) {
    // The count without this probe's reference; the factory's own is 1.
    const u32 count = factory->ExternalAddRef() - 1;
    // The probe's reference is given back before the test, so both ways out leave the count as it
    // was. An idle factory counts 2 with the probe, giving 1; with one client it counts 3, giving
    // 2, and the module must stay.
    factory->ExternalRelease();
    if (count > 1) return 1;
  }
  return 0;
}

tResultCode COrvanObjectFactory::XIClassFactory::CreateInstance(IUnknown* outer, const _GUID& iid, void** out) {
  ORVAN_METHOD_PROLOGUE(COrvanObjectFactory, IClassFactory);
  return pThis->CreateInstance(outer, iid, out);
}

tResultCode COrvanObjectFactory::XIClassFactory::LockServer(int lock) {
  ORVAN_METHOD_PROLOGUE(COrvanObjectFactory, IClassFactory);
  return pThis->LockServer(lock);
}
