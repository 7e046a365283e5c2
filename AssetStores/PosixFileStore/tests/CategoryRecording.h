// The recording information of the stores' tests that file assets under
// categories: it adds the categories it is asked to add as plain
// categories of the root and tells the one assigned; and the reads of many
// assets into one such record at once, as cataloging threads make them.

#ifndef POSIX_FILE_STORE_TESTS_CATEGORY_RECORDING_H
#define POSIX_FILE_STORE_TESTS_CATEGORY_RECORDING_H

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "RecordingAssetInformation.h"

class CategoryRecording : public RecordingAssetInformation {
 public:
  using RecordingAssetInformation::addCategory;
  using RecordingAssetInformation::RecordingAssetInformation;
  tResultCode addCategory(unsigned short* path, int parent, int* id) override {
    *id = addCategory(CXString(path).getUTF8String(), parent, 0);
    return kcomSuccess;
  }
  // The category assigned, by its name; "<none>" without.
  std::string category() {
    if (!has(g_fidCategories)) return "<none>";
    for (const auto& made : categories()) {
      if (made.id == integer(g_fidCategories)) return made.name;
    }
    return "<unknown>";
  }
};

// `store` reads every asset into `record`, one thread per asset, all let go
// at once; each read must succeed.
inline void readAllAtOnce(IAssetStore* store, const std::vector<CInterfacePtr<IAssetAccess>>& assets,
                          IAssetInformation* record) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (const CInterfacePtr<IAssetAccess>& asset : assets) {
    threads.emplace_back([&, access = static_cast<IAssetAccess*>(asset)] {
      while (!go) std::this_thread::yield();
      EXPECT_EQ(kcomSuccess, store->readAssetInformation(access, record));
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
}

#endif  // POSIX_FILE_STORE_TESTS_CATEGORY_RECORDING_H
