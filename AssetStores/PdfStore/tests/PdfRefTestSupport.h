// What the tests of stored references share: memory streams of the
// components, the saved bytes of a reference, record packs laid out by a
// test, and the two display texts of a reference.

#ifndef PDF_STORE_TESTS_PDF_REF_TEST_SUPPORT_H
#define PDF_STORE_TESTS_PDF_REF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "PdfPageTestSupport.h"
#include "comsComponentsFactory.h"
#include "upkPack.h"

// A memory stream of the components holding `bytes`.
inline CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (stream && !bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

inline std::string saved(IAssetRef* ref) {
  const CInterfacePtr<IDataStream> stream = streamOf("");
  EXPECT_EQ(kcomSuccess, ref->saveToStream(stream));
  return streamBytes(stream);
}

// The stream form of a record pack built by `fill`.
inline std::string recordBytes(const std::function<bool(unsigned char**)>& fill) {
  unsigned char** record = nullptr;
  EXPECT_TRUE(upkNewRec(&record) && fill(record));
  const CInterfacePtr<IDataStream> stream = streamOf("");
  EXPECT_TRUE(CPackUtils::writePackToDataStream(record, stream));
  upkDispose(record);
  return streamBytes(stream);
}

inline std::pair<std::string, std::string> display(IAssetRef* ref) {
  unsigned short* store = nullptr;
  unsigned short* item = nullptr;
  EXPECT_EQ(kcomSuccess, ref->getDisplayString(&store, &item));
  return {takeText(store), takeText(item)};
}

#endif  // PDF_STORE_TESTS_PDF_REF_TEST_SUPPORT_H
