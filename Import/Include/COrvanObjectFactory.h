// COrvanObjectFactory: the class factory of one creatable class of a module,
// and the module's list of them, through which the module's entry points
// (OrvanModule.h) register its classes and hand out their factories. Part of
// the module glue that every deliverable compiles in (Import/src).
//
// Each creatable class has exactly one static factory object, constructed
// when the module is loaded; it puts itself at the head of the module's list
// (so the list runs from the last-constructed factory to the first) and stays
// there until the module is unloaded. The list is built during static
// construction and only read afterwards, so nothing here takes a lock.
//
// A creatable class is written thus:
//
//   class CThing : public COrvanTarget {
//     ORVAN_DECLARE_INTERFACE_MAP()
//     ORVAN_DECLARE_CREATABLE(CThing)
//    public:
//     CThing() { increaseModuleUsage(__FILE__, __LINE__); }
//     ~CThing() override { decreaseModuleUsage(__FILE__, __LINE__); }
//     ...
//   };
//
//   ORVAN_IMPLEMENT_CREATABLE(CThing, CLSID_CThing, "Orvan.Thing.1", "Orvan Thing")

#ifndef C_ORVAN_OBJECT_FACTORY_H
#define C_ORVAN_OBJECT_FACTORY_H

#include <new>

#include "COrvanTarget.h"

// Makes one new object holding one reference, or null.
typedef COrvanTarget* (*tCreateObjectProc)();

class COrvanObjectFactory : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The texts and lists are not copied and must outlive the factory. The
  // first category list is handed to the registry, which does not keep it;
  // `categories` are the class's component categories.
  COrvanObjectFactory(tCreateObjectProc create, const _GUID& clsid, const char* progID, const char* description,
                      u32 firstCount, const _GUID* firstList, u32 categoryCount, const _GUID* categories);

  // A static object: its last reference never deletes it.
  void OnFinalRelease() override {}

  // Registers (non-zero) or unregisters the class with the component
  // registry, under the module's path. Returns 1 whatever the registry
  // answers; a class overrides it to do more.
  virtual int UpdateRegistry(int doRegister);
  // A new object answering `iid` in *out, with the only reference. `outer`
  // is ignored (no aggregation). kcomNoInterface when no object can be made
  // or it lacks `iid` (the object is then gone).
  virtual tResultCode CreateInstance(IUnknown* outer, const _GUID& iid, void** out);
  // Returns 0 and does nothing.
  virtual tResultCode LockServer(int lock);
  // The object of a factory without a create function; none here.
  virtual COrvanTarget* OnCreateObject();

  const _GUID& GetClassID() const { return m_clsid; }

  // UpdateRegistry on every factory of the module, in list order, also after
  // one has failed: 1 when every call returned non-zero.
  static int UpdateRegistryAll(int doRegister);
  // The factory of `clsid` queried for `iid` (a reference added):
  // kcomNoInterface, *out not written, when no factory serves `clsid`.
  static tResultCode DllGetClassObject(const _GUID& clsid, const _GUID& iid, void** out);
  // 1 when some factory of the module is referenced from outside, else 0.
  static int DllCanUnloadNow();

  ORVAN_BEGIN_INTERFACE_PART(IClassFactory, IClassFactory)
  tResultCode CreateInstance(IUnknown* outer, const _GUID& iid, void** out) override;
  tResultCode LockServer(int lock) override;
  ORVAN_END_INTERFACE_PART(IClassFactory)

 private:
  tCreateObjectProc m_create;
  _GUID m_clsid;
  const char* m_progID;
  const char* m_description;
  u32 m_firstCount;
  const _GUID* m_firstList;
  u32 m_categoryCount;
  const _GUID* m_categories;
  COrvanObjectFactory* m_next;
};

// Whether GetClassID overrides depends on the class's base (a frame may
// declare it for its own use), so the declaration cannot say `override`;
// clang's check that a class marks all of its overrides or none is left
// out for this one declaration.
#if defined(__clang__)
#define ORVAN_UNMARKED_OVERRIDE_BEGIN \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")
#define ORVAN_UNMARKED_OVERRIDE_END _Pragma("clang diagnostic pop")
#else
#define ORVAN_UNMARKED_OVERRIDE_BEGIN
#define ORVAN_UNMARKED_OVERRIDE_END
#endif

// In the body of a creatable class: CreateObject (a new object with one
// reference, or null), the virtual GetClassID (the slot after
// OnFinalRelease; writes the class ID and returns 0) and the factory class
// Class::ClassFactory.
#define ORVAN_DECLARE_CREATABLE(Class)                      \
 public:                                                    \
  static COrvanTarget* CreateObject();                      \
  ORVAN_UNMARKED_OVERRIDE_BEGIN                             \
  virtual tResultCode GetClassID(_GUID* clsid);             \
  ORVAN_UNMARKED_OVERRIDE_END                               \
  class Class##Factory final : public COrvanObjectFactory { \
   public:                                                  \
    Class##Factory();                                       \
  };                                                        \
                                                            \
 private:

// In the source of a creatable class: the definitions above and the class's
// one static factory object. Optional further arguments: the count and
// array of the class's component categories.
#define ORVAN_IMPLEMENT_CREATABLE(Class, clsid, progID, description, ...)                 \
  COrvanTarget* Class::CreateObject() { return new (std::nothrow) Class; }                \
  tResultCode Class::GetClassID(_GUID* out) {                                             \
    *out = clsid;                                                                         \
    return kcomSuccess;                                                                   \
  }                                                                                       \
  Class::Class##Factory::Class##Factory()                                                 \
      : COrvanObjectFactory(&Class::CreateObject, clsid, progID, description, 0, nullptr, \
                            ORVAN_CREATABLE_CATEGORIES(__VA_ARGS__)) {}                   \
  static Class::Class##Factory g_##Class##Factory;

#define ORVAN_CREATABLE_CATEGORIES(...) ORVAN_CREATABLE_CATEGORIES_OR_NONE(__VA_OPT__(__VA_ARGS__, ) 0, nullptr)
#define ORVAN_CREATABLE_CATEGORIES_OR_NONE(count, list, ...) count, list

#endif  // C_ORVAN_OBJECT_FACTORY_H
