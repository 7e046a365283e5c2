// The QuarkXPress server store, created through the component registry by
// class ID from the built QuarkServerStore plug-in and initialised with
// the filter tests' host as its asset-store manager and options holding
// the server address. Project files are the QuarkXPress header bytes
// written here and delivered by the built POSIX file store, as the
// cataloger does; the server is scripted on 127.0.0.1
// (ScriptedHTTPServer.h), one reply per request in order. Records are the
// POSIX store tests' recording information, which answers ICategoryList.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IMultiPageAssetAccess.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IQuarkDDSAssetAccess.h"
#include "InDesignFileBuilder.h"
#include "QuarkDDSAssetRef.h"
#include "QuarkDDSAssetStore.h"
#include "QuarkDDSTestImages.h"
#include "QuarkServerPlugInTest.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
// The POSIX store tests' record, which files assets under categories.
#include "../../PosixFileStore/tests/CategoryRecording.h"

// A record that keeps the first integer given for a field, as the
// cataloger's records do.
class FirstValueRecording : public CategoryRecording {
 public:
  // A repeated value is dropped but still answered with success, so the writer cannot tell. Checks
  // on integer fields therefore see the first value written, not the last.
  tResultCode setFieldIntegerValue(_GUID field, int value) override {
    return has(field) ? kcomSuccess : CategoryRecording::setFieldIntegerValue(field, value);
  }
};

// Each test gets a fresh store, already initialised. A test usually scripts the server's replies,
// calls serveAt, drives the store through the helpers below and then compares the paths the server
// saw. The helpers list the items inside an asset, read an item's page, layout and name, and turn
// references into bytes and back. Accesses keep the uploaded project on the server, so tests that
// check the final "/delete/" hold them in an inner block.
class QuarkDDSAssetStoreTest : public QuarkServerPlugInTest {
 protected:
  // The page index of an access that stands for a whole layout. As a signed 32-bit integer the
  // same bits are -1, which is the page number a layout's saved reference holds.
  static constexpr unsigned kWholeLayout = 0xFFFFFFFF;

  void SetUp() override {
    QuarkServerPlugInTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_QuarkDDSAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    // The store is given the address of `options`, so a server address that a test sets or empties
    // later takes effect without a new initialisation.
    ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(store, IID_IPlugInModule)->initialize(host.unknown(), &options));
    inAsset = interfaceOf<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
    ASSERT_TRUE(inAsset);
  }
  // The interface pointers are released before the base fixture is taken down, so the store does
  // not outlive what it was initialised with.
  void TearDown() override {
    inAsset = nullptr;
    store = nullptr;
    QuarkServerPlugInTest::TearDown();
  }

  // The project information of layouts named and paged as given.
  static std::string projectInfo(const std::vector<std::pair<std::string, int>>& layouts) {
    std::string body = "<PROJINFO>";
    for (const auto& [name, pages] : layouts) {
      // Names go into the markup as they are, so a name passed here must not contain "<" or "&".
      body += "<LAYOUT><NAME>" + name + "</NAME><PAGES>" + std::to_string(pages) + "</PAGES></LAYOUT>";
    }
    return ok(body + "</PROJINFO>");
  }
  // 0 stands for "no such interface" or a failed call. It cannot be mistaken for a page, since
  // pages count from 1 and a whole layout gives kWholeLayout.
  static unsigned pageIndexOf(IAssetAccess* access) {
    unsigned index = 0;
    const CInterfacePtr<IMultiPageAssetAccess> page =
        interfaceOf<IMultiPageAssetAccess>(access, IID_IMultiPageAssetAccess);
    return page && page->getPageIndex(&index) == kcomSuccess ? index : 0;
  }
  // 0 again means no answer, as layouts count from 1.
  static unsigned layoutOf(IAssetAccess* access) {
    unsigned layout = 0;
    const CInterfacePtr<IQuarkDDSAssetAccess> ours =
        interfaceOf<IQuarkDDSAssetAccess>(access, IID_IQuarkDDSAssetAccess);
    return ours && ours->getLayoutIndex(&layout) == kcomSuccess ? layout : 0;
  }
  static std::string nameOf(IAssetAccess* access) {
    unsigned short* name = nullptr;
    return access->getNameInContainer(&name) == kcomSuccess ? utf8Of(name) : "<failed>";
  }
  // Every item the parser of `host` lists, with its relation checked.
  std::vector<tAccessRef> itemsOf(IAssetAccess* host) {
    CInterfacePtr<IAssetParser> parser;
    // EXPECT instead of ASSERT, because ASSERT returns without a value and this helper has to
    // return a list. The null test in the loop then ends the walk after a failed opening.
    EXPECT_EQ(kcomSuccess, inAsset->openAssetParser(host, &parser));
    std::vector<tAccessRef> found;
    for (;;) {
      // A new item for each round, so the list gets its own reference and nothing is carried over
      // from the item before.
      tAccessRef item;
      _GUID relation = {};
      if (!parser || parser->getNextRelatedAsset(&item, &relation) != kcomSuccess) break;
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      found.push_back(item);
    }
    return found;
  }
  static std::string saved(IAssetRef* ref) {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    EXPECT_EQ(kcomSuccess, ref->saveToStream(stream));
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, stream->getSize(&size));
    std::string bytes(size_t(size), '\0');
    // Writing left the position at the end of the stream; without going back to 0 the read would
    // find no bytes.
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    if (size) {
      EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
    }
    return bytes;
  }
  // The reference the store makes from `bytes`; null when it refuses them.
  CInterfacePtr<IAssetRef> loaded(const std::string& bytes) {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    CInterfacePtr<IAssetRef> ref;
    // The pointer is cleared on failure whatever the call left in it, so callers can test the
    // result alone.
    if (store->createAssetRefFromStream(stream, &ref) != kcomSuccess) ref = nullptr;
    return ref;
  }
  // Builds the stored form of a reference: one record inside an outer pack, with page, layout,
  // host name and, unless null, layout name. Tests compare it byte for byte with what saved()
  // returns, and pass page -1 for a whole layout.
  static std::string referenceBytes(int page, const char* hostName, const char* layoutName, int layout = 1) {
    indd_builder::CPackHandle outer, inner;
    inner.putLong(CQuarkDDSAssetRef::kPageKey, page).putLong(CQuarkDDSAssetRef::kLayoutKey, layout);
    inner.putText(CQuarkDDSAssetRef::kHostNameKey, hostName);
    if (layoutName) inner.putText(CQuarkDDSAssetRef::kLayoutNameKey, layoutName);
    outer.putPack(CQuarkDDSAssetRef::kRecordKey, inner);
    return outer.streamBytes();
  }

  // Two interfaces of one store object; `inAsset` is obtained from `store` and released before it.
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

TEST_F(QuarkDDSAssetStoreTest, NamesItselfAndItsFields) {
  const CInterfacePtr<IPlugInModule> module = interfaceOf<IPlugInModule>(store, IID_IPlugInModule);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("QuarkXPress Server Layouts", utf8Of(name));
  // The two answers belong together: 1 says that there is no setup, so the dialog call below can
  // only refuse.
  EXPECT_EQ(1, module->hasSetup());
  int changed = 0;
  EXPECT_EQ(kcomNotImplemented, module->showSetupDialog(&changed));
  expectFieldTable(store, {{g_fidAssetName, 0, 0x22E},
                           {g_fidAlmostUniqueAssetID, 2, 0x2A},
                           {g_fidAssetCreationDate, 4, 0x28},
                           {g_fidAssetModificationDate, 4, 0x28},
                           {g_fidAssetModificationID, 0, 0x2A},
                           {g_fidPageNumber, 2, 0x02},
                           {g_fidDocumentName, 0, 0x2A},
                           {g_fidCategories, 0, 0x55}});
}

TEST_F(QuarkDDSAssetStoreTest, AProjectListsItsLayoutsAndALayoutItsPagesFromOneUpload) {
  // Five replies in all: uploadOf supplies those for server information, upload, document
  // information and project information, and the empty one answers the deletion.
  ScriptedHTTPServer scripted(
      uploadOf(projectInfo({{"Print", 2}, {"Web", 3}, {"Mail", 1}}), {ScriptedHTTPServer::kEmptyOK}));
  serveAt(scripted);
  const tAccessRef project = projectOf("brochure.qxd");
  {
    // The layouts and pages live in this block. Leaving it releases them, and the release of the
    // last one sends the "/delete/" checked below.
    const std::vector<tAccessRef> layouts = itemsOf(project);
    ASSERT_EQ(3u, layouts.size());
    for (unsigned i = 0; i < layouts.size(); ++i) {
      EXPECT_EQ(kWholeLayout, pageIndexOf(layouts[i])) << i;
      EXPECT_EQ(i + 1, layoutOf(layouts[i])) << i;
    }
    EXPECT_EQ("Web of brochure.qxd", nameOf(layouts[1]));
    // "Web" is the second layout, so its three pages must report layout 2 and page indexes 1 to 3.
    // Listing them takes the page count already received and sends nothing new.
    const std::vector<tAccessRef> pages = itemsOf(layouts[1]);
    ASSERT_EQ(3u, pages.size());
    for (unsigned i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(i + 1, pageIndexOf(pages[i])) << i;
      EXPECT_EQ(2u, layoutOf(pages[i])) << i;
    }
    EXPECT_EQ("Page 3 of Web of brochure.qxd", nameOf(pages[2]));
    // A page's pages are not listed: only layouts and project files parse.
    CInterfacePtr<IAssetParser> parser;
    // The refusal is quiet: failure, no parser and no error recorded, unlike the missing server
    // address in the next test, which records error 10.
    EXPECT_EQ(kcomFailure, inAsset->openAssetParser(pages[0], &parser));
    EXPECT_FALSE(parser);
    EXPECT_EQ(0u, takeError());
    // Four requests make up the upload. A fifth at this point would be a deletion while layouts
    // and pages are still held.
    scripted.waitForRequests(4);
    EXPECT_EQ(4u, scripted.requests().size()) << "the project is still on the server";
  }
  EXPECT_EQ((std::vector<std::string>{"/getserverinfo", "/addfile/", "/getdocinfo/", "/getprojinfo/", "/delete/"}),
            requestPaths(scripted))
      << "one upload, deleted when the last layout and page went";
}

TEST_F(QuarkDDSAssetStoreTest, OnlyProjectFilesAndLayoutsParseAndOnlyWithAServer) {
  const tAccessRef project = projectOf("p.qxd");
  CInterfacePtr<IAssetParser> parser;
  // The project itself is valid here; without an address the store refuses it with error 10 before
  // any server exists.
  EXPECT_EQ(kcomFailure, inAsset->openAssetParser(project, &parser)) << "no server address";
  EXPECT_EQ(10u, takeError());

  ScriptedHTTPServer scripted({});
  serveAt(scripted);
  // Three hundred letters "n" carry no QuarkXPress header, so the file is turned down locally and
  // without an error.
  EXPECT_EQ(kcomFailure, inAsset->openAssetParser(fileOf("notes.txt", std::string(300, 'n')), &parser));
  EXPECT_EQ(0u, takeError());
  EXPECT_FALSE(parser);
  EXPECT_TRUE(requestPaths(scripted).empty()) << "a file that is no project is not sent";
  // A server that takes no connection: the upload fails, and so the parser.
  EXPECT_EQ(kcomFailure, inAsset->openAssetParser(project, &parser));
  EXPECT_FALSE(parser);
}

TEST_F(QuarkDDSAssetStoreTest, RecordsGetPageNumbersIdentitiesAndCategories) {
  // Declared before the accesses, so it is destroyed after them: their release at the end of the
  // test still finds a server to answer the deletion.
  ScriptedHTTPServer scripted(uploadOf(projectInfo({{"Print", 2}, {"Web", 1}}), {ScriptedHTTPServer::kEmptyOK}));
  serveAt(scripted);
  const tAccessRef project = projectOf("catalog.qxd");
  const std::vector<tAccessRef> layouts = itemsOf(project);
  ASSERT_EQ(2u, layouts.size());
  const std::vector<tAccessRef> print = itemsOf(layouts[0]), web = itemsOf(layouts[1]);
  ASSERT_EQ(2u, print.size());
  ASSERT_EQ(1u, web.size());

  FirstValueRecording layout;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(layouts[1], &layout));
  EXPECT_EQ("QuarkXPress Projects:catalog.qxd:Web", layout.category());
  // A whole layout is filed with page number 0, although its access reports kWholeLayout as page
  // index.
  EXPECT_EQ(0, layout.integer(g_fidPageNumber));
  EXPECT_EQ("Web of catalog.qxd", layout.string(g_fidAssetName));
  EXPECT_EQ("catalog.qxd", layout.string(g_fidDocumentName));

  FirstValueRecording firstOfPrint, firstOfWeb, second;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(print[0], &firstOfPrint));
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(web[0], &firstOfWeb));
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(print[1], &second));
  EXPECT_EQ("QuarkXPress Projects:catalog.qxd:Print", firstOfPrint.category());
  EXPECT_EQ("QuarkXPress Projects:catalog.qxd:Web", firstOfWeb.category());
  EXPECT_EQ(1, firstOfPrint.integer(g_fidPageNumber));
  EXPECT_EQ(2, second.integer(g_fidPageNumber));
  EXPECT_EQ("Page 1 of Print of catalog.qxd", firstOfPrint.string(g_fidAssetName));
  // The differences show how the numbers are built: a step of one layout adds 65536 and a step of
  // one page adds 1. Page 1 of layout 2 is thus 65536 above page 1 of layout 1, and layout 2 with
  // page 0 is 65536 - 1 = 65535 above it. The starting value itself is not checked.
  EXPECT_EQ(65536, firstOfWeb.integer(g_fidAlmostUniqueAssetID) - firstOfPrint.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(1, second.integer(g_fidAlmostUniqueAssetID) - firstOfPrint.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(65535, layout.integer(g_fidAlmostUniqueAssetID) - firstOfPrint.integer(g_fidAlmostUniqueAssetID))
      << "layout 2 with page number 0 against layout 1 page 1";

  // The project file can be read as a record too. Its category ends at the file name, one level
  // above the layouts' categories.
  FirstValueRecording whole;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(project, &whole));
  EXPECT_EQ("QuarkXPress Projects:catalog.qxd", whole.category());
  EXPECT_EQ(0, whole.integer(g_fidPageNumber));

  CategoryRecording other;
  // A foreign file is no failure: the call succeeds and leaves the record without a single value.
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(fileOf("notes.txt", std::string(300, 'n')), &other));
  EXPECT_EQ(0u, other.countValues());

  // Cataloging threads filing the pages of one layout make its category once.
  CategoryRecording shared;
  // All three accesses belong to "Print", so they need the same category. If the threads did not
  // agree on who creates it, the record would end up with more than one.
  readAllAtOnce(store, {print[0], print[1], layouts[0]}, &shared);
  EXPECT_EQ(1u, shared.categories().size());
}

TEST_F(QuarkDDSAssetStoreTest, ReferencesFindTheirLayoutOrPageAgain) {
  const std::string information = projectInfo({{"Print", 2}, {"Web", 3}});
  // Ten replies: four for the first upload, four for the second, which comes when the layout
  // reference is resolved, and two for deleting both server copies.
  ScriptedHTTPServer scripted(
      uploadOf(information, uploadOf(information, {ScriptedHTTPServer::kEmptyOK, ScriptedHTTPServer::kEmptyOK})));
  serveAt(scripted);
  const tAccessRef project = projectOf("refs.qxd");
  {
    const std::vector<tAccessRef> layouts = itemsOf(project);
    ASSERT_EQ(2u, layouts.size());
    const std::vector<tAccessRef> pages = itemsOf(layouts[1]);
    ASSERT_EQ(3u, pages.size());

    CInterfacePtr<IAssetRef> layoutRef, pageRef;
    tAccessRef above;
    ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(layouts[1], &layoutRef, &above));
    int same = 0;
    // The project is compared with isSameAsset, since the store may answer with another access to
    // the same file. For the page below, the layout must be the very same object, so the pointers
    // are compared.
    ASSERT_EQ(kcomSuccess, project->isSameAsset(above, &same));
    EXPECT_EQ(1, same) << "a layout's level above is the project";
    // The host name stored is that of the level above: the project file for a layout, and "Web of
    // refs.qxd" for a page of that layout.
    EXPECT_EQ(referenceBytes(-1, "refs.qxd", "Web", 2), saved(layoutRef));
    ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(pages[1], &pageRef, &above));
    EXPECT_EQ(static_cast<IAssetAccess*>(layouts[1]), static_cast<IAssetAccess*>(above))
        << "a page's level above is its layout";
    EXPECT_EQ(referenceBytes(2, "Web of refs.qxd", "Web", 2), saved(pageRef));
    _GUID classID = {};
    ASSERT_EQ(kcomSuccess, pageRef->getAssetStoreCLSID(&classID));
    EXPECT_TRUE(classID == CLSID_QuarkDDSAssetStore);

    unsigned short *kind = nullptr, *text = nullptr;
    ASSERT_EQ(kcomSuccess, layoutRef->getDisplayString(&kind, &text));
    EXPECT_EQ("QuarkXPress Projects", utf8Of(kind));
    EXPECT_EQ("Web", utf8Of(text));
    ASSERT_EQ(kcomSuccess, pageRef->getDisplayString(&kind, &text));
    EXPECT_EQ("QuarkXPress Projects", utf8Of(kind));
    EXPECT_EQ("Page 2 of Web", utf8Of(text));

    // A page resolves inside its layout, sharing the layout's upload.
    const CInterfacePtr<IAssetRef> pageAgain = loaded(saved(pageRef));
    ASSERT_TRUE(pageAgain);
    tAccessRef page;
    // The host passed in has to be the level the reference was made from, here the layout. The
    // page found is a new access, equal to pages[1] and to no other.
    ASSERT_EQ(kcomSuccess, pageAgain->getAccess(0, layouts[1], &page));
    ASSERT_EQ(kcomSuccess, pages[1]->isSameAsset(page, &same));
    EXPECT_EQ(1, same);
    ASSERT_EQ(kcomSuccess, pages[2]->isSameAsset(page, &same));
    EXPECT_EQ(0, same);
    ASSERT_EQ(kcomSuccess, layouts[1]->isSameAsset(page, &same));
    EXPECT_EQ(0, same) << "a layout is not one of its pages";
    // Still the four requests of the first upload, so resolving the page sent nothing.
    EXPECT_EQ(4u, scripted.requests().size());

    // A layout resolves inside the project file, which is uploaded again.
    const CInterfacePtr<IAssetRef> layoutAgain = loaded(saved(layoutRef));
    ASSERT_TRUE(layoutAgain);
    tAccessRef layout;
    // Starting from the project file there is no server copy to share, so requests five to eight
    // upload it again. The layout found must still equal the one from the first upload: equality
    // does not depend on the server copy.
    ASSERT_EQ(kcomSuccess, layoutAgain->getAccess(0, project, &layout));
    ASSERT_EQ(kcomSuccess, layouts[1]->isSameAsset(layout, &same));
    EXPECT_EQ(1, same);
    ASSERT_EQ(kcomSuccess, layouts[0]->isSameAsset(layout, &same));
    EXPECT_EQ(0, same);

    EXPECT_EQ(kcomFailure, inAsset->createAssetRef(project, &layoutRef, &above)) << "a project is no layout";
    // The page numbers agree here and the layouts differ, so this fails if a comparison looks at
    // the page alone.
    const std::vector<tAccessRef> printPages = itemsOf(layouts[0]);
    ASSERT_EQ(2u, printPages.size());
    ASSERT_EQ(kcomSuccess, pages[0]->isSameAsset(printPages[0], &same));
    EXPECT_EQ(0, same) << "page 1 of another layout";

    // An upload that already exists does not help: with the address emptied, making a reference
    // for one of its pages is refused.
    options.set(OID_QUARK_DDS_ADDRESS, "");
    EXPECT_EQ(kcomFailure, inAsset->createAssetRef(pages[0], &pageRef, &above));
    EXPECT_EQ(10u, takeError()) << "no server address";
  }
  const std::vector<std::string> paths = requestPaths(scripted);
  // 4 + 4 + 2 requests. The deletions come last because both server copies were in use until the
  // block ended.
  ASSERT_EQ(10u, paths.size());
  EXPECT_EQ("/delete/", paths[8]);
  EXPECT_EQ("/delete/", paths[9]);
}

TEST_F(QuarkDDSAssetStoreTest, StoredReferencesNeedTheirRecordPageAndHost) {
  indd_builder::CPackHandle flat, noPage, noHost, wrongType, noPageInner, noHostInner, wrongInner;
  // Each pack breaks one rule and keeps to the others. This one has a page and a host name, but at
  // the top level instead of inside the record.
  flat.putLong(CQuarkDDSAssetRef::kPageKey, 1).putText(CQuarkDDSAssetRef::kHostNameKey, "p.qxd");
  noPageInner.putLong(CQuarkDDSAssetRef::kLayoutKey, 1).putText(CQuarkDDSAssetRef::kHostNameKey, "p.qxd");
  noPage.putPack(CQuarkDDSAssetRef::kRecordKey, noPageInner);
  noHostInner.putLong(CQuarkDDSAssetRef::kPageKey, 1).putLong(CQuarkDDSAssetRef::kLayoutKey, 1);
  noHost.putPack(CQuarkDDSAssetRef::kRecordKey, noHostInner);
  // The page is present but stored as the text "1"; it must be a number and is not converted.
  wrongInner.putText(CQuarkDDSAssetRef::kPageKey, "1").putText(CQuarkDDSAssetRef::kHostNameKey, "p.qxd");
  wrongType.putPack(CQuarkDDSAssetRef::kRecordKey, wrongInner);
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"no 'QXPD' record", flat.streamBytes()}, {"no 'PNum'", noPage.streamBytes()},
      {"no 'HNam'", noHost.streamBytes()},      {"a 'PNum' that is text", wrongType.streamBytes()},
      {"no pack at all", "not a pack"},         {"a cut pack", referenceBytes(1, "p.qxd", "Print").substr(0, 20)},
  };
  // The description is printed on failure, as the loop would otherwise not tell which pack was
  // accepted.
  for (const auto& c : refused) EXPECT_FALSE(loaded(c.bytes)) << c.what;

  // Without a server the reference is made, but it cannot be resolved.
  const tAccessRef project = projectOf("p.qxd");
  const CInterfacePtr<IAssetRef> unresolved = loaded(referenceBytes(-1, "p.qxd", "Print"));
  ASSERT_TRUE(unresolved);
  tAccessRef access;
  // Loading needs no server and succeeds; the address is first needed here, and its absence is
  // reported as error 10.
  EXPECT_EQ(kcomFailure, unresolved->getAccess(0, project, &access));
  EXPECT_EQ(10u, takeError());

  // Without 'LNum' the layout is 0, which no project has: nothing is sent.
  ScriptedHTTPServer scripted({});
  serveAt(scripted);
  indd_builder::CPackHandle noLayout, noLayoutInner;
  noLayoutInner.putLong(CQuarkDDSAssetRef::kPageKey, -1).putText(CQuarkDDSAssetRef::kHostNameKey, "p.qxd");
  noLayout.putPack(CQuarkDDSAssetRef::kRecordKey, noLayoutInner);
  const CInterfacePtr<IAssetRef> layoutless = loaded(noLayout.streamBytes());
  ASSERT_TRUE(layoutless);
  // The address is set by now, so the failure comes from layout 0 alone, and the empty request
  // list shows that it is found before the upload.
  EXPECT_EQ(kcomFailure, layoutless->getAccess(0, project, &access));
  EXPECT_TRUE(requestPaths(scripted).empty());

  // A reference without a layout name writes no 'LNam'.
  const CInterfacePtr<IAssetRef> nameless = loaded(referenceBytes(3, "Layout 1 of p.qxd", nullptr));
  ASSERT_TRUE(nameless);
  // Loading and saving again must give the same bytes, so the missing name is not turned into an
  // empty entry.
  EXPECT_EQ(referenceBytes(3, "Layout 1 of p.qxd", nullptr), saved(nameless));
  unsigned short *kind = nullptr, *text = nullptr;
  ASSERT_EQ(kcomSuccess, nameless->getDisplayString(&kind, &text));
  // The caller owns both strings. The first is not examined here, so it is disposed of directly.
  uStringDispose(kind);
  EXPECT_EQ("Page 3", utf8Of(text));
  // Page index 0 is no page: nothing to save or show.
  const CInterfacePtr<IAssetRef> pageless = loaded(referenceBytes(0, "p.qxd", "Print"));
  // Loading accepts page 0, because the entry is there and is a number. The reference fails only
  // when it is saved or shown.
  ASSERT_TRUE(pageless);
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomFailure, pageless->saveToStream(stream));
  EXPECT_EQ(kcomFailure, pageless->getDisplayString(&kind, &text));
}

TEST_F(QuarkDDSAssetStoreTest, LayoutsAndPagesGiveTheirTextsAndPictures) {
  // One layout with two text boxes, one on page 1 and one on page 2, so a reader that ignores the
  // page is caught by the check for "Two" alone.
  const std::string text =
      ok("<PROJECT><LAYOUT><SPREAD><BOX BOXTYPE=\"CT_TEXT\"><GEOMETRY PAGE=\"1\"/><TEXT><STORY>"
         "<PARAGRAPH><RICHTEXT>One</RICHTEXT></PARAGRAPH></STORY></TEXT></BOX>"
         "<BOX BOXTYPE=\"CT_TEXT\"><GEOMETRY PAGE=\"2\"/><TEXT><STORY>"
         "<PARAGRAPH><RICHTEXT>Two</RICHTEXT></PARAGRAPH></STORY></TEXT></BOX>"
         "</SPREAD></LAYOUT></PROJECT>");
  // After the upload the replies follow the order of the calls below: two text answers, two
  // refusals for the picture of page 2, one picture for the layout and the deletion. Adding or
  // moving a call shifts the replies.
  ScriptedHTTPServer scripted(
      uploadOf(projectInfo({{"Print", 2}}),
               {text, text, kRefused, kRefused, ok(encodedPNG(12, 6)), ScriptedHTTPServer::kEmptyOK}));
  serveAt(scripted);
  const tAccessRef project = projectOf("texts.qxd");
  {
    const std::vector<tAccessRef> layouts = itemsOf(project);
    ASSERT_EQ(1u, layouts.size());
    const std::vector<tAccessRef> pages = itemsOf(layouts[0]);
    ASSERT_EQ(2u, pages.size());
    const CInterfacePtr<IMultiPageAssetAccess> layout =
        interfaceOf<IMultiPageAssetAccess>(layouts[0], IID_IMultiPageAssetAccess);
    const CInterfacePtr<IMultiPageAssetAccess> second =
        interfaceOf<IMultiPageAssetAccess>(pages[1], IID_IMultiPageAssetAccess);
    unsigned short* found = nullptr;
    // For a whole layout every page is read, which gives both boxes joined by a carriage return.
    // Each of the two text calls sends its own request.
    ASSERT_EQ(kcomSuccess, layout->getDocumentText(&found));
    EXPECT_EQ("One\rTwo", utf8Of(found));
    ASSERT_EQ(kcomSuccess, second->getDocumentText(&found));
    EXPECT_EQ("Two", utf8Of(found));
    CInterfacePtr<IPixmap> picture;
    // Kind 1 is refused before the server is asked; a request here would use up the first refusal
    // and upset the order of the paths.
    EXPECT_EQ(kcomFailure, second->getPixmap(1, 64, &picture)) << "kind 0 only";
    EXPECT_EQ(kcomFailure, second->getPixmap(0, 64, &picture)) << "the server renders nothing";
    EXPECT_FALSE(picture);
    // A layout's picture is its pages, the first shown at full size.
    ASSERT_EQ(kcomSuccess, layout->getPixmap(0, 64, &picture));
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, picture->getInfo(&bits, &width, &height));
    // The scripted picture is 12 by 6. The 64 passed in does not change it, and the request for it
    // has scale 1.
    EXPECT_EQ(12u, width);
    const CInterfacePtr<IMultiPage> layoutPages = interfaceOf<IMultiPage>(picture, IID_IMultiPage);
    ASSERT_TRUE(layoutPages);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, layoutPages->getPageCount(&count));
    EXPECT_EQ(2u, count);
    // Pages of the picture count from 0, so with two pages index 2 is the first one past the end.
    EXPECT_EQ(kcomFailure, layoutPages->setPage(2));
    EXPECT_EQ(8000u, takeError()) << "no such page";
    ASSERT_EQ(kcomSuccess, picture->getInfo(&bits, &width, &height));
    EXPECT_EQ(12u, width) << "the current page stays";
  }
  const std::vector<std::string> paths = requestPaths(scripted);
  ASSERT_EQ(10u, paths.size());
  EXPECT_EQ("/xml/", paths[4]);
  EXPECT_EQ("/xml/", paths[5]);
  // Pages in the request count from 1: pages[1] asks for page 2. Its picture is tried twice, both
  // times refused, so the layout's first page comes at index 8.
  EXPECT_EQ("/png/?layout=1&page=2&scale=1", paths[6]);
  EXPECT_EQ("/png/?layout=1&page=1&scale=1", paths[8]);
  EXPECT_EQ("/delete/", paths[9]);
}
