// What the tests of the PDF stores' record fields share: the recording
// information of the POSIX store's tests, whose categories can also be
// added by path (or made to fail), and the date forms the stores derive.

#ifndef PDF_STORE_TESTS_PDF_RECORDING_INFORMATION_H
#define PDF_STORE_TESTS_PDF_RECORDING_INFORMATION_H

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "CStringUtils.h"
#include "CXString.h"
#include "RecordingAssetInformation.h"

inline std::string guidText(const _GUID& field) { return CXString(field).getCharBuf(); }

// The recording information of the POSIX store's tests, whose categories
// can also be added by path (or made to fail).
class PdfRecordingInformation final : public RecordingAssetInformation {
 public:
  using RecordingAssetInformation::addCategory;
  using RecordingAssetInformation::RecordingAssetInformation;
  void refuse(const _GUID& field) { refused.insert(guidText(field)); }
  tResultCode addCategory(unsigned short* path, int parent, int* id) override {
    ++adds;
    if (addFails) return tResultCode(0x80000008);
    *id = RecordingAssetInformation::addCategory(CXString(path).getCharBuf(), parent, 0);
    return kcomSuccess;
  }
  // The name of category `id`.
  std::string categoryName(int id) {
    for (const tCategory& category : categories())
      if (category.id == id) return category.name;
    return "<none>";
  }
  bool addFails = false;
  std::atomic<int> adds{0};
};

inline u32 hourless(u32 seconds) { return seconds - (seconds % 86400) / 3600 * 3600; }

inline std::string modificationText(u32 seconds) {
  CXString text;
  EXPECT_TRUE(CStringUtils::formatDateTimeUniversal(hourless(seconds), &text));
  return text.getCharBuf();
}

#endif  // PDF_STORE_TESTS_PDF_RECORDING_INFORMATION_H
