#include "CObjectHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PtrReference.h"

namespace {

// What happened to the test objects, in order.
std::vector<std::string> gEvents;

class CTracked : public virtual CObjectHeap {
 public:
  CTracked(const char* className, std::string name) : CObjectHeap(className), m_name(std::move(name)) {}

  void reset() override { gEvents.push_back("reset " + m_name); }
  void OnFinalRelease() override {
    gEvents.push_back("final " + m_name);
    CObjectHeap::OnFinalRelease();
  }
  void clearChildren() override {
    gEvents.push_back("clear " + m_name);
    if (onClear) onClear();
  }

  // Run by clearChildren, standing for the children letting go.
  std::function<void()> onClear;

 private:
  std::string m_name;
};

class CObjectHeapTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents.clear(); }
};

TEST_F(CObjectHeapTest, ObjectsAreListedWhileTheyExist) {
  const int before = CObjectHeap::countObjects();
  auto* a = new CTracked("Asset", "a");
  auto* b = new CTracked("Asset", "b");
  EXPECT_EQ(before + 2, CObjectHeap::countObjects());
  a->Release();
  EXPECT_EQ(before + 1, CObjectHeap::countObjects());
  b->AddRef();
  b->Release();
  EXPECT_EQ((std::vector<std::string>{"final a"}), gEvents);
  b->Release();
  EXPECT_EQ(before, CObjectHeap::countObjects());
}

TEST_F(CObjectHeapTest, ChildReferencesKeepTheObjectUntilTheLastOneGoes) {
  // The child lets go later, after clearChildren.
  auto* parent = new CTracked("Catalog", "parent");
  parent->AddChildRef();
  parent->Release();
  EXPECT_EQ((std::vector<std::string>{"clear parent"}), gEvents);
  parent->ReleaseChild();
  EXPECT_EQ((std::vector<std::string>{"clear parent", "final parent"}), gEvents);

  // The child lets go while it is being cleared.
  gEvents.clear();
  auto* other = new CTracked("Catalog", "other");
  other->AddChildRef();
  other->AddChildRef();
  other->onClear = [other] {
    other->ReleaseChild();
    other->ReleaseChild();
  };
  other->Release();
  EXPECT_EQ((std::vector<std::string>{"clear other", "final other"}), gEvents);
}

TEST_F(CObjectHeapTest, StopResetsAndReleasesOnlyUnmarkedObjectsOfItsClass) {
  auto* early = new CTracked("Asset", "early");
  CObjectHeap::start();
  // A different pointer with the same text also matches.
  const std::string assetName = "Asset";
  auto* late = new CTracked(assetName.c_str(), "late");
  auto* catalog = new CTracked("Catalog", "catalog");

  EXPECT_EQ(1, CObjectHeap::stop("Asset"));
  EXPECT_EQ((std::vector<std::string>{"reset late"}), gEvents);
  EXPECT_EQ(1, CObjectHeap::stop("Asset"));  // marked now: not touched again
  EXPECT_EQ(1u, gEvents.size());

  late->Release();
  catalog->Release();
  early->Release();
  EXPECT_EQ((std::vector<std::string>{"reset late", "final late", "final catalog", "final early"}), gEvents);
}

TEST_F(CObjectHeapTest, StopWithoutANameTakesEachObjectOffTheList) {
  auto* anchor = new CTracked("Anchor", "anchor");  // the list is not empty, so the walk starts at a marked head
  CObjectHeap::start();
  const int before = CObjectHeap::countObjects();
  auto* one = new CTracked("Asset", "one");
  auto* two = new CTracked("Catalog", "two");
  EXPECT_EQ(1, CObjectHeap::stop(nullptr));
  EXPECT_EQ((std::vector<std::string>{"reset two", "reset one"}), gEvents);  // from the end of the list
  EXPECT_EQ(before, CObjectHeap::countObjects());
  one->Release();
  two->Release();
  anchor->Release();
  EXPECT_EQ(5u, gEvents.size());
}

TEST_F(CObjectHeapTest, PtrReferenceTakesTheNewReferenceBeforeDroppingTheOld) {
  auto* first = new CTracked("Asset", "first");
  auto* second = new CTracked("Asset", "second");
  {
    PtrReference<CTracked> ref(first);
    first->Release();  // the reference holds it alone now
    ref = first;       // the same pointer: nothing happens
    EXPECT_TRUE(gEvents.empty());
    ref = second;
    EXPECT_EQ((std::vector<std::string>{"final first"}), gEvents);
    PtrReference<CTracked> copy(ref);
    second->Release();
  }
  EXPECT_EQ((std::vector<std::string>{"final first", "final second"}), gEvents);
}

}  // namespace
