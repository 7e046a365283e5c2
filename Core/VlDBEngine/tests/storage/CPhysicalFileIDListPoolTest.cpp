// The pool of temporary record-ID lists of a physical file, with a stand-in
// for the file-based list class: a list released by its last user goes back
// to the pool with its logical file, is handed out again emptied, and is
// destroyed with its logical file when the physical file closes.

#include <gtest/gtest.h>

#include <set>

#include "COrvanTarget.h"
#include "indexes/FileIDList.h"
#include "IIDList.h"
#include "ILFileBase.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"

namespace {

// A sorted list in memory that answers ILFileBase as the file-based list
// does, and goes back to its physical file at its last release.
class FakeFileIDList : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Static, so a test can still read the count after the list it counts is gone.
  static inline int destroyed = 0;
  static inline bool failCreate = false;

  explicit FakeFileIDList(CPhysicalFile* file) : m_file(file) {}

  // A list's last release takes one of two ways. While m_preventRecycling is false the list hands
  // itself back to its file and stays alive with its IDs, manager and logical file. Once the flag
  // is set, it leaves the file's care, removes its logical file and is destroyed.
  void OnFinalRelease() override {
    if (!m_preventRecycling) {
      m_file->recycleFileIDList(this);
      return;
    }
    m_file->unlinkFileIDList(this);
    // m_manager is null when create failed through failCreate, so such a list has no logical file
    // to remove.
    if (m_removeOnRelease && m_manager) m_manager->remove(m_lf);
    m_manager = nullptr;
    ++destroyed;
    COrvanTarget::OnFinalRelease();
  }

  int lf() const { return m_lf; }
  // Set through the second callback that SetUp installs; the next final release then destroys the
  // list instead of pooling it.
  bool m_preventRecycling = false;

  ORVAN_BEGIN_INTERFACE_PART(IIDList, IIDList)
  tResultCode countIDs(int* count) override {
    *count = int(outer()->m_ids.size());
    return kcomSuccess;
  }
  tResultCode getIDs(int, int, int*, int* got) override {
    *got = 0;
    return kcomNotImplemented;
  }
  tResultCode removeID(int, int*, int*) override { return kcomNotImplemented; }
  // A set holds the IDs, so adding one twice counts once. The two output pointers are ignored and
  // may be null.
  tResultCode addID(int id, int*, int*) override {
    outer()->m_ids.insert(id);
    return kcomSuccess;
  }
  tResultCode hasID(int, int*, int*) override { return kcomNotImplemented; }
  tResultCode intersect(IIDList*) override { return kcomNotImplemented; }
  tResultCode subtract(IIDList*) override { return kcomNotImplemented; }
  tResultCode merge(IIDList*) override { return kcomNotImplemented; }
  // Nothing else here empties m_ids, so the zero count expected of a reused list depends on this
  // call.
  tResultCode removeAllIDs() override {
    outer()->m_ids.clear();
    return kcomSuccess;
  }
  tResultCode copyFrom(IIDList*) override { return kcomNotImplemented; }
  FakeFileIDList* outer();
  ORVAN_END_INTERFACE_PART(IIDList)

  ORVAN_BEGIN_INTERFACE_PART(ILFileBase, ILFileBase)
  tResultCode open(ILogicalFileMgr*, int) override { return kcomNotImplemented; }
  tResultCode resetFile() override { return kcomNotImplemented; }
  tResultCode remove() override { return kcomNotImplemented; }
  tResultCode create(ILogicalFileMgr* manager, int* lf) override {
    // Returns before the manager and number are stored, which leaves the list as if create had
    // never run.
    if (failCreate) return kcomFailure;
    CInterfacePtr<ILogicalFile> file;
    const tResultCode result = manager->create(lf, &file);
    outer()->m_manager = manager;
    outer()->m_lf = *lf;
    return result;
  }
  // Just notes the wish; OnFinalRelease does the removal, and not while the list is being
  // recycled.
  tResultCode removeOnRelease() override {
    outer()->m_removeOnRelease = true;
    return kcomSuccess;
  }
  FakeFileIDList* outer();
  ORVAN_END_INTERFACE_PART(ILFileBase)

 private:
  // A plain pointer that holds no reference: the file must still exist at the list's final
  // release, which calls it on both ways.
  CPhysicalFile* m_file;
  CInterfacePtr<ILogicalFileMgr> m_manager;
  int m_lf = 0;
  bool m_removeOnRelease = false;
  std::set<int> m_ids;
};

ORVAN_BEGIN_INTERFACE_MAP(FakeFileIDList, COrvanTarget)
ORVAN_INTERFACE_PART(FakeFileIDList, IID_IIDList, IIDList)
ORVAN_INTERFACE_PART(FakeFileIDList, IID_ILFileBase, ILFileBase)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(FakeFileIDList, IIDList)
ORVAN_IMPLEMENT_IUNKNOWN(FakeFileIDList, ILFileBase)

FakeFileIDList* FakeFileIDList::XIIDList::outer() {
  // The prologue supplies pThis, the list this interface part is embedded in, whose members the
  // part's methods work on.
  ORVAN_METHOD_PROLOGUE(FakeFileIDList, IIDList);
  return pThis;
}

FakeFileIDList* FakeFileIDList::XILFileBase::outer() {
  ORVAN_METHOD_PROLOGUE(FakeFileIDList, ILFileBase);
  return pThis;
}

class IDListPool : public PhysicalFileTest {
 protected:
  void SetUp() override {
    PhysicalFileTest::SetUp();
    // The statics and the installed list class outlive a test, so each test sets them anew.
    FakeFileIDList::destroyed = 0;
    FakeFileIDList::failCreate = false;
    // The first callback makes a list, the second marks one for destruction. The cast holds
    // because the first makes nothing but FakeFileIDList.
    dbeSetFileIDListClass({[](CPhysicalFile* file) -> COrvanTarget* { return new FakeFileIDList(file); },
                           [](COrvanTarget* list) { static_cast<FakeFileIDList*>(list)->m_preventRecycling = true; }});
    file = createCatalog();
  }
  // Puts the real list class back, also after the test that installs null callbacks.
  void TearDown() override { CFileIDList::installAsPoolListClass(); }

  int logicalFiles() {
    int count = 0;
    EXPECT_EQ(1, file->countLogicalFiles(&count));
    return count;
  }

  tPhysicalFile file;
};

TEST_F(IDListPool, AReleasedListComesBackEmptyWithItsLogicalFileAndGoesAtClose) {
  const int before = logicalFiles();
  CInterfacePtr<IIDList> list;
  ASSERT_EQ(1, file->getTempFileIDList(&list));
  EXPECT_EQ(before + 1, logicalFiles());
  list->addID(5, nullptr, nullptr);
  // Kept for comparing addresses; it holds no reference, so the next line is the last release.
  IIDList* const first = list;
  list = nullptr;
  EXPECT_EQ(0, FakeFileIDList::destroyed);
  EXPECT_EQ(before + 1, logicalFiles()) << "the pooled list keeps its logical file";

  ASSERT_EQ(1, file->getTempFileIDList(&list));
  // With no list destroyed so far, an equal address means the same object, not a new one in freed
  // memory.
  EXPECT_EQ(first, static_cast<IIDList*>(list));
  int count = -1;
  list->countIDs(&count);
  EXPECT_EQ(0, count);
  list = nullptr;

  // The list is back in the pool by now, so the close must destroy it: one list served both
  // requests, hence a count of 1.
  ASSERT_EQ(1, file->close(0));
  EXPECT_EQ(1, FakeFileIDList::destroyed);
  // Counted after reopening, so the removal must have reached the catalog on disk.
  file = openCatalog();
  EXPECT_EQ(before, logicalFiles());
}

TEST_F(IDListPool, AListWhoseLogicalFileCannotBeMadeIsDestroyedNotPooled) {
  FakeFileIDList::failCreate = true;
  CInterfacePtr<IIDList> list;
  EXPECT_EQ(0, file->getTempFileIDList(&list));
  EXPECT_EQ(nullptr, static_cast<IIDList*>(list));
  // A count of 1 shows the list was marked before its release; unmarked, it would have gone to the
  // pool.
  EXPECT_EQ(1, FakeFileIDList::destroyed);
}

TEST_F(IDListPool, WithoutAListClassThePoolMakesNoList) {
  dbeSetFileIDListClass({nullptr, nullptr});
  CInterfacePtr<IIDList> list;
  EXPECT_EQ(0, file->getTempFileIDList(&list));
  EXPECT_EQ(8000u, takeError());
}

}  // namespace
