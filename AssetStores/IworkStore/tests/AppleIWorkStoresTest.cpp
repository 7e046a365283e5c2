// The iWork media and page stores, created through the component registry
// by class ID from the built IworkStore plug-in and initialised with the
// filter tests' host, which hands out the built ZIP store. Documents are
// written by the tests as folder bundles (read through the built POSIX
// file store) and ZIP packages; records are the POSIX store tests'
// recording information, which answers ICategoryList.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlmostUniqueAssetID.h"
#include "AppleIWorkAssetRef.h"
#include "AppleIWorkPageAssetRef.h"
#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAppleIWorkAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IWorkProperties.h"
#include "IWorkTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "uStringUtils.h"
// The POSIX store tests' record, which files assets under categories.
#include "../../PosixFileStore/tests/CategoryRecording.h"

namespace iwork_stores_test {
namespace {

using iwork_test::image;
using iwork_test::interfaceOf;
using iwork_test::keynoteXml;
using iwork_test::movie;
using iwork_test::numbersXml;
using iwork_test::pagesXml;
using iwork_test::paragraphs;
using iwork_test::slide;
using iwork_test::tAccessRef;
using iwork_test::tMembers;
using iwork_test::utf8Of;

// The code the tests expect for a null argument or output pointer, for a Pages document given to
// the page store, and from a page store whose host has no ZIP store. It is kept apart from
// kNotOffered, so a test also pins which kind of no a caller receives.
constexpr tResultCode kRefused = tResultCode(0x80000008);
constexpr tResultCode kNotOffered = kcomNotImplemented;

// The result code is not looked at. The pointer starts as null, so a call that sets nothing shows
// up as a wrong name in the caller's comparison.
std::string nameInContainer(IAssetAccess* access) {
  unsigned short* units = nullptr;
  access->getNameInContainer(&units);
  return utf8Of(units);
}

std::string originalName(IAssetAccess* access) {
  unsigned short* units = nullptr;
  interfaceOf<IAssetAccess2>(access, IID_IAssetAccess2)->getAssetOriginalName(&units);
  return utf8Of(units);
}

// The 99 is a number that no test expects, so a call that reports success without writing the
// number cannot pass for object 0.
unsigned objectIDOf(IAssetAccess* access) {
  unsigned id = 99;
  EXPECT_EQ(kcomSuccess, interfaceOf<IAppleIWorkMediaAssetAccess>(access, IID_IAppleIWorkMediaAssetAccess)
                             ->getObjectID(&id));
  return id;
}

tIWorkMediaType typeOf(IAssetAccess* access) {
  tIWorkMediaType type = 99;
  EXPECT_EQ(kcomSuccess, interfaceOf<IAppleIWorkMediaAssetAccess>(access, IID_IAppleIWorkMediaAssetAccess)
                             ->getMediaType(&type));
  return type;
}

std::string keynoteDeck() {
  return keynoteXml("<key:size sfa:w=\"800\" sfa:h=\"600\"/><key:slide-list>" +
                    slide(paragraphs("One") + image("one.jpg", "First picture") + image("two.png")) +
                    slide(paragraphs("Two") + movie("clip.mov", "The clip")) + slide(paragraphs("Three")) +
                    "</key:slide-list>");
}

// Media are numbered in the order of this text: a.jpg is 0, b.jpg is 1, m.mov is 2. b.jpg has no
// display name, so its original name is made from its number, "Image 2".
std::string pagesDocument() {
  return pagesXml("<sf:text-storage><sf:text-body><sf:p>Text</sf:p></sf:text-body>" + image("a.jpg", "Picture A") +
                  image("b.jpg") + movie("m.mov", "Movie M") + "</sf:text-storage>");
}

// Gives each test one media store and one page store. Keynote and Numbers documents are parsed in
// two steps: the page store lists their pages, and a page is then the host that the media store
// parses. A Pages document goes straight to the media store. References and records are made from
// the assets these two steps return.
class AppleIWorkStores : public iwork_test::IworkStoreTest {
 protected:
  void SetUp() override {
    IworkStoreTest::SetUp();
    // host and storeOptions belong to the base fixture, so its SetUp has to run before the stores
    // are created and initialised with them.
    media = made(CLSID_AppleIWorkAssetStore, &host);
    pages = made(CLSID_AppleKeynoteAssetStore, &host);
    ASSERT_TRUE(media);
    ASSERT_TRUE(pages);
  }
  void TearDown() override {
    // The stores are let go before the base fixture is torn down, the reverse of SetUp, because
    // they were initialised with its host and options.
    media = nullptr;
    pages = nullptr;
    IworkStoreTest::TearDown();
  }

  // Creates a store and initialises it with the given host, which is a parameter so that a test
  // can also build a store on a host of its own. If creation fails the answer is null and
  // initialisation is left out. The checks are EXPECT because googletest's ASSERT macros cannot be
  // used in a function that returns a value; SetUp asserts the result instead.
  CInterfacePtr<IAssetStore> made(const _GUID& classID, CFilterTestHost* manager) {
    CInterfacePtr<IAssetStore> answer;
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(classID, IID_IAssetStore, reinterpret_cast<void**>(&answer)));
    if (answer) {
      EXPECT_EQ(kcomSuccess,
                interfaceOf<IPlugInModule>(answer, IID_IPlugInModule)->initialize(manager->unknown(), &storeOptions));
    }
    return answer;
  }
  static CInterfacePtr<IAssetStoreInAsset> inAsset(IAssetStore* store) {
    return interfaceOf<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
  }

  // Every asset the store's parser lists, with its relation checked.
  std::vector<tAccessRef> parsed(IAssetStore* store, IAssetAccess* host) {
    // If opening fails this stays null, the loop below does not run and the caller gets an empty
    // list besides the failed expectation.
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, inAsset(store)->openAssetParser(host, &parser));
    std::vector<tAccessRef> found;
    // The guard ends the loop after 100 assets, so a parser that never reports its end fails a
    // size check instead of hanging the run.
    for (int guard = 0; parser && guard < 100; ++guard) {
      // A new reference for each turn: the check for an empty asset at the end of the list then
      // sees what the last call wrote, not the asset before it.
      tAccessRef asset;
      _GUID relation = {};
      const tResultCode result = parser->getNextRelatedAsset(&asset, &relation);
      if (result != kcomSuccess) {
        // The end of the list is the code 1, which differs from kcomSuccess and from both refusal
        // codes. A parser that stops because of an error therefore fails here.
        EXPECT_EQ(1, result);
        EXPECT_FALSE(asset);
        break;
      }
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      found.push_back(asset);
    }
    return found;
  }

  // The byte string a reference is stored as. Tests load it again and compare it whole, so it
  // stands for the stored format.
  std::string saved(IAssetRef* ref) {
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    return stream.bytes;
  }

  CInterfacePtr<IAssetStore> media, pages;
};

// Runs the same calls on both stores, since a caller reaches them through the same interfaces. The
// one answer in the loop that differs between them is the one about browsing, which the table
// carries.
TEST_F(AppleIWorkStores, AnswerThePlugInAndStoreOperations) {
  struct tCase {
    const char* name;
    IAssetStore* store;
    // The media store answers browsing with 1, the page store with a refusal. All three browsing
    // questions below must give the same code for one store.
    tResultCode browse;
  } const cases[] = {{"media", media, 1}, {"pages", pages, kRefused}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CInterfacePtr<IPlugInModule> module = interfaceOf<IPlugInModule>(c.store, IID_IPlugInModule);
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, module->getUIName(9999, &name));
    EXPECT_NE("", utf8Of(name));
    unsigned version = 0;
    EXPECT_EQ(kcomSuccess, module->getVersion(&version));
    EXPECT_EQ(1u, version);
    // 1 is not kcomSuccess, and the setup dialog asked for next is not offered by either store.
    EXPECT_EQ(1, module->hasSetup());
    int changed = 0;
    EXPECT_EQ(kNotOffered, module->showSetupDialog(&changed));
    // A null options pointer and a null host are each refused. The third call succeeds although
    // made() has initialised the store already, so repeated initialisation has to work, also after
    // a refused one.
    EXPECT_EQ(kRefused, module->initialize(host.unknown(), nullptr));
    EXPECT_EQ(kRefused, module->initialize(nullptr, &storeOptions));
    EXPECT_EQ(kcomSuccess, module->initialize(host.unknown(), &storeOptions));
    EXPECT_TRUE(interfaceOf<IAssetStoreBundle>(c.store, IID_IAssetStoreBundle));

    // Starts at 9 so that the expected 0 must have been written by the call. The 7 given to `can`
    // further down does the same.
    unsigned count = 9;
    EXPECT_EQ(kcomSuccess, c.store->countSupportedRelations(&count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(c.browse, c.store->canBrowseForAsset(0));
    EXPECT_EQ(c.browse, c.store->canBrowseForMultipleAssets(0));
    EXPECT_EQ(c.browse, inAsset(c.store)->canBrowseForAsset(0, nullptr));
    EXPECT_EQ(kcomSuccess, c.store->canCreateAssetRef());
    // The output pointer is what decides: without it the call is refused, with it the call
    // succeeds and writes 0 even though the access is null.
    EXPECT_EQ(kRefused, c.store->canConvertToAssetAccessCollection(nullptr, nullptr));
    int can = 7;
    EXPECT_EQ(kcomSuccess, c.store->canConvertToAssetAccessCollection(nullptr, &can));
    EXPECT_EQ(0, can);
    // Succeeds with two null arguments, so an implementation must not touch either of them.
    EXPECT_EQ(kcomSuccess, c.store->writeAssetInformation(nullptr, nullptr));
    tAccessRef access;
    EXPECT_EQ(kRefused, c.store->createAssetAccess(IID_IAssetAccess, 0, &access));
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kRefused, c.store->createAssetRef(nullptr, &ref));
    EXPECT_EQ(kRefused, c.store->browseForAsset(0, nullptr, &access));

    const CInterfacePtr<IFieldSupport3> master = interfaceOf<IFieldSupport3>(c.store, IID_IFieldSupport3);
    ASSERT_EQ(kcomSuccess, master->getDefaultMasterCategoryName(&name));
    EXPECT_EQ("$Categories", utf8Of(name));
  }
  // The two stores describe different numbers of fields, 9 for media and 10 for pages. Adding or
  // removing a field in a store means changing its number here.
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, interfaceOf<IFieldSupport>(media, IID_IFieldSupport)->countFields(&count));
  EXPECT_EQ(9u, count);
  EXPECT_EQ(kcomSuccess, interfaceOf<IFieldSupport>(pages, IID_IFieldSupport)->countFields(&count));
  EXPECT_EQ(10u, count);
}

// Pins which store takes which document and with which code the other turns it down. The media
// store declines Keynote and Numbers documents with kNotOffered, as their media are reached
// through a page, while the page store answers a Pages document with kRefused.
TEST_F(AppleIWorkStores, EachStoreParsesOnlyItsDocuments) {
  const tAccessRef keynote = bundle("deck.key", {{"index.apxl", keynoteDeck()}});
  const tAccessRef numbers = zipped("sheets.numbers", {{"index.xml", numbersXml("<ls:workspace-array>"
                                                                                "<ls:workspace/><ls:workspace/>"
                                                                                "</ls:workspace-array>")}});
  const tAccessRef document =
      bundle("doc.pages", {{"index.xml", pagesDocument()}, {"a.jpg", "A"}, {"b.jpg", "B"}, {"m.mov", "M"}});
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kNotOffered, inAsset(media)->openAssetParser(keynote, &parser));
  EXPECT_EQ(kNotOffered, inAsset(media)->openAssetParser(numbers, &parser));
  EXPECT_EQ(kRefused, inAsset(pages)->openAssetParser(document, &parser));
  EXPECT_EQ(kRefused, interfaceOf<IAssetStoreBundle>(pages, IID_IAssetStoreBundle)->openAssetParser(document, &parser));
  // Two workspace elements make two pages, although the sheets are empty.
  EXPECT_EQ(2u, parsed(pages, numbers).size());
  // All three files named in the XML were written into the bundle, so all three media are listed.
  EXPECT_EQ(3u, parsed(media, document).size());
  // The bundle interface gives the same parser.
  EXPECT_EQ(kcomSuccess, interfaceOf<IAssetStoreBundle>(media, IID_IAssetStoreBundle)->openAssetParser(document, &parser));
}

// Both documents are plain folder bundles, which need no unpacking, and still neither store opens
// them: the ZIP store is required from the host whatever the form of the package. The codes differ
// as they do for documents of the wrong kind.
TEST_F(AppleIWorkStores, WithoutTheZipStoreNothingIsParsed) {
  CFilterTestHost bare;
  const CInterfacePtr<IAssetStore> lonelyMedia = made(CLSID_AppleIWorkAssetStore, &bare);
  const CInterfacePtr<IAssetStore> lonelyPages = made(CLSID_AppleKeynoteAssetStore, &bare);
  const tAccessRef keynote = bundle("deck.key", {{"index.apxl", keynoteDeck()}});
  const tAccessRef document = bundle("doc.pages", {{"index.xml", pagesDocument()}});
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kRefused, inAsset(lonelyPages)->openAssetParser(keynote, &parser));
  EXPECT_EQ(kNotOffered, inAsset(lonelyMedia)->openAssetParser(document, &parser));
  CInterfacePtr<IAssetRef> ref;
  EXPECT_EQ(kRefused, lonelyPages->createAssetRefFromStream(nullptr, &ref));
}

// The same deck is read once as gzip data in a folder bundle and once as plain XML in a ZIP
// package. Order, index and names of the pages must not depend on the packaging; only the
// document's own name differs.
TEST_F(AppleIWorkStores, PagesComeInOrderAndNameThemselves) {
  for (const tAccessRef& deck : {bundle("deck.key", {{"index.apxl.gz", iwork_test::gzipOf(folder.root(), keynoteDeck(), true, false)}}),
                                 zipped("deck.zip", {{"index.apxl", keynoteDeck()}})}) {
    const std::vector<tAccessRef> slides = parsed(pages, deck);
    ASSERT_EQ(3u, slides.size());
    const std::string document = nameInContainer(deck);
    // Index and name in the container count from 0, the original name counts from 1. For i = 1 in
    // the bundle that is index 1, name "1" and "Slide 2 of deck.key".
    for (unsigned i = 0; i < 3; ++i) {
      unsigned index = 99;
      EXPECT_EQ(kcomSuccess,
                interfaceOf<IAppleIWorkPageAssetAccess>(slides[i], IID_IAppleIWorkPageAssetAccess)->getIndex(&index));
      EXPECT_EQ(i, index);
      EXPECT_EQ(std::to_string(i), nameInContainer(slides[i]));
      EXPECT_EQ("Slide " + std::to_string(i + 1) + " of " + document, originalName(slides[i]));
    }
    // The properties are those of one page, not of the deck: the page count is 1 and the slide's
    // text sits at entry 0, though it is the second slide. The paragraph ends in a carriage
    // return. The width of 800 is the document's, since the slide gives no size of its own.
    CiWorkProperties props;
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IAppleIWorkPageAssetAccess>(slides[1], IID_IAppleIWorkPageAssetAccess)->getProperties(&props));
    EXPECT_EQ(1u, props.pageCount);
    EXPECT_EQ("Two\r", props.texts.at(0).getUTF8String());
    EXPECT_EQ(800, props.width);
  }
}

// A page is a part of the document's XML and has no bytes of its own. hasDataStream answers with
// kcomSuccess all the same, so callers have to handle the refusal from getDataStream, which also
// records error 507.
TEST_F(AppleIWorkStores, PagesHaveNoDataAndKnowTheirIdentity) {
  // one.jpg is written so that the first slide has a medium to compare with; the at(0) further
  // down would throw on an empty list.
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", keynoteDeck()}, {"one.jpg", "1"}});
  // The deck is parsed twice to get separate objects for the same pages. Identity must come from
  // the document and the index, not from comparing pointers.
  const std::vector<tAccessRef> first = parsed(pages, deck), second = parsed(pages, deck);
  ASSERT_EQ(3u, first.size());
  EXPECT_EQ(kcomSuccess, first[0]->hasDataStream());
  CInterfacePtr<IDataStream> stream;
  // Clears any earlier error, so that the number taken below was recorded by this one call.
  uerResetError();
  EXPECT_EQ(kRefused, first[0]->getDataStream(0, &stream));
  EXPECT_EQ(507u, takeError());
  int same = 7;
  EXPECT_EQ(kcomSuccess, first[1]->isSameAsset(second[1], &same));
  EXPECT_EQ(1, same);
  EXPECT_EQ(kcomSuccess, first[1]->isSameAsset(second[2], &same));
  EXPECT_EQ(0, same);
  // Parsing a page's media asks it for no data that would record an error.
  uerResetError();
  const tAccessRef picture = parsed(media, first[0]).at(0);
  EXPECT_EQ(0u, takeError());
  same = 7;
  // Comparing a page with a medium is refused, not answered with 0, and the output keeps its 7. A
  // caller has to look at the code before it reads the value.
  EXPECT_EQ(kRefused, first[0]->isSameAsset(picture, &same));
  EXPECT_EQ(7, same);
  EXPECT_EQ(kNotOffered, first[0]->deleteAsset());
  tAccessRef container;
  ASSERT_EQ(kcomSuccess, first[0]->getContainer(&container));
  EXPECT_EQ(kcomSuccess, container->isSameAsset(deck, &same));
  EXPECT_EQ(1, same);
}

// One document in three forms. The object number is the place in the XML's list, not in the list
// of assets found, so it stays the same when a file is absent from the package.
TEST_F(AppleIWorkStores, MediaOfAPagesDocumentComeInListOrderWithTheirNumbers) {
  struct tCase {
    const char* name;
    bool zip;
    // False leaves b.jpg out of the package while the XML still names it. Two assets are then
    // found, with the numbers 0 and 2.
    bool withSecondImage;
  } const cases[] = {{"bundle", false, true}, {"zip", true, true}, {"missing", false, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tMembers members = {{"index.xml", pagesDocument()}, {"a.jpg", "AAAA"}, {"m.mov", "MOVIE"}};
    if (c.withSecondImage) members["b.jpg"] = "BB";
    const std::string file = std::string(c.name) + ".pages";
    const tAccessRef document = c.zip ? zipped(file, members) : bundle(file, members);
    const std::vector<tAccessRef> found = parsed(media, document);
    ASSERT_EQ(c.withSecondImage ? 3u : 2u, found.size());
    EXPECT_EQ(0u, objectIDOf(found[0]));
    EXPECT_EQ(kiWorkMediaImage, typeOf(found[0]));
    EXPECT_EQ("Picture A", originalName(found[0]));
    if (c.withSecondImage) {
      EXPECT_EQ(1u, objectIDOf(found[1]));
      EXPECT_EQ(kiWorkMediaImage, typeOf(found[1]));
      EXPECT_EQ("Image 2", originalName(found[1]));
    }
    // Taken from the end because the movie's position is 2 or 1 depending on the case, while its
    // number stays 2.
    const tAccessRef& clip = found.back();
    EXPECT_EQ(2u, objectIDOf(clip));
    EXPECT_EQ(kiWorkMediaMovie, typeOf(clip));
    EXPECT_EQ("Movie M", originalName(clip));
    // The bytes are the package file's.
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, clip->getDataStream(0, &stream));
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, stream->getSize(&size));
    // The movie file was written as "MOVIE", five bytes. In the ZIP case this is the size of the
    // unpacked entry.
    EXPECT_EQ(5u, size);
    tAccessRef host;
    // The host of a medium is the access it was parsed from, here the document itself.
    ASSERT_EQ(kcomSuccess, interfaceOf<IAssetAccessInAsset>(clip, IID_IAssetAccessInAsset)->getHostAssetAccess(&host));
    int same = 0;
    EXPECT_EQ(kcomSuccess, host->isSameAsset(document, &same));
    EXPECT_EQ(1, same);
    EXPECT_EQ(kNotOffered, clip->deleteAsset());
    EXPECT_EQ(kcomSuccess, clip->hasDataStream());
  }
}

// Numbers run over the slide's own media first and the document's soundtrack after them, although
// the soundtrack stands earlier in the XML: one.jpg is 0, the external far.mov is 1, near.mov is
// 2, sound.mp3 is 3. far.mov is left out of the list.
TEST_F(AppleIWorkStores, MediaOfASlideIncludeTheSoundtrackAndReferencesAreSkipped) {
  const std::string xml = keynoteXml(
      "<key:soundtrack-list><sf:media><sf:self-contained-movie><sf:other-datas><sf:data sf:path=\"sound.mp3\"/>"
      "</sf:other-datas></sf:self-contained-movie></sf:media></key:soundtrack-list>"
      "<key:slide-list>" +
      slide(image("one.jpg") + "<sf:media><sf:external-movie><sf:data sf:path=\"far.mov\"/></sf:external-movie>"
                                "</sf:media>" +
            movie("Movies/near.mov")) +
      "</key:slide-list>");
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", xml},
                                              {"one.jpg", "1"},
                                              {"Movies/near.mov", "22"},
                                              {"sound.mp3", "333"}});
  const std::vector<tAccessRef> slides = parsed(pages, deck);
  ASSERT_EQ(1u, slides.size());
  const std::vector<tAccessRef> found = parsed(media, slides[0]);
  ASSERT_EQ(3u, found.size());
  // The name in the container is the last part of the path, so "Movies/near.mov" in the XML
  // becomes "near.mov".
  EXPECT_EQ("one.jpg", nameInContainer(found[0]));
  // The external movie is not in the package: its number is used up.
  EXPECT_EQ("near.mov", nameInContainer(found[1]));
  EXPECT_EQ(2u, objectIDOf(found[1]));
  EXPECT_EQ("sound.mp3", nameInContainer(found[2]));
  EXPECT_EQ(3u, objectIDOf(found[2]));
  // Without a display name, the name is made from the kind and the number plus one: object 3 is
  // "Movie 4". A sound from the soundtrack is named as a movie.
  EXPECT_EQ("Movie 4", originalName(found[2]));
}

// Follows a media reference through its whole life: made from an asset, saved, loaded, shown,
// resolved, and then compared with a pack written by hand.
TEST_F(AppleIWorkStores, MediaReferencesKeepTheirItemsAndResolveInTheSlidesPackage) {
  // Only two.png is written, so the first slide has one asset, and it has number 1. A number other
  // than 0 shows that the reference stores the object number and not the place in the found list.
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", keynoteDeck()}, {"two.png", "PNG"}});
  const std::vector<tAccessRef> slides = parsed(pages, deck);
  ASSERT_EQ(3u, slides.size());
  const std::vector<tAccessRef> found = parsed(media, slides[0]);
  ASSERT_EQ(1u, found.size());
  CInterfacePtr<IAssetRef> ref;
  tAccessRef host;
  // createAssetRef also gives back the host that the reference is relative to. For a medium of a
  // deck this is the slide, and the same slide is passed to getAccess below.
  ASSERT_EQ(kcomSuccess, inAsset(media)->createAssetRef(found[0], &ref, &host));
  int same = 0;
  EXPECT_EQ(kcomSuccess, host->isSameAsset(slides[0], &same));
  EXPECT_EQ(1, same);
  _GUID store = {};
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&store));
  EXPECT_TRUE(store == CLSID_AppleIWorkAssetStore);
  EXPECT_EQ(kNotOffered, ref->isSameAsset(ref, tAssetResolvingMode(0), &same));

  MemoryStream bytes;
  bytes.bytes = saved(ref);
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, media->createAssetRefFromStream(&bytes, &loaded));
  // Saving the loaded reference must give the same bytes, so loading may neither lose nor change
  // an item.
  EXPECT_EQ(bytes.bytes, saved(loaded));
  unsigned short* kind = nullptr;
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, loaded->getDisplayString(&kind, &text));
  EXPECT_EQ("iWork Media", utf8Of(kind));
  EXPECT_EQ("two.png", utf8Of(text));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, slides[0], &resolved));
  EXPECT_EQ("two.png", nameInContainer(resolved));
  // The stored items, and a pack without the media type is refused.
  unsigned char** pack = nullptr;
  // The pack written here fixes the stored format: path, original name, object number and media
  // type under their four-character tags. Its bytes are compared with those of the saved reference
  // at the end, so renaming a tag or changing a value breaks references that are already stored.
  ASSERT_EQ(1, upkNewRec(&pack));
  const CXString path("two.png"), name("Image 2");
  ASSERT_EQ(1, upkRecPutUString(pack, "IWUP"_4cc, path.getUCharPtrReadOnlyTerminated()));
  ASSERT_EQ(1, upkRecPutUString(pack, "IWON"_4cc, name.getUCharPtrReadOnlyTerminated()));
  ASSERT_EQ(1, upkRecPutLong(pack, "IWID"_4cc, 1));
  MemoryStream partial;
  ASSERT_EQ(1, CPackUtils::writePackToDataStream(pack, &partial));
  CInterfacePtr<IAssetRef> refused;
  EXPECT_EQ(kRefused, media->createAssetRefFromStream(&partial, &refused));
  // The same pack is completed with the one item it lacked. The refusal above was therefore due to
  // this item alone. The value 1 is what the store saves for an image.
  ASSERT_EQ(1, upkRecPutLong(pack, "IWMT"_4cc, 1));
  MemoryStream whole;
  ASSERT_EQ(1, CPackUtils::writePackToDataStream(pack, &whole));
  // Disposed of only after both streams were written from it; the comparison works on the copied
  // bytes.
  upkDispose(pack);
  EXPECT_EQ(bytes.bytes, whole.bytes);
  // Anything but a media access gets no reference.
  EXPECT_EQ(kNotOffered, inAsset(media)->createAssetRef(slides[0], &refused, &host));
}

// Each reference is loaded from its bytes before it is used, so number, store class and page have
// to come out of the stored form. The first and last page are tried, to catch a shift between the
// stored index and the shown number.
TEST_F(AppleIWorkStores, PageReferencesShowTheirNumberAndFindThePageAgain) {
  const tAccessRef deck = zipped("deck.zip", {{"index.apxl", keynoteDeck()}});
  const std::vector<tAccessRef> slides = parsed(pages, deck);
  ASSERT_EQ(3u, slides.size());
  struct tCase {
    unsigned index;
    // The shown number is the index plus one: index 2 is "Page 3".
    const char* shown;
  } const cases[] = {{0, "Page 1"}, {2, "Page 3"}};
  for (const tCase& c : cases) {
    CInterfacePtr<IAssetRef> ref;
    tAccessRef host;
    ASSERT_EQ(kcomSuccess, inAsset(pages)->createAssetRef(slides[c.index], &ref, &host));
    MemoryStream bytes;
    bytes.bytes = saved(ref);
    CInterfacePtr<IAssetRef> loaded;
    ASSERT_EQ(kcomSuccess, pages->createAssetRefFromStream(&bytes, &loaded));
    unsigned short* kind = nullptr;
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, loaded->getDisplayString(&kind, &text));
    EXPECT_EQ("iWork Page", utf8Of(kind));
    EXPECT_EQ(c.shown, utf8Of(text));
    _GUID store = {};
    EXPECT_EQ(kcomSuccess, loaded->getAssetStoreCLSID(&store));
    EXPECT_TRUE(store == CLSID_AppleKeynoteAssetStore);
    tAccessRef page;
    // A page reference is resolved against the document, where a media reference of a deck is
    // resolved against the slide.
    ASSERT_EQ(kcomSuccess, loaded->getAccess(0, deck, &page));
    int same = 0;
    EXPECT_EQ(kcomSuccess, page->isSameAsset(slides[c.index], &same));
    EXPECT_EQ(1, same);
  }
  // A stream without bytes is refused; it does not become a reference to page 0.
  MemoryStream empty;
  CInterfacePtr<IAssetRef> refused;
  EXPECT_EQ(kRefused, pages->createAssetRefFromStream(&empty, &refused));
}

// Traces slide index 1 through every field. The page number and the name count from 1, giving 2
// and "Slide 2 of deck.key", while the almost unique ID is the hash of "deck.key:1", the
// document's name and the index from 0. Changing that text would change the ID of pages already
// recorded.
TEST_F(AppleIWorkStores, PageRecordsNumberTheSlideAndFileItUnderItsDocument) {
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", keynoteDeck()}});
  const std::vector<tAccessRef> slides = parsed(pages, deck);
  ASSERT_EQ(3u, slides.size());
  CategoryRecording record;
  EXPECT_EQ(kcomSuccess, pages->readAssetInformation(slides[1], &record));
  EXPECT_EQ(2, record.integer(g_fidPageNumber));
  EXPECT_EQ("Slide 2 of deck.key", record.string(g_fidAssetName));
  EXPECT_EQ(almostUniqueNameHash(CXString("deck.key:1")), record.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ("deck.key", record.string(g_fidDocumentName));
  EXPECT_EQ("iWork:deck.key", record.category());
  unsigned created = 0, modified = 0;
  // The page has no date of its own: the record carries the deck's modification date. The
  // modification ID is text made from the same date after withoutHoursOfDay, so the two fields are
  // compared separately.
  ASSERT_EQ(kcomSuccess, deck->getAssetDates(&created, &modified));
  EXPECT_EQ(modified, record.date(g_fidAssetModificationDate));
  CXString id;
  ASSERT_EQ(1, CStringUtils::formatDateTimeUniversal(withoutHoursOfDay(modified), &id));
  EXPECT_EQ(id.getUTF8String(), record.string(g_fidAssetModificationID));
  // A page has no data, so the size field must be absent and not 0.
  EXPECT_FALSE(record.has(g_fidAssetDataSize));

  // The document itself gets page number 0 and its category only.
  CategoryRecording documentRecord;
  EXPECT_EQ(kcomSuccess, pages->readAssetInformation(deck, &documentRecord));
  EXPECT_EQ(0, documentRecord.integer(g_fidPageNumber));
  EXPECT_EQ("iWork:deck.key", documentRecord.category());
  EXPECT_FALSE(documentRecord.has(g_fidAssetName));
  // Any other asset gets nothing.
  CategoryRecording other;
  EXPECT_EQ(kcomSuccess, pages->readAssetInformation(fileOf(folder.root()), &other));
  EXPECT_FALSE(other.has(g_fidPageNumber));
  EXPECT_EQ("<none>", other.category());
}

// The record is filled from the medium and its surroundings: size and name from the medium, the
// category from its direct container, the document name from the package around the slide.
TEST_F(AppleIWorkStores, MediaRecordsCarryTheirSizeAndTheirContainersCategory) {
  const tAccessRef deck = bundle("deck.key", {{"index.apxl", keynoteDeck()}, {"one.jpg", "12345"}});
  const std::vector<tAccessRef> slides = parsed(pages, deck);
  ASSERT_EQ(3u, slides.size());
  const std::vector<tAccessRef> found = parsed(media, slides[0]);
  ASSERT_EQ(1u, found.size());
  // One record knows the 64-bit size field and the other does not. The plain size of 5 must be
  // written to both, the wide one just where the record takes it.
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    CategoryRecording record(wide);
    EXPECT_EQ(kcomSuccess, media->readAssetInformation(found[0], &record));
    EXPECT_EQ("First picture", record.string(g_fidAssetName));
    EXPECT_EQ(5, record.integer(g_fidAssetDataSize));
    EXPECT_EQ(wide, record.has(g_fidAssetDataSize64Bit));
    // The hashed text is the container's name in its own container, a colon and the file name. The
    // container is the first slide, whose name is "0".
    EXPECT_EQ(almostUniqueNameHash(CXString("0:one.jpg")), record.integer(g_fidAlmostUniqueAssetID));
    EXPECT_EQ("deck.key", record.string(g_fidDocumentName));
    // Media of a slide are filed under the slide's index.
    EXPECT_EQ("iWork:0", record.category());
  }
  const tAccessRef document = bundle("doc.pages", {{"index.xml", pagesDocument()}, {"a.jpg", "A"}});
  const std::vector<tAccessRef> pictures = parsed(media, document);
  ASSERT_EQ(1u, pictures.size());
  CategoryRecording record;
  EXPECT_EQ(kcomSuccess, media->readAssetInformation(pictures[0], &record));
  EXPECT_EQ("iWork:doc.pages", record.category());
  // A Pages document that is no contained asset has no document name.
  EXPECT_FALSE(record.has(g_fidDocumentName));
  CategoryRecording documentRecord;
  EXPECT_EQ(kcomSuccess, media->readAssetInformation(document, &documentRecord));
  EXPECT_EQ("iWork:doc.pages", documentRecord.category());
  EXPECT_FALSE(documentRecord.has(g_fidAssetName));
}

// Three media and their document are read into one shared record, followed by the document through
// the page store. All of them want the category "iWork:doc.pages". Looking for it and creating it
// must act as one step, and the second store must find what the first one made, or the record ends
// up with more than one category.
TEST_F(AppleIWorkStores, ConcurrentRecordsOfOneDocumentMakeItsCategoryOnce) {
  tMembers members = {{"index.xml", pagesDocument()}, {"a.jpg", "A"}, {"b.jpg", "B"}, {"m.mov", "M"}};
  const tAccessRef document = bundle("doc.pages", members);
  std::vector<tAccessRef> assets = parsed(media, document);
  ASSERT_EQ(3u, assets.size());
  assets.push_back(document);
  CategoryRecording record;
  readAllAtOnce(media, assets, &record);
  readAllAtOnce(pages, {document}, &record);
  EXPECT_EQ(1u, record.categories().size());
  EXPECT_EQ("iWork:doc.pages", record.category());
}

}  // namespace
}  // namespace iwork_stores_test
