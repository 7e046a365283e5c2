// The InDesign page store, created through the component registry from
// the built InddPageStore plug-in and initialised with the filter tests'
// host as its asset-store manager. Documents are laid out byte by byte by
// the builder of Import/tests, with the information pack in their XMP
// packet, and delivered as assets by the built POSIX file store, as the
// cataloger does. Records are the POSIX store tests' recording
// information, which answers ICategoryList. The built InDesign filter
// reads the pages the store hands out, as the filter manager would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBaseAssetRef.h"
#include "CInDesignUtils.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterTestHost.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IInDesignAssetAccess.h"
#include "IMultiPageAssetAccess.h"
#include "IPack.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InDesignFileBuilder.h"
#include "InddPageStore.h"
#include "InstalledLocales.h"
#include "JPEGTestImages.h"
#include "OptionsDouble.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"
#include "comRegistry.h"
#include "uStringUtils.h"
// The POSIX store tests' record, which files assets under categories.
#include "../../PosixFileStore/tests/CategoryRecording.h"
// The filter's records, which take the fields of its table.
#include "RecordingAssetInformation.h"

namespace {

using namespace indd_builder;

// Drives the store from outside, through its component interfaces. The fixture registers the
// plug-ins, writes built documents into a temporary folder and opens them through the file store;
// pagesOf() then walks the parser, and the tests examine the accesses it collects. Page widths
// serve as fingerprints: each page of a document gets a different width, so a wrong page shows up
// as a wrong number. Saved references travel through memory streams, and the last test passes a
// page on to the import filter.
typedef CInterfacePtr<IAssetAccess> tAccessRef;

// {3353E900-AE42-11D3-8FD6-0080AD80C556}
constexpr _GUID kInddImportClass = {0x3353E900, 0xAE42, 0x11D3, {0x8F, 0xD6, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};
// {7A679216-871D-4551-86BE-F62DB8BAF526}
constexpr _GUID kAddTextOption = {0x7A679216, 0x871D, 0x4551, {0x86, 0xBE, 0xF6, 0x2D, 0xB8, 0xBA, 0xF5, 0x26}};

std::string utf8Of(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

template <class Interface>
CInterfacePtr<Interface> interfaceOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> part;
  // The query writes straight into the smart pointer, which then owns the reference. A null object
  // or a refused interface both give a null pointer, so callers that go on to use the result rely
  // on the interface being there.
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&part));
  return part;
}

unsigned widthOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  // Zero stands for a missing pixmap as well as for failed information, so a comparison with a
  // real width such as 612 covers both.
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? width : 0;
}

// A page pack of index `index`, `width` points wide, with a preview as
// many pixels wide when `preview` is set.
void fillPage(CPackHandle* page, int index, int width, bool preview = false) {
  // The index is zero-based, as the pack stores it. Sizes are in points at 72 to the inch: the
  // fixed height of 792 reads back as 11 inches, and a width of 612 as 8.5.
  page->putLong(kInddPageNumberKey, index).putLong(kInddWidthKey, width).putLong(kInddHeightKey, 792);
  if (preview) page->putBytes(kInddPreviewJPEGKey, encodedImage(u32(width), 8, 24));
}

// Builds a fresh store for each test and supplies the helpers that make documents and references.
// Set-up runs from strings to modules to objects, and tear-down lets go in the opposite direction.
class InddPageStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    for (const char* path : {ERROR_CLASSES_MODULE, POSIX_FILE_STORE_MODULE, INDD_PAGE_STORE_MODULE, INDD_IMPORT_MODULE}) {
      const osFileSpec module(path);
      // The classes can be created by identifier once their modules are registered, so this loop
      // has to run before the CoCreateInstance calls below. The path in the message tells which
      // module failed.
      ASSERT_EQ(1, comregRegisterModule(&module)) << path;
    }
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&fileStore)));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_InddPageStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    // The store gets its host here. Without it the store would have no object to ask for the
    // asset-store manager when it makes references.
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IPlugInModule>(store, IID_IPlugInModule)->initialize(host.unknown(), &storeOptions));
    // A second interface of the same store object, not another store; it therefore has to be let
    // go along with the first.
    inAsset = interfaceOf<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
    ASSERT_TRUE(inAsset);
  }
  void TearDown() override {
    // The interfaces are released before xStringExit(), so that the components do not outlive the
    // string support they were created under.
    inAsset = nullptr;
    store = nullptr;
    fileStore = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // The POSIX file access of `bytes` written to `name`.
  tAccessRef fileOf(const std::string& name, const std::string& bytes) {
    std::string path = folder.writeFile(name, bytes);
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, fileStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    EXPECT_EQ(kcomSuccess,
              interfaceOf<IUnixFileAssetAccess2>(access, IID_IUnixFileAssetAccess2)->setPathname(path.data()));
    return access;
  }
  // A document of pages `widths` (page i `widths[i]` points wide), in
  // list order.
  tAccessRef documentOf(const std::string& name, const std::vector<int>& widths, bool previews = false) {
    // Widths {100, 200} give two page packs, index 0 at 100 points and index 1 at 200, which the
    // store then presents as pages 1 and 2.
    CPackHandle pack, pages(true);
    for (size_t i = 0; i < widths.size(); ++i) {
      CPackHandle page;
      fillPage(&page, int(i), widths[i], previews);
      pages.append(page);
    }
    pack.putPack(kInddPageListKey, pages);
    return fileOf(name, documentWithPack(pack));
  }

  // Every page the parser lists, with its relation checked.
  std::vector<tAccessRef> pagesOf(IAssetAccess* document) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, inAsset->openAssetParser(document, &parser));
    std::vector<tAccessRef> found;
    for (;;) {
      tAccessRef page;
      _GUID relation = {};
      // Any result but success ends the loop, so an early failure looks like a short list. Tests
      // that index into the result check its size first. A parser that could not be opened gives
      // an empty list after the expectation above has failed.
      if (!parser || parser->getNextRelatedAsset(&page, &relation) != kcomSuccess) break;
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      found.push_back(page);
    }
    return found;
  }
  static double widthInches(IAssetAccess* page) {
    double width = 0;
    const CInterfacePtr<IMultiPageAssetAccess> multi = interfaceOf<IMultiPageAssetAccess>(page, IID_IMultiPageAssetAccess);
    // Just the width is asked for; the null arguments let a page without a height still answer.
    // The result -1 cannot be a real width, so a failure never passes for a measurement.
    return multi && multi->getImageInformation(&width, nullptr, nullptr, nullptr, nullptr) == kcomSuccess ? width : -1;
  }
  // The reference's bytes, through a memory stream of the components.
  static std::string saved(IAssetRef* ref) {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    EXPECT_EQ(kcomSuccess, ref->saveToStream(stream));
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, stream->getSize(&size));
    std::string bytes(size_t(size), '\0');
    // Saving leaves the position behind the last byte written, so the stream is rewound before it
    // is read back.
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    if (size) {
      EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
    }
    return bytes;
  }
  CInterfacePtr<IAssetRef> loaded(const std::string& bytes) {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
    // The store reads from the current position. Without this rewind it would start at the end of
    // the bytes just written and find no reference.
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomSuccess, store->createAssetRefFromStream(stream, &ref));
    return ref;
  }

  // Declared first and so destroyed last: members go in reverse order, and the folder outlasts the
  // store objects that opened files in it.
  TestFolder folder;
  // Before the host, which may hold what holds them.
  COptionsDouble storeOptions;
  // Declared before the interface pointers, so the host is still alive when any of them left over
  // from a failed set-up are released.
  CFilterTestHost host;
  CInterfacePtr<IAssetStore> fileStore, store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

TEST_F(InddPageStoreTest, NamesItselfAndItsFields) {
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(store, IID_IPlugInModule)->getUIName(0, &name));
  EXPECT_EQ("InDesign Page Store", utf8Of(name));
  const CInterfacePtr<IFieldSupport> fields = interfaceOf<IFieldSupport>(store, IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = interfaceOf<IFieldSupport2>(store, IID_IFieldSupport2);
  // The expected table is written out again instead of being shared with the store, so a changed
  // type, flag or position in the store's table fails here. The order counts, because fields are
  // fetched by index.
  const struct {
    const _GUID& field;
    unsigned type, flags;
  } rows[] = {{g_fidAssetName, 0, 0x22E},          {g_fidAlmostUniqueAssetID, 2, 0x2A},
              {g_fidAssetCreationDate, 4, 0x28},   {g_fidAssetModificationDate, 4, 0x28},
              {g_fidAssetModificationID, 0, 0x2A}, {g_fidPageNumber, 2, 0x02},
              {g_fidDocumentName, 0, 0x2A},        {g_fidCategories, 0, 0x55}};
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  ASSERT_EQ(std::size(rows), count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID field = {};
    // Neither starting value occurs in the rows, so a call that reports success without writing
    // its result is caught.
    unsigned type = 99, flag = 0;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
    EXPECT_TRUE(field == rows[i].field) << i;
    ASSERT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(rows[i].type, type) << i;
    ASSERT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(rows[i].flags, flag) << i;
  }
}

TEST_F(InddPageStoreTest, ListsThePagesByTheirNumbersWhateverTheirPositions) {
  // Positions 0, 1 and 2 hold the packs of pages 2, 1 and 0.
  CPackHandle pack, pages(true), first, second, third;
  fillPage(&first, 2, 300);
  fillPage(&second, 1, 200);
  fillPage(&third, 0, 100);
  pages.append(first).append(second).append(third);
  pack.putPack(kInddPageListKey, pages);
  const tAccessRef document = fileOf("shuffled.indd", documentWithPack(pack));
  const std::vector<tAccessRef> found = pagesOf(document);
  ASSERT_EQ(3u, found.size());
  // The widths follow the stored numbers, not the positions: page 1 is the pack with number 0,
  // which was appended last and is 100 points wide. Taking the packs by position would give 300 /
  // 72 first.
  const double expected[] = {100 / 72.0, 200 / 72.0, 300 / 72.0};
  for (unsigned i = 0; i < found.size(); ++i) {
    unsigned index = 0;
    ASSERT_EQ(kcomSuccess, interfaceOf<IMultiPageAssetAccess>(found[i], IID_IMultiPageAssetAccess)->getPageIndex(&index));
    // Two numberings meet here. The access counts from 1 and the pack from 0, so the first page
    // reports index 1 while its pack holds 0.
    EXPECT_EQ(i + 1, index);
    EXPECT_DOUBLE_EQ(expected[i], widthInches(found[i])) << "page " << i + 1;
    CInterfacePtr<IPack> info;
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IInDesignAssetAccess>(found[i], IID_IInDesignAssetAccess)->getInfoPack(&info));
    int number = -1;
    EXPECT_EQ(kcomSuccess, info->getLong(kInddPageNumberKey, &number));
    EXPECT_EQ(int(i), number);
  }
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, found[1]->getNameInContainer(&name));
  EXPECT_EQ("Page 2 of shuffled.indd", utf8Of(name));
}

TEST_F(InddPageStoreTest, DocumentsWithoutPagesHaveNoParser) {
  CPackHandle noList;
  noList.putLong(kInddWidthKey, 100);
  // Each document stops at a different stage: the first has no information pack, the second has a
  // pack without a page list, and the third is not an InDesign document at all.
  const tAccessRef cases[] = {fileOf("bare.indd", document({})), fileOf("nolist.indd", documentWithPack(noList)),
                              fileOf("text.txt", std::string(9000, 't'))};
  for (const tAccessRef& document : cases) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomFailure, inAsset->openAssetParser(document, &parser));
    EXPECT_FALSE(parser);
  }
}

TEST_F(InddPageStoreTest, APageGivesItsTextSizePreviewAndLinks) {
  CPackHandle pack, pages(true), page, links(true), noHeight;
  fillPage(&page, 0, 612, true);
  page.putText(kInddTextKey, "Page text");
  links.appendText("/Volumes/Art/one.tif").appendText("/Volumes/Art/two.psd");
  page.putPack(kInddPathLinksKey, links);
  // Page 2 is deliberately incomplete: it has a number and a width but no height, text, preview or
  // links, so each getter can be checked for failure beside a page that has everything.
  noHeight.putLong(kInddPageNumberKey, 1).putLong(kInddWidthKey, 144);
  pages.append(page).append(noHeight);
  pack.putPack(kInddPageListKey, pages);
  const std::vector<tAccessRef> found = pagesOf(fileOf("full.indd", documentWithPack(pack)));
  ASSERT_EQ(2u, found.size());
  const CInterfacePtr<IMultiPageAssetAccess> first = interfaceOf<IMultiPageAssetAccess>(found[0], IID_IMultiPageAssetAccess);
  const CInterfacePtr<IMultiPageAssetAccess> second = interfaceOf<IMultiPageAssetAccess>(found[1], IID_IMultiPageAssetAccess);

  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, first->getDocumentText(&text));
  EXPECT_EQ("Page text", utf8Of(text));
  EXPECT_EQ(kcomFailure, second->getDocumentText(&text));
  double width = 0, height = 0, xResolution = 0, yResolution = 0;
  int mode = 0;
  ASSERT_EQ(kcomSuccess, first->getImageInformation(&width, &height, &xResolution, &yResolution, &mode));
  // 612 / 72 gives 8.5 inches and 792 / 72 gives 11.
  EXPECT_DOUBLE_EQ(8.5, width);
  EXPECT_DOUBLE_EQ(11.0, height);
  EXPECT_DOUBLE_EQ(72.0, xResolution);
  EXPECT_DOUBLE_EQ(72.0, yResolution);
  EXPECT_EQ(2, mode);
  EXPECT_EQ(kcomFailure, second->getImageInformation(&width, &height, nullptr, nullptr, nullptr))
      << "no 'Hei ' when the height is asked for";
  // The same page answers when the width alone is wanted, 144 / 72 = 2, so a missing height
  // matters just to a caller who asks for it.
  EXPECT_EQ(kcomSuccess, second->getImageInformation(&width, nullptr, nullptr, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(2.0, width);

  CInterfacePtr<IPixmap> preview;
  // The third argument asks for 999, yet the result is still 612 wide: the stored preview comes
  // back in its own size and is not enlarged.
  ASSERT_EQ(kcomSuccess, first->getPixmap(0, 999, &preview));
  EXPECT_EQ(612u, widthOf(preview));
  EXPECT_EQ(kcomFailure, first->getPixmap(1, 0, &preview)) << "kind 0 only";
  EXPECT_EQ(kcomFailure, second->getPixmap(0, 0, &preview)) << "no preview";

  unsigned short* found_links = nullptr;
  ASSERT_EQ(kcomSuccess, first->getImageLinks(&found_links));
  // The links arrive as one string, in list order, with a line break between entries and none
  // after the last.
  EXPECT_EQ("/Volumes/Art/one.tif\n/Volumes/Art/two.psd", utf8Of(found_links));
  EXPECT_EQ(kcomFailure, second->getImageLinks(&found_links));
}

TEST_F(InddPageStoreTest, PagesAreTheSameOnlyInTheSameDocument) {
  const tAccessRef one = documentOf("one.indd", {100, 200});
  const tAccessRef other = documentOf("other.indd", {100, 200});
  // Listing the same document twice creates separate access objects, so the comparisons below
  // cannot succeed by pointer equality alone.
  const std::vector<tAccessRef> first = pagesOf(one), again = pagesOf(one), elsewhere = pagesOf(other);
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(2u, elsewhere.size());
  const struct {
    const char* what;
    IAssetAccess* other;
    int same;
  } cases[] = {
      {"the same page listed again", again[0], 1},
      {"another page of the document", again[1], 0},
      {"the same page number in another document", elsewhere[0], 0},
      {"the document itself", one, 0},
  };
  for (const auto& c : cases) {
    // The value 7 is neither answer, which exposes a call that succeeds without setting the
    // result. Being different is not an error: each case expects success, and the answer is in the
    // flag.
    int same = 7;
    EXPECT_EQ(kcomSuccess, first[0]->isSameAsset(c.other, &same)) << c.what;
    EXPECT_EQ(c.same, same) << c.what;
  }
}

TEST_F(InddPageStoreTest, PagesAndTheirDocumentShareOneCategory) {
  const tAccessRef document = documentOf("brochure.indd", {100, 200, 300});
  const std::vector<tAccessRef> pages = pagesOf(document);
  ASSERT_EQ(3u, pages.size());

  CategoryRecording page;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(pages[1], &page));
  EXPECT_EQ("InDesign Documents:brochure.indd", page.category());
  // pages[1] is the second entry of a zero-based vector and therefore page 2.
  EXPECT_EQ(2, page.integer(g_fidPageNumber));
  EXPECT_EQ("brochure.indd", page.string(g_fidDocumentName));
  EXPECT_EQ("Page 2 of brochure.indd", page.string(g_fidAssetName));

  CategoryRecording whole;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(document, &whole));
  EXPECT_EQ("InDesign Documents:brochure.indd", whole.category());
  EXPECT_EQ(0, whole.integer(g_fidPageNumber));

  // A document without information pack is still filed, with page number 0.
  CategoryRecording bare;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(fileOf("bare.indd", indd_builder::document({})), &bare));
  EXPECT_EQ("InDesign Documents:bare.indd", bare.category());
  EXPECT_EQ(0, bare.integer(g_fidPageNumber));

  CategoryRecording other;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(fileOf("notes.txt", std::string(300, 'n')), &other));
  // A text file leaves the record completely untouched; even the page number 0 given to documents
  // is absent, though the call itself succeeds.
  EXPECT_EQ(0u, other.countValues());

  // Cataloging threads reading the pages at once make the category once.
  CategoryRecording shared;
  // The three pages and the document lead to the same category name. If looking it up and adding
  // it were not one locked step, two threads could both miss it and both add it.
  readAllAtOnce(store, {pages[0], pages[1], pages[2], document}, &shared);
  EXPECT_EQ(1u, shared.categories().size());
}

TEST_F(InddPageStoreTest, ReferencesFindTheirPageAgain) {
  const tAccessRef document = documentOf("refs.indd", {100, 200, 300});
  const std::vector<tAccessRef> pages = pagesOf(document);
  ASSERT_EQ(3u, pages.size());
  CInterfacePtr<IAssetRef> ref;
  tAccessRef container;
  // One call returns both levels: the reference names the page, and the container is the document
  // that has to be supplied again when the reference is resolved.
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(pages[2], &ref, &container));
  int same = 0;
  ASSERT_EQ(kcomSuccess, document->isSameAsset(container, &same));
  EXPECT_EQ(1, same) << "the level above is the document";
  _GUID classID = {};
  ASSERT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&classID));
  EXPECT_TRUE(classID == CLSID_InddPageStore);
  unsigned short *kind = nullptr, *text = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getDisplayString(&kind, &text));
  EXPECT_EQ("InDesign Documents", utf8Of(kind));
  // The display text leaves out the document, unlike the page's own name, which has the form "Page
  // 3 of refs.indd".
  EXPECT_EQ("Page 3", utf8Of(text));

  // Saving and loading proves that the bytes alone are enough. The new object has never seen the
  // page access, so the page found below comes from the stored number and the document passed in.
  const CInterfacePtr<IAssetRef> reloaded = loaded(saved(ref));
  ASSERT_TRUE(reloaded);
  tAccessRef again;
  ASSERT_EQ(kcomSuccess, reloaded->getAccess(0, document, &again));
  // Page 3 is the one 300 points wide; the width shows that the right pack was found, and
  // isSameAsset() then confirms the identity.
  EXPECT_DOUBLE_EQ(300 / 72.0, widthInches(again));
  ASSERT_EQ(kcomSuccess, pages[2]->isSameAsset(again, &same));
  EXPECT_EQ(1, same);

  EXPECT_EQ(kcomFailure, inAsset->createAssetRef(document, &ref, &container)) << "a document is no page";
}

TEST_F(InddPageStoreTest, PageNumbersOutsideTheListGiveNoAccess) {
  const tAccessRef document = documentOf("three.indd", {100, 200, 300});
  // Valid numbers for this document are 1 to 3, so 0 and 4 lie just outside each end and -1 tests
  // a negative stored value. All three references load; it is getAccess() that refuses them.
  for (const int number : {0, 4, -1}) {
    CPackHandle stored;
    stored.putText(CBaseAssetRef::kHostNameKey, "three.indd").putLong(CBaseAssetRef::kPageIndexKey, number);
    const CInterfacePtr<IAssetRef> ref = loaded(stored.streamBytes());
    ASSERT_TRUE(ref);
    tAccessRef page;
    EXPECT_EQ(kcomFailure, ref->getAccess(0, document, &page)) << number;
    EXPECT_FALSE(page);
  }
  // The counter-check: a reference built by hand in the same way, but with number 3, does resolve.
  // The failures above are therefore due to the numbers and not to the layout of the stored pack.
  CPackHandle stored;
  stored.putText(CBaseAssetRef::kHostNameKey, "three.indd").putLong(CBaseAssetRef::kPageIndexKey, 3);
  tAccessRef page;
  EXPECT_EQ(kcomSuccess, loaded(stored.streamBytes())->getAccess(0, document, &page));
  EXPECT_DOUBLE_EQ(300 / 72.0, widthInches(page));
}

// The filter reads a page through the page the store made (its second
// format row), as the filter manager hands it the store's assets.
TEST_F(InddPageStoreTest, TheFilterReadsAPageThroughItsAccess) {
  // Before the filter, which keeps them until its final release.
  COptionsDouble filterOptions;
  // The option is set before the filter is initialised with these options, so it is in place by
  // the time the page text is read.
  filterOptions.setInteger(kAddTextOption, 1);
  CInterfacePtr<IFilter1> filter;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(kInddImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
  ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(filter, IID_IPlugInModule)->initialize(host.unknown(), &filterOptions));

  CPackHandle pack, pages(true), page;
  fillPage(&page, 0, 144, true);
  page.putText(kInddTextKey, "Words on the page");
  pages.append(page);
  pack.putPack(kInddPageListKey, pages);
  const std::vector<tAccessRef> found = pagesOf(fileOf("read.indd", documentWithPack(pack)));
  ASSERT_EQ(1u, found.size());
  // The record takes its fields from the filter itself, so the filter has to exist before the
  // record is made.
  CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(found[0], 1, &info));
  // The filter reports inches too: 144 / 72 = 2 for the width and 792 / 72 = 11 for the height.
  EXPECT_DOUBLE_EQ(2.0, info.real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11.0, info.real(g_fidHeight));
  EXPECT_EQ("Words on the page", info.text(g_fidDocumentText));
  EXPECT_EQ("InDesign Page", info.text(g_fidFileFormat));
  EXPECT_EQ(144u, widthOf(info.pixmap(g_fidThumbnail)));
  // The second argument selects the format row. Row 1 accepted this page above, while row 0 is for
  // whole documents and has to refuse it.
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(found[0], 0, &info)) << "a page is no document";
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(found[0], 1, IID_IPixmap, 0, 0, &out));
  CInterfacePtr<IPixmap> preview;
  preview = static_cast<IPixmap*>(out);
  // Assigning to the smart pointer added a reference of its own, so the one handed out through the
  // raw pointer is given back here; otherwise the pixmap would leak.
  static_cast<IPixmap*>(out)->Release();
  EXPECT_EQ(144u, widthOf(preview)) << "the page's own preview";
}

}  // namespace
