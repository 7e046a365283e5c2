// What the tests of the stored record-ID lists share: a catalog held under
// its write lock for the whole test, lists bound to new or existing logical
// files, and the raw words of a logical file.

#ifndef VLDBENGINE_TESTS_ID_LIST_FILE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_ID_LIST_FILE_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "COrvanTarget.h"
#include "IDListTestSupport.h"
#include "ILFileBase.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"
#include "ValueHelpers.h"

// A stored list bound to a logical file, through the interface
// `Interface` that it answers and its ILFileBase.
template <class Interface>
struct tBoundList {
  CInterfacePtr<Interface> list;
  CInterfacePtr<ILFileBase> base;
  int lf = 0;
  Interface* operator->() const { return list; }
};

class IDListFileTest : public PhysicalFileTest {
 protected:
  void SetUp() override {
    PhysicalFileTest::SetUp();
    file = createCatalog();
    ASSERT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
    ASSERT_EQ(1, file->writeLock());
  }
  void TearDown() override {
    file->writeUnlock(1, __FILE__, __LINE__);
    // Pooled lists hold their physical file until it closes.
    EXPECT_EQ(1, file->close(0)) << takeError();
  }

  // A new `List` object answering `iid`, created in a new logical file
  // (lf 0) or opened on logical file `lf`; `bound` says whether that
  // worked.
  template <class List, class Interface>
  tBoundList<Interface> bind(const _GUID& iid, int lf, bool* bound = nullptr) {
    tBoundList<Interface> result;
    List* object = new List;
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(iid, reinterpret_cast<void**>(&result.list)));
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_ILFileBase, reinterpret_cast<void**>(&result.base)));
    object->ExternalRelease();
    result.lf = lf;
    const tResultCode made = lf ? result.base->open(manager, lf) : result.base->create(manager, &result.lf);
    if (bound) {
      *bound = !comFailed(made);
    } else {
      EXPECT_EQ(kcomSuccess, made);
    }
    return result;
  }

  unsigned pages(int lf) {
    unsigned size = 0;
    EXPECT_EQ(1, file->getSize(lf, &size));
    return size;
  }
  int logicalFiles() {
    int count = 0;
    EXPECT_EQ(1, file->countLogicalFiles(&count));
    return count;
  }
  // Stores `words` at byte 0 of logical file `lf`, each in host order or
  // with its bytes reversed.
  void storeWords(int lf, std::vector<unsigned> words, bool reversed) {
    if (reversed) swap32Array(words.data(), int(words.size()));
    tLogicalFile logical = logicalFile(*file, lf);
    ASSERT_EQ(kcomSuccess,
              logical->writeBytes(reinterpret_cast<const unsigned char*>(words.data()), 0, int(4 * words.size())));
  }
  std::vector<unsigned> storedWords(int lf, int count) {
    std::vector<unsigned> words(size_t(count), 0);
    tLogicalFile logical = logicalFile(*file, lf);
    EXPECT_EQ(kcomSuccess,
              logical->readBytes(reinterpret_cast<unsigned char*>(words.data()), 0, int(4 * words.size())));
    return words;
  }

  tPhysicalFile file;
  CInterfacePtr<ILogicalFileMgr> manager;
};

#endif  // VLDBENGINE_TESTS_ID_LIST_FILE_TEST_SUPPORT_H
