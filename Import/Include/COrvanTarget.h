// COrvanTarget: the base class of every component object, with its
// reference count and the per-class interface maps.
//
// A class implements each of its interfaces in a nested part: a member
// object of a nested class named X followed by the interface name, which
// derives from the interface, holds nothing but its virtual table and
// forwards every operation to the outer object. The class's interface map
// lists, for each interface it adds, the interface ID and the part's offset
// within the object; the maps of its base classes are reached through a
// chain, so a class lists only what it adds.
//
// A class with interfaces is written thus:
//
//   class CThing : public COrvanTarget {
//     ORVAN_DECLARE_INTERFACE_MAP()
//    public:
//     int doIt(int value);
//     ORVAN_BEGIN_INTERFACE_PART(IThing, IThing)
//       tResultCode doIt(int value) override;
//     ORVAN_END_INTERFACE_PART(IThing)
//   };
//
//   ORVAN_BEGIN_INTERFACE_MAP(CThing, COrvanTarget)
//     ORVAN_INTERFACE_PART(CThing, IID_IThing, IThing)
//   ORVAN_END_INTERFACE_MAP()
//   ORVAN_IMPLEMENT_IUNKNOWN(CThing, IThing)
//   tResultCode CThing::XIThing::doIt(int value) {
//     ORVAN_METHOD_PROLOGUE(CThing, IThing);
//     return comResultOf(pThis->doIt(value));
//   }
//
// REQUIRES: COrvanTarget lies at the start of every object that lists
// interfaces (it is the first base along the chain of first bases), since
// part offsets are measured from there.

#ifndef C_ORVAN_TARGET_H
#define C_ORVAN_TARGET_H

#include <atomic>
#include <cstddef>

#include "IUnknown.h"

// One interface of a class: its ID and the offset of the part that
// implements it. An array of entries ends with {nullptr, -1}.
struct tInterfaceEntry {
  const _GUID* iid;
  ptrdiff_t offset;
};

// A class's interface map: the map of its base class (null for
// COrvanTarget) and its own entries.
struct tInterfaceMap {
  const tInterfaceMap* baseMap;
  const tInterfaceEntry* entries;
};

class COrvanTarget {
 public:
  // The creator owns the first reference.
  COrvanTarget() = default;
  COrvanTarget(const COrvanTarget&) = delete;
  COrvanTarget& operator=(const COrvanTarget&) = delete;

  // The map of the most derived class that lists interfaces.
  virtual const tInterfaceMap* GetInterfaceMap() const;
  virtual ~COrvanTarget();
  // Called by the release that brings the count to 0; deletes the object.
  // A class overrides it to let go of what it holds first.
  virtual void OnFinalRelease();

  // The part that implements `iid`, without adding a reference, or null.
  // The most derived class's entry wins; IID_IUnknown, when no class lists
  // it, is the first part listed by the most derived class that lists any,
  // so every part of one object answers it with the same address.
  void* GetInterface(const _GUID& iid);
  // GetInterface with a reference added: 0, or kcomNoInterface and null.
  tResultCode ExternalQueryInterface(const _GUID& iid, void** out);
  // Atomic, with full barriers; each returns the new count.
  u32 ExternalAddRef();
  u32 ExternalRelease();

  static const tInterfaceMap interfaceMap;

 protected:
  static const tInterfaceEntry _interfaceEntries[];

 private:
  std::atomic<int32> m_refCount{1};
};

// Part offsets are taken with offsetof on classes that have virtual
// functions; the compiler lays them out at fixed offsets as long as no
// virtual base lies in between, which the REQUIRES above rules out.
#define ORVAN_OFFSETOF_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define ORVAN_OFFSETOF_END _Pragma("GCC diagnostic pop")

// In the class body: declares the class's map and its accessor.
#define ORVAN_DECLARE_INTERFACE_MAP()                    \
 public:                                                 \
  static const tInterfaceMap interfaceMap;               \
  const tInterfaceMap* GetInterfaceMap() const override; \
                                                         \
 protected:                                              \
  static const tInterfaceEntry _interfaceEntries[];      \
                                                         \
 private:

// In the source: defines the map of `Class`, chained to `Base`'s.
#define ORVAN_BEGIN_INTERFACE_MAP(Class, Base)                                               \
  const tInterfaceMap* Class::GetInterfaceMap() const { return &Class::interfaceMap; }       \
  const tInterfaceMap Class::interfaceMap = {&Base::interfaceMap, Class::_interfaceEntries}; \
  ORVAN_OFFSETOF_BEGIN                                                                       \
  const tInterfaceEntry Class::_interfaceEntries[] = {
#define ORVAN_INTERFACE_PART(Class, iid, Part) {&(iid), ptrdiff_t(offsetof(Class, m_x##Part))},
// clang-format off
#define ORVAN_END_INTERFACE_MAP() {nullptr, -1}}; ORVAN_OFFSETOF_END
// clang-format on

// In the class body: the nested part X<Part> implementing `Interface`, and
// its member m_x<Part>. Declare the interface's own operations in between.
#define ORVAN_BEGIN_INTERFACE_PART(Part, Interface)                    \
  class X##Part final : public Interface {                             \
   public:                                                             \
    tResultCode QueryInterface(const _GUID& iid, void** out) override; \
    u32 AddRef() override;                                             \
    u32 Release() override;
#define ORVAN_END_INTERFACE_PART(Part) \
  }                                    \
  m_x##Part;                           \
  friend class X##Part;

// In a part's operation: `pThis`, the outer object.
#define ORVAN_METHOD_PROLOGUE(Class, Part)                                                                   \
  ORVAN_OFFSETOF_BEGIN                                                                                       \
  Class* const pThis = reinterpret_cast<Class*>(reinterpret_cast<char*>(this) - offsetof(Class, m_x##Part)); \
  ORVAN_OFFSETOF_END

// In the source: the part's IUnknown operations, forwarded to the outer
// object's External... members.
#define ORVAN_IMPLEMENT_IUNKNOWN(Class, Part) ORVAN_IMPLEMENT_IUNKNOWN_QUERY(Class, Part, ExternalQueryInterface)

// As ORVAN_IMPLEMENT_IUNKNOWN, with QueryInterface going through the outer
// object's member `Query`, for classes that refuse some of their parts.
#define ORVAN_IMPLEMENT_IUNKNOWN_QUERY(Class, Part, Query)                   \
  tResultCode Class::X##Part::QueryInterface(const _GUID& iid, void** out) { \
    ORVAN_METHOD_PROLOGUE(Class, Part);                                      \
    return pThis->Query(iid, out);                                           \
  }                                                                          \
  u32 Class::X##Part::AddRef() {                                             \
    ORVAN_METHOD_PROLOGUE(Class, Part);                                      \
    return pThis->ExternalAddRef();                                          \
  }                                                                          \
  u32 Class::X##Part::Release() {                                            \
    ORVAN_METHOD_PROLOGUE(Class, Part);                                      \
    return pThis->ExternalRelease();                                         \
  }

#endif  // C_ORVAN_TARGET_H
