/*
 * Exercises the interface lookup and reference counting of COrvanTarget, then the smart pointer
 * CInterfacePtr on the same kind of object. Two small classes stand in for real ones: CBase lists
 * two interfaces, and CDerived chains its map to that of CBase, adding one interface and replacing
 * the part for another. Objects are made with new and are never deleted directly; a test gives
 * back the references it holds, and the last release destroys the object. The destructor of CBase
 * counts in gDestroyed, which the tests that look at destruction set to zero first.
 */
#include "COrvanTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"

namespace {

// Interfaces that only name themselves.
#define TEST_INTERFACE(Name, last)                                                                           \
  inline constexpr _GUID IID_##Name = {0x7E570000 + last, 0, 0, {0, 0, 0, 0, 0, 0, 0, (unsigned char)last}}; \
  class Name : public IUnknown {                                                                             \
   public:                                                                                                   \
    virtual const char* name() = 0;                                                                          \
  };
// The number goes into the first field and the last byte of the id, so each interface needs its
// own: IFirst becomes 0x7E570001, ISecond 0x7E570002.
TEST_INTERFACE(IFirst, 1)
TEST_INTERFACE(ISecond, 2)
TEST_INTERFACE(IThird, 3)

std::atomic<int> gDestroyed{0};

// Lists IFirst and ISecond.
class CBase : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Runs for CDerived and CPlain objects too, on whichever thread makes the last release, hence
  // the atomic counter.
  ~CBase() override { ++gDestroyed; }

  ORVAN_BEGIN_INTERFACE_PART(IFirst, IFirst)
  const char* name() override { return "base first"; }
  ORVAN_END_INTERFACE_PART(IFirst)
  ORVAN_BEGIN_INTERFACE_PART(ISecond, ISecond)
  const char* name() override { return "base second"; }
  ORVAN_END_INTERFACE_PART(ISecond)
};

// IFirst has to stay the first entry: it also answers for IUnknown, in CBase and in CPlain.
ORVAN_BEGIN_INTERFACE_MAP(CBase, COrvanTarget)
ORVAN_INTERFACE_PART(CBase, IID_IFirst, IFirst)
ORVAN_INTERFACE_PART(CBase, IID_ISecond, ISecond)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CBase, IFirst)
ORVAN_IMPLEMENT_IUNKNOWN(CBase, ISecond)

// Adds IThird and lists ISecond again, with a part of its own.
class CDerived : public CBase {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  ORVAN_BEGIN_INTERFACE_PART(IThird, IThird)
  const char* name() override { return "derived third"; }
  ORVAN_END_INTERFACE_PART(IThird)
  ORVAN_BEGIN_INTERFACE_PART(DerivedSecond, ISecond)
  const char* name() override { return "derived second"; }
  ORVAN_END_INTERFACE_PART(DerivedSecond)
};

// IThird leads, so its part is the one returned for IUnknown. Swapping the two entries would
// change the identity that EveryPartAnswersTheSameUnknown expects.
ORVAN_BEGIN_INTERFACE_MAP(CDerived, CBase)
ORVAN_INTERFACE_PART(CDerived, IID_IThird, IThird)
ORVAN_INTERFACE_PART(CDerived, IID_ISecond, DerivedSecond)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDerived, IThird)
ORVAN_IMPLEMENT_IUNKNOWN(CDerived, DerivedSecond)

// Lists nothing of its own: its IUnknown comes from the base's first entry.
class CPlain : public CBase {};

// On success the caller owns the reference that QueryInterface added and has to release it. The
// cast is right only when iid is the id of Interface; nothing checks that the two agree.
template <class Interface>
Interface* query(IUnknown* from, const _GUID& iid) {
  void* out = nullptr;
  return from->QueryInterface(iid, &out) == kcomSuccess ? static_cast<Interface*>(out) : nullptr;
}

TEST(COrvanTarget, InterfacesAreFoundThroughTheMapChain) {
  auto* derived = new CDerived;
  // GetInterface adds no reference, so the single ExternalRelease at the end is enough to destroy
  // the object.
  auto* first = static_cast<IFirst*>(derived->GetInterface(IID_IFirst));
  ASSERT_NE(nullptr, first);
  EXPECT_STREQ("base first", first->name());
  EXPECT_STREQ("derived third", static_cast<IThird*>(derived->GetInterface(IID_IThird))->name());
  // Listed by both classes: the most derived entry answers.
  EXPECT_STREQ("derived second", static_cast<ISecond*>(derived->GetInterface(IID_ISecond))->name());

  // Starts out non-null, so the null check below shows that a failed query clears the out
  // parameter.
  void* out = &out;
  EXPECT_EQ(kcomNoInterface, first->QueryInterface(IID_IClassFactory, &out));
  EXPECT_EQ(nullptr, out);
  derived->ExternalRelease();
}

TEST(COrvanTarget, EveryPartAnswersTheSameUnknown) {
  auto* derived = new CDerived;
  void* expected = derived->GetInterface(IID_IThird);  // the first part the most derived class lists
  for (const _GUID* iid : {&IID_IFirst, &IID_ISecond, &IID_IThird}) {
    IUnknown* part = static_cast<IUnknown*>(derived->GetInterface(*iid));
    IUnknown* unknown = query<IUnknown>(part, IID_IUnknown);
    EXPECT_EQ(expected, unknown);
    // Gives back the reference that query took; without it the object would outlive the
    // ExternalRelease after the loop.
    unknown->Release();
  }
  derived->ExternalRelease();

  auto* plain = new CPlain;
  EXPECT_EQ(plain->GetInterface(IID_IFirst), plain->GetInterface(IID_IUnknown));
  plain->ExternalRelease();

  // COrvanTarget by itself lists no interface, so there is no first entry that could answer for
  // IUnknown.
  auto* bare = new COrvanTarget;
  EXPECT_EQ(nullptr, bare->GetInterface(IID_IUnknown));
  bare->ExternalRelease();
}

TEST(COrvanTarget, CountsReferencesAndDestroysAtZero) {
  gDestroyed = 0;
  auto* object = new CBase;
  auto* first = static_cast<IFirst*>(object->GetInterface(IID_IFirst));
  // The new object starts at one, which belongs to its creator, so the first AddRef gives two.
  EXPECT_EQ(2u, first->AddRef());
  ISecond* second = query<ISecond>(first, IID_ISecond);
  // The query made it three and this AddRef makes it four, hence the subtraction. The parts share
  // one count, so four releases through either pointer bring it to zero.
  EXPECT_EQ(3u, second->AddRef() - 1);
  EXPECT_EQ(3u, second->Release());
  EXPECT_EQ(2u, second->Release());
  EXPECT_EQ(1u, first->Release());
  EXPECT_EQ(0, gDestroyed);
  EXPECT_EQ(0u, first->Release());
  EXPECT_EQ(1, gDestroyed);
}

TEST(COrvanTarget, ReferencesFromManyThreadsDestroyOnce) {
  gDestroyed = 0;
  auto* object = new CBase;
  constexpr int kThreads = 8;
  constexpr int kRounds = 10000;
  // Taken before any thread starts, so that a thread finishing early cannot bring the count to
  // zero while others still use the object.
  for (int i = 0; i < kThreads; ++i) object->ExternalAddRef();
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([object] {
      for (int round = 0; round < kRounds; ++round) {
        object->ExternalAddRef();
        object->ExternalRelease();
      }
      object->ExternalRelease();  // this thread's own reference
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, gDestroyed);
  // After the joins the count is 1 + 8 - 8 = 1: the rounds cancel out and the creator's reference
  // is left.
  EXPECT_EQ(0u, object->ExternalRelease());
  EXPECT_EQ(1, gDestroyed);
}

// The count of an object seen from outside: one more reference and back.
u32 countOf(IUnknown* unknown) {
  unknown->AddRef();
  return unknown->Release();
}

TEST(CInterfacePtr, HoldsExactlyOneReference) {
  auto* object = new CBase;
  auto* first = static_cast<IFirst*>(object->GetInterface(IID_IFirst));
  {
    CInterfacePtr<IFirst> held;
    held = first;
    EXPECT_EQ(2u, countOf(first));
    held = first;  // the held pointer again
    EXPECT_EQ(2u, countOf(first));
    CInterfacePtr<IFirst> copy(held);
    EXPECT_EQ(3u, countOf(first));
    copy = held;
    EXPECT_EQ(3u, countOf(first));
    // Gives back one reference, three to two, while copy keeps its own and can still be called.
    held = nullptr;
    EXPECT_EQ(2u, countOf(first));
    EXPECT_EQ(nullptr, static_cast<IFirst*>(held));
    EXPECT_STREQ("base first", copy->name());
  }
  // Leaving the block released the reference of copy, so the creator's is the last one.
  EXPECT_EQ(1u, countOf(first));
  first->Release();
}

TEST(CInterfacePtr, TheOutParameterTakesTheCalleesReference) {
  gDestroyed = 0;
  auto* object = new CBase;
  IUnknown* unknown = static_cast<IUnknown*>(object->GetInterface(IID_IUnknown));
  CInterfacePtr<ISecond> second(query<ISecond>(unknown, IID_ISecond));  // holds 2: the query's and its own
  second->Release();                                                    // gives the query's back
  EXPECT_EQ(2u, countOf(unknown));
  // Taking the address releases what was held, so the callee's reference is
  // the only one the smart pointer keeps.
  ASSERT_EQ(kcomSuccess, unknown->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)));
  EXPECT_EQ(2u, countOf(unknown));
  // Hands the reference over without releasing it, so the count stays at two and the two releases
  // below end the object.
  ISecond* detached = second.detach();
  EXPECT_EQ(nullptr, static_cast<ISecond*>(second));
  detached->Release();
  unknown->Release();
  EXPECT_EQ(1, gDestroyed);
}

}  // namespace
