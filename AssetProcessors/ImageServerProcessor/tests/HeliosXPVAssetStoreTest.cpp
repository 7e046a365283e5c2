// The XPV page store, the plug-in's second class, created through the
// component registry by class ID from the built module and initialised
// with the processor tests' host. Documents and their XPV previews are
// files the tests write (XPVFileBuilder.h of the OPI-server filter's tests
// lays the previews out block by block, with JPEG pictures the base
// library encodes) and reach through the POSIX file store's accesses.
// Records are the POSIX store tests' recording information, which answers
// ICategoryList.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IHeliosXPVAssetAccess.h"
#include "IMultiPageAssetAccess.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "ImageServerProcessorIDs.h"
#include "ImageServerTestHost.h"
#include "InstalledLocales.h"
#include "JPEGTestImages.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "XPVFileBuilder.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
// The POSIX store tests' record, which files assets under categories.
#include "../../../AssetStores/PosixFileStore/tests/CategoryRecording.h"

namespace helios_xpv_asset_store_test {

using namespace xpv_file;
typedef CInterfacePtr<IAssetAccess> tAccessRef;

template <class Interface>
CInterfacePtr<Interface> interfaceOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> found;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&found));
  return found;
}

std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

const std::string kQuarkDocument = std::string("\0\0MMXPR3", 8) + std::string(200, 'q');
std::string inDesignDocument() {
  std::string bytes(300, '\0');
  bytes.replace(0, 4, "\x06\x06\xED\xF5");
  bytes.replace(16, 8, "DOCUMENT");
  return bytes;
}

// A page of height `height` and width `width` (thousandths of an inch),
// with a picture `pixels` wide when not 0, its image links and fonts.
std::string page(u32 height, u32 width, u32 pixels, const std::vector<std::string>& links = {},
                 const std::vector<std::string>& fonts = {}) {
  std::vector<std::string> blocks = {block("PGSZ", be32(height) + be32(width))};
  if (pixels) blocks.push_back(block("JPEG", encodedImage(pixels, 4, 24)));
  if (!links.empty()) blocks.push_back(block("ILST", entries(links)));
  if (!fonts.empty()) blocks.push_back(block("FLST", entries(fonts)));
  return nested("PAGE", blocks);
}

class HeliosXPVAssetStore : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    const osFileSpec module(IMAGE_SERVER_PROCESSOR_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_HeliosXPVAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(store, IID_IPlugInModule)
                               ->initialize(static_cast<IAssetStoreMgr*>(&host), nullptr));
    inAsset = interfaceOf<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
    ASSERT_TRUE(inAsset);
  }
  void TearDown() override {
    inAsset = nullptr;
    store = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  tAccessRef fileOf(const std::string& name, const std::string& bytes) {
    folder.writeFile(name, bytes);
    tAccessRef made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, folder.path(name).c_str(), nullptr, &made));
    return made;
  }
  // Brochure.qxd with a preview of three pages 1000, 2000 and 3000
  // thousandths wide, the second with links, fonts and a picture.
  tAccessRef brochure() {
    fileOf("Brochure.xpv", file({page(500, 1000, 0),
                                 page(600, 2000, 7, {"a,b,Vol:pics:one.tif", "only,one", "x,y,Vol:two.eps"},
                                      {"Helvetica", "Times", "Helvetica"}),
                                 page(700, 3000, 0)}));
    return fileOf("Brochure.qxd", kQuarkDocument);
  }
  std::vector<tAccessRef> pagesOf(IAssetAccess* document) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, inAsset->openAssetParser(document, &parser));
    std::vector<tAccessRef> found;
    for (;;) {
      tAccessRef next;
      _GUID relation = {};
      if (!parser || parser->getNextRelatedAsset(&next, &relation) != kcomSuccess) break;
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      found.push_back(next);
    }
    return found;
  }
  static CInterfacePtr<IMultiPageAssetAccess> multi(IAssetAccess* page) {
    return interfaceOf<IMultiPageAssetAccess>(page, IID_IMultiPageAssetAccess);
  }

  TestFolder folder;
  CImageServerTestHost host{folder};
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

TEST_F(HeliosXPVAssetStore, NamesItselfAndItsFields) {
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(store, IID_IPlugInModule)->getUIName(0, &name));
  EXPECT_EQ("HELIOS XPV Pages", takeText(name));
  const CInterfacePtr<IFieldSupport> fields = interfaceOf<IFieldSupport>(store, IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = interfaceOf<IFieldSupport2>(store, IID_IFieldSupport2);
  const struct {
    const _GUID& field;
    unsigned type, flags;
  } rows[] = {{g_fidAssetName, 0, 558},         {g_fidAlmostUniqueAssetID, 2, 42}, {g_fidAssetCreationDate, 4, 40},
              {g_fidAssetModificationDate, 4, 40}, {g_fidAssetModificationID, 0, 42}, {g_fidPageNumber, 2, 2},
              {g_fidDocumentName, 0, 42},      {g_fidCategories, 0, 85}};
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  ASSERT_EQ(std::size(rows), count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID field = {};
    unsigned type = 99, flag = 0;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
    EXPECT_TRUE(field == rows[i].field) << i;
    ASSERT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(rows[i].type, type) << i;
    ASSERT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(rows[i].flags, flag) << i;
  }
}

TEST_F(HeliosXPVAssetStore, CatalogsTheDocumentAndItsPagesInOneCategory) {
  const tAccessRef document = brochure();
  const std::vector<tAccessRef> pages = pagesOf(document);
  ASSERT_EQ(3u, pages.size());
  CategoryRecording whole;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(document, &whole));
  EXPECT_EQ("QuarkXPress Documents:Brochure.qxd", whole.category());
  EXPECT_EQ(0, whole.integer(g_fidPageNumber));
  for (unsigned i = 0; i < pages.size(); ++i) {
    CategoryRecording record;
    EXPECT_EQ(kcomSuccess, store->readAssetInformation(pages[i], &record));
    EXPECT_EQ("QuarkXPress Documents:Brochure.qxd", record.category()) << i;
    EXPECT_EQ(int(i + 1), record.integer(g_fidPageNumber));
    EXPECT_EQ("Brochure.qxd", record.string(g_fidDocumentName));
  }
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, pages[1]->getNameInContainer(&name));
  EXPECT_EQ("Page 2 of Brochure.qxd", takeText(name));

  // Cataloging threads reading the pages at once make the category once.
  CategoryRecording shared;
  readAllAtOnce(store, {pages[0], pages[1], pages[2], document}, &shared);
  EXPECT_EQ(1u, shared.categories().size());

  // InDesign documents have a heading of their own; other files nothing.
  CategoryRecording indesign;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(fileOf("Book.indd", inDesignDocument()), &indesign));
  EXPECT_EQ("InDesign Documents:Book.indd", indesign.category());
  CategoryRecording other;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(fileOf("notes.txt", std::string(300, 'n')), &other));
  EXPECT_EQ(0u, other.countValues());
}

TEST_F(HeliosXPVAssetStore, PagesAnswerTheirPreviewsSizesLinksAndFonts) {
  const std::vector<tAccessRef> pages = pagesOf(brochure());
  ASSERT_EQ(3u, pages.size());
  double width = 0, height = 0, x = 0, y = 0;
  int colour = 0;
  ASSERT_EQ(kcomSuccess, multi(pages[1])->getImageInformation(&width, &height, &x, &y, &colour));
  EXPECT_DOUBLE_EQ(2.0, width);
  EXPECT_DOUBLE_EQ(0.6, height);
  EXPECT_DOUBLE_EQ(144, x);
  EXPECT_DOUBLE_EQ(144, y);
  EXPECT_EQ(2, colour);
  EXPECT_EQ(kcomSuccess, multi(pages[0])->getImageInformation(nullptr, &height, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(0.5, height);

  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, multi(pages[1])->getPixmap(0, 0, &pixmap));
  unsigned depth = 0, pixelsWide = 0, pixelsHigh = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&depth, &pixelsWide, &pixelsHigh));
  EXPECT_EQ(7u, pixelsWide);
  pixmap = nullptr;
  EXPECT_EQ(kcomFailure, multi(pages[1])->getPixmap(1, 0, &pixmap));
  EXPECT_EQ(kcomFailure, multi(pages[0])->getPixmap(0, 0, &pixmap));

  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, multi(pages[1])->getImageLinks(&text));
  // The reader's line feeds become returns in the base library's texts.
  EXPECT_EQ("Vol:pics:one.tif\rVol:two.eps", takeText(text));
  ASSERT_EQ(kcomSuccess, multi(pages[1])->getFontNames(&text));
  EXPECT_EQ("Helvetica\rTimes", takeText(text));
  EXPECT_EQ(kcomFailure, multi(pages[0])->getImageLinks(&text));
  EXPECT_EQ(kcomFailure, multi(pages[0])->getDocumentText(&text));
}

TEST_F(HeliosXPVAssetStore, PagesAreTheSameOnlyAsPagesOfThisStore) {
  const tAccessRef document = brochure();
  const std::vector<tAccessRef> first = pagesOf(document);
  const std::vector<tAccessRef> again = pagesOf(document);
  ASSERT_EQ(3u, first.size());
  const tAccessRef plain = fileOf("plain.txt", "text");
  const struct {
    const char* what;
    IAssetAccess* other;
    int same;
  } cases[] = {
      {"the same page walked again", again[0], 1},
      {"another page", first[1], 0},
      {"the document itself", document, 0},
      {"a plain file", plain, 0},
  };
  for (const auto& c : cases) {
    int same = 7;
    EXPECT_EQ(kcomSuccess, first[0]->isSameAsset(c.other, &same)) << c.what;
    EXPECT_EQ(c.same, same) << c.what;
  }
}

TEST_F(HeliosXPVAssetStore, DocumentsWithoutPagesOrPreviews) {
  fileOf("Empty.xpv", file({}));
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, inAsset->openAssetParser(fileOf("Empty.qxd", kQuarkDocument), &parser));
  tAccessRef next;
  _GUID relation = {};
  EXPECT_EQ(1, parser->getNextRelatedAsset(&next, &relation));

  const tAccessRef lone = fileOf("Lone.qxd", kQuarkDocument);
  parser = nullptr;
  EXPECT_EQ(kcomFailure, inAsset->openAssetParser(lone, &parser));
  // Its record is still filed under its category.
  CategoryRecording record;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(lone, &record));
  EXPECT_EQ("QuarkXPress Documents:Lone.qxd", record.category());
}

TEST_F(HeliosXPVAssetStore, ReferencesFindTheirPageAgain) {
  const tAccessRef document = brochure();
  const std::vector<tAccessRef> pages = pagesOf(document);
  ASSERT_EQ(3u, pages.size());
  CInterfacePtr<IAssetRef> ref;
  tAccessRef container;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(pages[2], &ref, &container));
  int same = 0;
  ASSERT_EQ(kcomSuccess, document->isSameAsset(container, &same));
  EXPECT_EQ(1, same);
  _GUID storeID = {};
  ASSERT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&storeID));
  EXPECT_TRUE(storeID == CLSID_HeliosXPVAssetStore);
  unsigned short* kind = nullptr;
  unsigned short* shown = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getDisplayString(&kind, &shown));
  EXPECT_EQ("HELIOS XPV", takeText(kind));
  EXPECT_EQ("Page 3", takeText(shown));

  CInterfacePtr<IDataStream> saved;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&saved));
  ASSERT_EQ(kcomSuccess, ref->saveToStream(saved));
  ASSERT_EQ(kcomSuccess, saved->setPos(0));
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(saved, &loaded));
  tAccessRef found;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, document, &found));
  ASSERT_EQ(kcomSuccess, found->isSameAsset(pages[2], &same));
  EXPECT_EQ(1, same);
  double width = 0;
  EXPECT_EQ(kcomSuccess, multi(found)->getImageInformation(&width, nullptr, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(3.0, width);

  // The preview now has one page: the saved third page answers nothing.
  fileOf("Brochure.xpv", file({page(500, 1000, 0)}));
  found = nullptr;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, document, &found));
  EXPECT_EQ(kcomFailure, multi(found)->getImageInformation(&width, nullptr, nullptr, nullptr, nullptr));
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomFailure, multi(found)->getPixmap(0, 0, &pixmap));

  // Only pages of this store make references.
  CInterfacePtr<IAssetRef> refused;
  EXPECT_EQ(kcomFailure, inAsset->createAssetRef(document, &refused, &container));
}

}  // namespace helios_xpv_asset_store_test
