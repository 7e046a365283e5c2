// What the InDesign filter's tests share: the filter plug-in fixture over
// the built InddImport, documents written into the test's folder by the
// builder of Import/tests, JPEG previews from the base library's encoder,
// and the pixmap and stream helpers the checks read with.

#ifndef INDD_IMPORT_TESTS_INDD_TEST_SUPPORT_H
#define INDD_IMPORT_TESTS_INDD_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CInddImport.h"
#include "CInterfacePtr.h"
#include "FilterPlugInTest.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "InDesignFileBuilder.h"
#include "JPEGTestImages.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace indd_test {

using indd_builder::CPackHandle;

inline unsigned widthOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? width : 0;
}

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A memory stream of the components holding `bytes`, rewound.
inline CInterfacePtr<IDataStream> memoryStreamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  return stream;
}

// A page pack of the information pack: its index, size in points and a
// JPEG preview `previewWidth` pixels wide (none for 0).
inline void fillPage(CPackHandle* page, int index, int width, int height, u32 previewWidth) {
  page->putLong(kInddPageNumberKey, index).putLong(kInddWidthKey, width).putLong(kInddHeightKey, height);
  if (previewWidth) page->putBytes(kInddPreviewJPEGKey, encodedImage(previewWidth, 8, 24));
}

class InddImportTest : public FilterPlugInTest {
 protected:
  InddImportTest() : FilterPlugInTest(INDD_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, CInddImport::guid) {}

  std::string file(const std::string& bytes, const std::string& fork = "") {
    const std::string name = "document" + std::to_string(m_files++) + ".indd";
    const std::string path = folder.writeFile(name, bytes);
    if (!fork.empty()) folder.writeFile(name + ".rsrc", fork);
    return path;
  }
  void setOption(const _GUID& option, int value) { options.integers[CMemoryOptions::key(option)] = value; }

 private:
  unsigned m_files = 0;
};

}  // namespace indd_test

#endif  // INDD_IMPORT_TESTS_INDD_TEST_SUPPORT_H
