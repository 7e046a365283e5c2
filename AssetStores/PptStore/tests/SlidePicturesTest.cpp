// The pictures shown on slides: the slide picture store of the built
// plug-in, created through the component registry, over slides that the
// slide store's parser delivers from presentations of the test builder
// (as files of the built POSIX store and as entries of a container); the
// picture parser, the picture accesses and their data, references saved,
// loaded and resolved, and the record fields and categories of pictures.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AlmostUniqueAssetID.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "IFieldSupport.h"
#include "IPowerPointAssetRef.h"
#include "IPowerPointSlideAssetAccess.h"
#include "PowerPointSlideAssetAccess.h"
#include "PowerPointSlideAssetRef.h"
#include "PptStoreTestSupport.h"
#include "PropertySetBuilder.h"
#include "SizedStream.h"
#include "SlideReferences.h"
#include "upkPack.h"

namespace {

using propertyset::le32;

// A whole number of days, so a time built on it splits evenly into date, hours, minutes and
// seconds, and the sum still fits 32 bits: 20000 * 86400 = 1728000000.
constexpr u32 kDay = 20000u * 86400u;
// at(10, 17, 5) is kDay + 36000 + 1020 + 5 = 1728037025. Nothing is range-checked, so hours past
// 23 run into the next day.
constexpr u32 at(u32 hours, u32 minutes, u32 seconds = 0) { return kDay + hours * 3600 + minutes * 60 + seconds; }
// The second master, 0x80000001. Slides that must show nothing but their own pictures are put on
// it, since a master's pictures are listed with those of its slide.
constexpr u32 kPlainMaster = kFirstMaster + 1;

const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg bytes";
const std::string kPng = "\x89PNG png bytes";
// Long and repetitive, so its compressed form cannot be mistaken for it: a test that reads back
// exactly these 600 bytes proves that the data was inflated.
const std::string kEmf(600, 'e');
// A 2x2 8-bit bitmap's header with its two palette entries, then its rows.
const std::string kDib = le32(40) + le32(2) + le32(2) + std::string("\x01\x00\x08\x00", 4) + le32(0) + le32(0) +
                         le32(0) + le32(0) + le32(2) + le32(0) + le32(0x00FF0000) + le32(0x000000FF) +
                         std::string(8, '\x01');

// BLIPs 1 to 5: a JPEG, a PNG, a DIB, a compressed EMF and a compressed
// EMF whose compressed size runs past its record.
std::vector<PptBlip> fiveBlips() {
  // A well-formed EMF first, damaged afterwards. The four bytes at offset 28 of the data behind
  // the UID hold the compressed size. They are overwritten in place, so the record keeps its own
  // length and only the inner size, 100000, is wrong.
  PptBlip pastItsEnd = metafileBlip(0x3D4, pptUID(5), kEmf);
  pastItsEnd.data.replace(28, 4, le32(100000));
  return {taggedBlip(0x46A, pptUID(1), kJpeg), taggedBlip(0x6E0, pptUID(2), kPng), taggedBlip(0x7A8, pptUID(3), kDib),
          metafileBlip(0x3D4, pptUID(4), kEmf), pastItsEnd};
}

// Slide 256 shows "photo.jpg" (BLIP 1, also on its master) and an untitled
// PNG; slide 257 a DIB, an EMF and the broken EMF on a master without
// pictures; slide 258 nothing.
PptPresentation picturesOnSlides() {
  // The numbers given to pictureShape are positions in the BLIP list counted from 1, so the order
  // of fiveBlips decides what each slide shows. Tests that swap, erase or replace BLIPs or slides
  // start from this presentation and rely on that order.
  PptPresentation presentation;
  presentation.slides = {
      {256, slideContainer(kFirstMaster, {pictureShape(1, u"C:\\media\\photo.jpg"), pictureShape(2)}), {}},
      {257, slideContainer(kPlainMaster, {pictureShape(3), pictureShape(4), pictureShape(5)}), {}},
      {258, slideContainer(kPlainMaster, {}), {}}};
  // The first master repeats BLIP 1 without a name, while slide 256 names it. This lets a test see
  // both that the picture is listed once and which name it gets.
  presentation.masters = {{kFirstMaster, mainMasterContainer({pictureShape(1)}), {}},
                          {kPlainMaster, mainMasterContainer({}), {}}};
  presentation.blips = fiveBlips();
  return presentation;
}

// Read in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, which fails a comparison with a built presentation.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string dataOf(IAssetAccess* picture) {
  CInterfacePtr<IDataStream> data;
  if (picture->getDataStream(0, &data) != kcomSuccess || !data) return "<none>";
  return streamBytes(data);
}

// Takes the getter as a member pointer, so one helper serves the calls that hand out a text, such
// as getFileNameExtension and getNameInContainer. A failed call gives "<failed>", which cannot
// pass for an empty text.
std::string textOf(IAssetAccess* picture, tResultCode (IAssetAccess::*call)(unsigned short**)) {
  unsigned short* units = nullptr;
  return (picture->*call)(&units) == kcomSuccess ? takeText(units) : "<failed>";
}

std::string originalNameOf(IAssetAccess* picture) {
  CInterfacePtr<IAssetAccess2> named;
  unsigned short* units = nullptr;
  // The order of the two conditions matters: `named` is null until QueryInterface has succeeded,
  // and the short circuit keeps the second call from going through it.
  if (picture->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) != kcomSuccess ||
      named->getAssetOriginalName(&units) != kcomSuccess) {
    return "<failed>";
  }
  return takeText(units);
}

// The expectation is not fatal, so a picture without this interface is reported here and the
// pointer returned is still null.
CInterfacePtr<IPowerPointSlideAssetAccess> idsOf(IAssetAccess* picture) {
  CInterfacePtr<IPowerPointSlideAssetAccess> ids;
  EXPECT_EQ(kcomSuccess, picture->QueryInterface(IID_IPowerPointSlideAssetAccess, reinterpret_cast<void**>(&ids)));
  return ids;
}

// Gives a null reference when the picture lacks the interface or the call fails, and reports
// nothing itself. Callers check the result or compare it.
tAssetRef hostOf(IAssetAccess* picture) {
  CInterfacePtr<IAssetAccessInAsset> inside;
  tAssetRef host;
  if (picture->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) == kcomSuccess) {
    inside->getHostAssetAccess(&host);
  }
  return host;
}

bool sameAsset(IAssetAccess* one, IAssetAccess* other) {
  // Starts at -1, so a call that reports success without writing an answer does not count as
  // "same".
  int same = -1;
  return one->isSameAsset(other, &same) == kcomSuccess && same == 1;
}

// The fixture holds one picture store through two of its interfaces: pictureStore for loading
// references and reading fields, pictureInAsset for parsing a slide and making references to its
// pictures. Tests go from a presentation to its slides with slides() or slidesOf(), and from a
// slide to its pictures with picturesOf().
class SlidePicturesTest : public PptPlugInTest {
 protected:
  void SetUp() override {
    // The base comes first because the steps below use what it provides, such as `manager`. A
    // fatal failure further down ends SetUp, and the test framework then skips the test body but
    // still runs TearDown.
    PptPlugInTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PowerPointSlideAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&pictureStore)));
    ASSERT_EQ(kcomSuccess,
              pictureStore->QueryInterface(IID_IAssetStoreInAsset, reinterpret_cast<void**>(&pictureInAsset)));
    CInterfacePtr<IPlugInModule> plugIn;
    ASSERT_EQ(kcomSuccess, pictureStore->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&plugIn)));
    // The store is initialized before a test uses it, with the fixture's manager and no second
    // argument.
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, nullptr));
  }
  void TearDown() override {
    // Both interfaces of the store are given up before the base takes down the surroundings in
    // which the store was created.
    pictureInAsset = nullptr;
    pictureStore = nullptr;
    PptPlugInTest::TearDown();
  }

  // The slides of `presentation`, through the slide store's parser.
  std::vector<tAssetRef> slides(const PptPresentation& presentation, const std::string& name = "deck.ppt") {
    // The file's access is kept in `deck`, so a test can parse the same presentation again or
    // compare against it. A second call replaces it.
    deck = file(name, presentationFile(presentation));
    return slidesOf(deck);
  }

  // Every picture the picture parser yields for `slide`.
  std::vector<tAssetRef> picturesOf(IAssetAccess* slide) {
    std::vector<tAssetRef> found;
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, pictureInAsset->openAssetParser(slide, &parser));
    // The expectation above does not stop the function, so this return keeps a missing parser from
    // being called.
    if (!parser) return found;
    tAssetRef picture;
    _GUID relation = NULL_GUID;
    // The loop stops at the first result other than success, whatever it is. The expectations
    // after it then require that result to be 1, so a parser that broke off with an error does not
    // pass as one that reached its end.
    while (parser->getNextRelatedAsset(&picture, &relation) == kcomSuccess) {
      EXPECT_EQ(ID_AssetRelationContains, relation);
      found.push_back(picture);
      // Cleared before its address is handed out again. It also gives the null check after the
      // loop its meaning: without it the last picture would still be there, even if the finished
      // parser had left the output alone.
      picture = nullptr;
    }
    // Used up for good.
    EXPECT_EQ(1, parser->getNextRelatedAsset(&picture, &relation));
    // Once the parser has finished, a caller may also leave out the relation.
    EXPECT_EQ(1, parser->getNextRelatedAsset(&picture, nullptr));
    EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(picture));
    return found;
  }

  // For tests that need only the reference: the host slide that createAssetRef also hands out is
  // dropped here.
  CInterfacePtr<IAssetRef> referenceOf(IAssetAccess* picture) {
    CInterfacePtr<IAssetRef> ref;
    tAssetRef slide;
    EXPECT_EQ(kcomSuccess, pictureInAsset->createAssetRef(picture, &ref, &slide));
    return ref;
  }

  tAssetRef deck;
  CInterfacePtr<IAssetStore> pictureStore;
  CInterfacePtr<IAssetStoreInAsset> pictureInAsset;
};

// ---- The parser and the accesses

TEST_F(SlidePicturesTest, TheParserListsEachPictureOfTheSlideAndItsMasterOnceWithNameAndExtension) {
  const std::vector<tAssetRef> found = slides(picturesOnSlides());
  ASSERT_EQ(3u, found.size());
  const std::vector<tAssetRef> pictures = picturesOf(found[0]);
  // Three shapes but two pictures: the slide shows BLIPs 1 and 2, and its master shows BLIP 1
  // again.
  ASSERT_EQ(2u, pictures.size());
  // The shape stores the path C:\media\photo.jpg and the name is its last part. The unnamed shape
  // of the same BLIP on the master does not displace it.
  EXPECT_EQ("photo.jpg", originalNameOf(pictures[0]));
  EXPECT_EQ("jpg", textOf(pictures[0], &IAssetAccess::getFileNameExtension));
  // BLIP reference 2: the resource word and 2 + 1.
  EXPECT_EQ("Picture 3", originalNameOf(pictures[1]));
  EXPECT_EQ("png", textOf(pictures[1], &IAssetAccess::getFileNameExtension));
  EXPECT_EQ(kJpeg, dataOf(pictures[0]));
  EXPECT_EQ(kPng, dataOf(pictures[1]));

  // The slide without pictures gives no parser.
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomNotImplemented, pictureInAsset->openAssetParser(found[2], &parser));
  EXPECT_EQ(nullptr, static_cast<IAssetParser*>(parser));
  // Nor does the presentation file itself, or nothing.
  EXPECT_EQ(kcomNotImplemented, pictureInAsset->openAssetParser(deck, &parser));
  EXPECT_EQ(kcomNotImplemented, pictureInAsset->openAssetParser(nullptr, &parser));
}

TEST_F(SlidePicturesTest, BitmapsBecomeBMPFilesMetafilesAreInflatedAndAnUnreadablePictureIsPassedOver) {
  const std::vector<tAssetRef> found = slides(picturesOnSlides());
  ASSERT_EQ(3u, found.size());
  const std::vector<tAssetRef> pictures = picturesOf(found[1]);
  // Slide 257 has three picture shapes. The EMF with the oversized length is left out without
  // ending the list or failing the parser.
  ASSERT_EQ(2u, pictures.size());
  const std::string bmp = dataOf(pictures[0]);
  // A bitmap file is the stored DIB behind a 14-byte file header. Here the DIB has 40 bytes of
  // header, 8 of palette and 8 of rows, 56 in all, so the file has 70.
  ASSERT_EQ(14 + kDib.size(), bmp.size());
  EXPECT_EQ("BM", bmp.substr(0, 2));
  EXPECT_EQ(kDib, bmp.substr(14));
  // The extension follows the kind of the BLIP and stays "dib", although the data delivered is a
  // complete BMP file.
  EXPECT_EQ("dib", textOf(pictures[0], &IAssetAccess::getFileNameExtension));
  EXPECT_EQ(kEmf, dataOf(pictures[1]));
  EXPECT_EQ("emf", textOf(pictures[1], &IAssetAccess::getFileNameExtension));
  // Only the first data fork exists.
  CInterfacePtr<IDataStream> data;
  EXPECT_EQ(kcomNotImplemented, pictures[0]->getDataStream(1, &data));
}

TEST_F(SlidePicturesTest, APictureIsNamedByItsUIDAndLeadsBackToItsSlideAndPresentation) {
  PptPresentation presentation = picturesOnSlides();
  // The first three groups of a GUID are little-endian: 04 03 02 01 prints as 01020304, 06 05 as
  // 0506 and 08 07 as 0708. The last eight bytes print in the order they are stored. A UID of
  // equal bytes could not show a mistake in this.
  const std::string uid("\x04\x03\x02\x01\x06\x05\x08\x07\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16);
  presentation.blips[0].uid = uid;
  // Here the presentation is an entry of a container with dates of its own, not a file on disk. It
  // is a local object, so it is declared before the slides and pictures that lead back to it and
  // outlives them.
  CPresentationEntry entry("deck.ppt", presentationFile(presentation), at(9, 0), at(10, 17, 5));
  const std::vector<tAssetRef> found = slidesOf(&entry);
  ASSERT_EQ(3u, found.size());
  const std::vector<tAssetRef> pictures = picturesOf(found[0]);
  ASSERT_EQ(2u, pictures.size());
  EXPECT_EQ("{01020304-0506-0708-090A-0B0C0D0E0F10}", textOf(pictures[0], &IAssetAccess::getNameInContainer));
  unsigned created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, pictures[0]->getAssetDates(&created, &modified));
  EXPECT_EQ(at(9, 0), created);
  EXPECT_EQ(at(10, 17, 5), modified);
  const tAssetRef slide = hostOf(pictures[0]);
  ASSERT_TRUE(slide);
  // The slide identifier and the position of the slide, which counts from 1.
  EXPECT_EQ(CSlide(256, 1), slideOf(slide));
  tAssetRef file;
  ASSERT_EQ(kcomSuccess, idsOf(pictures[0])->getPresentationAsset(&file));
  // Compared as pointers: the picture must hand back this very entry, not another access to the
  // same presentation.
  EXPECT_EQ(static_cast<IAssetAccess*>(&entry), static_cast<IAssetAccess*>(file));
  unsigned number = 0;
  _GUID id{};
  ASSERT_EQ(kcomSuccess, idsOf(pictures[1])->getImageIDs(&number, &id));
  // The number is the BLIP reference the shape carries, counted from 1, and the GUID holds the
  // sixteen UID bytes just as they are stored.
  EXPECT_EQ(2u, number);
  EXPECT_EQ(0, std::memcmp(&id, pptUID(2).data(), sizeof id));
  EXPECT_EQ(kcomFailure, idsOf(pictures[1])->getImageIDs(nullptr, &id));
}

TEST_F(SlidePicturesTest, TheSamePictureOfTheSamePresentationIsTheSameAsset) {
  const std::vector<tAssetRef> found = slides(picturesOnSlides());
  ASSERT_EQ(3u, found.size());
  const std::vector<tAssetRef> first = picturesOf(found[0]);
  // Parsed anew from the same file, so the accesses are different objects and equality has to come
  // from what they describe.
  const std::vector<tAssetRef> again = picturesOf(slidesOf(deck)[0]);
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(2u, again.size());
  EXPECT_TRUE(sameAsset(first[0], again[0]));
  int same = -1;
  EXPECT_EQ(kcomSuccess, first[0]->isSameAsset(again[1], &same));
  EXPECT_EQ(0, same);
  // An access that is no picture, or no access at all, is an error and not the answer "different",
  // which is success with 0 as for the other picture above.
  EXPECT_EQ(kcomFailure, first[0]->isSameAsset(found[0], &same));
  EXPECT_EQ(kcomFailure, first[0]->isSameAsset(nullptr, &same));
  // The same picture in a copy of the presentation is another asset.
  tAssetRef copy = file("copy.ppt", presentationFile(picturesOnSlides()));
  // The copy has the same bytes, and so the same UIDs, under another file name. A UID alone
  // therefore does not make two pictures the same asset.
  EXPECT_FALSE(sameAsset(first[0], picturesOf(slidesOf(copy)[0])[0]));
}

// ---- References

TEST_F(SlidePicturesTest, AReferenceSavedAndLoadedKeepsItsItemsAndResolvesByUIDWhereverThePictureMoved) {
  const std::vector<tAssetRef> found = slides(picturesOnSlides());
  ASSERT_EQ(3u, found.size());
  const std::vector<tAssetRef> pictures = picturesOf(found[0]);
  ASSERT_EQ(2u, pictures.size());
  const CInterfacePtr<IAssetRef> ref = referenceOf(pictures[1]);
  ASSERT_TRUE(ref);
  _GUID classID{};
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&classID));
  EXPECT_EQ(CLSID_PowerPointSlideAssetStore, classID);

  // The stream is filled beforehand with more bytes than a reference needs, so saving must also
  // cut off what was there.
  const CInterfacePtr<IDataStream> stream = memoryStreamOf(std::string(4096, 'x'));
  ASSERT_EQ(kcomSuccess, ref->saveToStream(stream));
  const std::string bytes = streamBytes(stream);
  unsigned char** pack = nullptr;
  ASSERT_EQ(1, CPackUtils::readPackFromDataStream(memoryStreamOf(bytes), &pack));
  u32 packSize = 0;
  EXPECT_EQ(1, upkGetSize(pack, &packSize));
  // The type word and the data behind it, and nothing of the 4096 bytes
  // the stream held before.
  EXPECT_EQ(bytes.size(), size_t(packSize) + 4);
  int32 number = 0;
  _GUID uid{};
  CXString name;
  // The three items of a stored reference: the BLIP number as a long, the UID as a GUID and the
  // name as a text.
  EXPECT_EQ(1, upkRecGetLong(pack, "PPII"_4cc, &number));
  EXPECT_EQ(1, upkRecGetGUID(pack, "PPIG"_4cc, &uid));
  EXPECT_EQ(1, upkRecGetCXString(pack, "PPIN"_4cc, &name));
  upkDispose(pack);
  EXPECT_EQ(2, number);
  EXPECT_EQ(0, std::memcmp(&uid, pptUID(2).data(), sizeof uid));
  EXPECT_EQ("Picture 3", utf8(name));

  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, pictureStore->createAssetRefFromStream(memoryStreamOf(bytes), &loaded));
  unsigned short *type = nullptr, *shown = nullptr;
  EXPECT_EQ(kcomSuccess, loaded->getDisplayString(&type, &shown));
  EXPECT_EQ("PowerPoint Picture", takeText(type));
  EXPECT_EQ("Picture 3", takeText(shown));

  // The PNG moved to the front of "Pictures": still found by its UID.
  PptPresentation moved = picturesOnSlides();
  // After the swap the stored number 2 points at the JPEG, and the PNG's UID belongs to BLIP 1.
  // Getting the PNG's bytes below shows that the UID decides and not the number.
  std::swap(moved.blips[0], moved.blips[1]);
  tAssetRef movedDeck = file("moved.ppt", presentationFile(moved));
  const tAssetRef movedSlide = slidesOf(movedDeck)[0];
  tAssetRef resolved;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, movedSlide, &resolved));
  EXPECT_EQ(kPng, dataOf(resolved));
  // The name is the one saved in the reference. A name made from the new position would be
  // "Picture 2".
  EXPECT_EQ("Picture 3", originalNameOf(resolved));
  EXPECT_EQ("png", textOf(resolved, &IAssetAccess::getFileNameExtension));
  EXPECT_TRUE(sameAsset(hostOf(resolved), movedSlide));
}

TEST_F(SlidePicturesTest, AnUntitledPictureStoresTheResourceWordAndItsNumberPlusOne) {
  PptPresentation presentation = picturesOnSlides();
  // Moved to the master without pictures, so BLIP 4 is the only picture listed and its name is
  // "Picture 5".
  presentation.slides[0] = {256, slideContainer(kPlainMaster, {pictureShape(4)}), {}};
  const std::vector<tAssetRef> pictures = picturesOf(slides(presentation)[0]);
  ASSERT_EQ(1u, pictures.size());
  const CInterfacePtr<IDataStream> stream = memoryStreamOf("");
  ASSERT_EQ(kcomSuccess, referenceOf(pictures[0])->saveToStream(stream));
  unsigned char** pack = nullptr;
  ASSERT_EQ(1, CPackUtils::readPackFromDataStream(stream, &pack));
  CXString name;
  EXPECT_EQ(1, upkRecGetCXString(pack, "PPIN"_4cc, &name));
  upkDispose(pack);
  EXPECT_EQ("Picture 5", utf8(name));
}

// Packs of the three items, one of them left out, cut or mistyped.
std::string referencePack(bool number, bool uid, bool name, bool shortNumber = false, bool textName = false) {
  unsigned char** pack = nullptr;
  EXPECT_EQ(1, upkNewRec(&pack));
  _GUID id{};
  // The UID of the PNG, BLIP 2 of picturesOnSlides, so an undamaged pack resolves in presentations
  // built from it.
  std::memcpy(&id, pptUID(2).data(), sizeof id);
  // The right key with a value of the wrong size, one byte where a long belongs.
  if (number && shortNumber) upkRecPutBool(pack, "PPII"_4cc, 2);
  if (number && !shortNumber) upkRecPutLong(pack, "PPII"_4cc, 2);
  if (uid) upkRecPutGUID(pack, "PPIG"_4cc, id);
  // A length-prefixed string in place of the expected text type. The literal is in two pieces
  // because a hex escape takes in all the hex digits that follow: written as one, \x03abc would be
  // a single escape.
  if (name && textName)
    upkRecPutPString(pack, "PPIN"_4cc,
                     reinterpret_cast<const unsigned char*>("\x03"
                                                            "abc"));
  if (name && !textName) upkRecPutCXString(pack, "PPIN"_4cc, CXString("kept.png"));
  return packBytes(pack);
}

TEST_F(SlidePicturesTest, APackWithoutAllThreeItemsIsRefusedAndThePreviousOneKept) {
  const std::string good = referencePack(true, true, true);
  CInterfacePtr<IAssetRef> ref;
  ASSERT_EQ(kcomSuccess, pictureStore->createAssetRefFromStream(memoryStreamOf(good), &ref));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no PPIN", referencePack(true, true, false)},
      {"no PPIG", referencePack(true, false, true)},
      {"no PPII", referencePack(false, true, true)},
      {"a one-byte PPII", referencePack(true, true, true, true)},
      {"a text PPIN", referencePack(true, true, true, false, true)},
      {"cut", good.substr(0, good.size() - 3)},
      {"empty", ""},
      {"words", "plain words, no pack"},
  };
  for (const auto& c : cases) {
    // Each case is loaded into the same reference, which already holds the good pack, and then
    // used to make a new one, which must fail and leave the pointer null.
    EXPECT_EQ(kcomFailure, ref->loadFromStream(memoryStreamOf(c.bytes))) << c.what;
    CInterfacePtr<IAssetRef> made;
    EXPECT_EQ(kcomFailure, pictureStore->createAssetRefFromStream(memoryStreamOf(c.bytes), &made)) << c.what;
    EXPECT_EQ(nullptr, static_cast<IAssetRef*>(made)) << c.what;
  }
  const CInterfacePtr<IDataStream> saved = memoryStreamOf("");
  ASSERT_EQ(kcomSuccess, ref->saveToStream(saved));
  // After eight refused loads the reference still saves the bytes it was first loaded from, so a
  // load must not change any item before the whole pack has been accepted.
  EXPECT_EQ(good, streamBytes(saved));
}

TEST_F(SlidePicturesTest, AReferenceResolvesOnlyInsideASlideThatHoldsItsPicture) {
  const std::vector<tAssetRef> found = slides(picturesOnSlides());
  ASSERT_EQ(3u, found.size());
  CInterfacePtr<IAssetRef> ref;
  ASSERT_EQ(kcomSuccess, pictureStore->createAssetRefFromStream(memoryStreamOf(referencePack(true, true, true)), &ref));
  tAssetRef resolved;
  // The slide is the container given, not checked against the picture's.
  ASSERT_EQ(kcomSuccess, ref->getAccess(0, found[2], &resolved));
  EXPECT_EQ(kPng, dataOf(resolved));
  EXPECT_EQ("kept.png", originalNameOf(resolved));

  PptPresentation without = picturesOnSlides();
  // Takes out the PNG. The BLIPs behind it move up, so number 2 now belongs to the DIB, and the
  // failure expected below shows that the stored number is no fallback for a missing UID.
  without.blips.erase(without.blips.begin() + 1);
  tAssetRef other = file("other.ppt", presentationFile(without));
  const tAssetRef otherSlide = slidesOf(other)[0];
  const std::string bytes = presentationFile(picturesOnSlides());
  const struct {
    const char* what;
    IAssetAccess* container;
  } cases[] = {
      {"no container", nullptr},
      {"the presentation file", deck},
      {"a slide whose presentation lacks the UID", otherSlide},
  };
  for (const auto& c : cases) {
    // Reset for each case, so the null check after the call cannot be confused by the picture
    // resolved earlier.
    resolved = nullptr;
    EXPECT_EQ(kcomFailure, ref->getAccess(0, c.container, &resolved)) << c.what;
    EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(resolved)) << c.what;
  }
  // Resolving wrote nothing.
  EXPECT_EQ(bytes, fileBytes(folder.path("deck.ppt")));
}

// ---- The store

TEST_F(SlidePicturesTest, AnswersItsSevenInterfacesAndItsPlugInConstants) {
  const _GUID parts[] = {IID_IPlugInModule,  IID_IFieldSupport, IID_IFieldSupport2,    IID_IFieldSupport3,
                         IID_IFieldSupport4, IID_IAssetStore,   IID_IAssetStoreInAsset};
  for (const _GUID& iid : parts) {
    // The identity rule of COM: asking any interface of an object for IUnknown gives the same
    // pointer, so the parts must all belong to one object.
    CInterfacePtr<IUnknown> part, back, identity;
    ASSERT_EQ(kcomSuccess, pictureStore->QueryInterface(iid, reinterpret_cast<void**>(&part)));
    ASSERT_EQ(kcomSuccess, part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    ASSERT_EQ(kcomSuccess, pictureStore->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(back));
  }
  CInterfacePtr<IUnknown> writing;
  EXPECT_EQ(kcomNoInterface, pictureStore->QueryInterface(IID_IAssetStoreInAsset2, reinterpret_cast<void**>(&writing)));
  CInterfacePtr<IPlugInModule> plugIn;
  ASSERT_EQ(kcomSuccess, pictureStore->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&plugIn)));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(0, &name));
  EXPECT_EQ("PowerPoint Slide Pictures", takeText(name));
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, pictureStore->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(8u, count);
  // References are made inside the slide only.
  CInterfacePtr<IAssetRef> ref;
  const std::vector<tAssetRef> found = slides(picturesOnSlides());
  EXPECT_EQ(kcomNotImplemented, pictureStore->createAssetRef(picturesOf(found[0])[0], &ref));
  tAssetRef host;
  // A slide is not a picture, so the call fails and must leave both outputs null, the host as well
  // as the reference.
  EXPECT_EQ(kcomFailure, pictureInAsset->createAssetRef(found[0], &ref, &host));
  EXPECT_EQ(nullptr, static_cast<IAssetRef*>(ref));
  EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(host));
  ASSERT_EQ(kcomSuccess, pictureInAsset->createAssetRef(picturesOf(found[0])[1], &ref, &host));
  EXPECT_TRUE(sameAsset(host, found[0]));
  EXPECT_EQ(CSlide(256, 1), slideOf(host));
}

TEST_F(SlidePicturesTest, APictureGetsItsFieldsAndIsFiledUnderItsPresentationAndSlide) {
  CPresentationEntry entry("deck.ppt", presentationFile(picturesOnSlides()), at(9, 0), at(10, 17, 5));
  const std::vector<tAssetRef> found = slidesOf(&entry);
  ASSERT_EQ(3u, found.size());
  const std::vector<tAssetRef> pictures = picturesOf(found[0]);
  ASSERT_EQ(2u, pictures.size());
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, pictureStore->readAssetInformation(pictures[0], &record));
  EXPECT_EQ("photo.jpg", record.string(g_fidAssetName));
  EXPECT_EQ(int(kJpeg.size()), record.integer(g_fidAssetDataSize));
  EXPECT_EQ((long long)kJpeg.size(), record.wide(g_fidAssetDataSize64Bit));
  const std::string uidText = textOf(pictures[0], &IAssetAccess::getNameInContainer);
  // The ID is a hash of the presentation's name, a colon and the picture's UID text. Changing any
  // part of that text changes the expected number.
  EXPECT_EQ(almostUniqueNameHash(CXString(("deck.ppt:" + uidText).c_str())), record.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(at(10, 17, 5), record.date(g_fidAssetModificationDate));
  // The entry has a creation date, and the picture's access reports one, but only the modification
  // date goes into the record.
  EXPECT_FALSE(record.has(g_fidAssetCreationDate));
  EXPECT_EQ("deck.ppt", record.string(g_fidDocumentName));
  const std::string category = "Presentations:deck.ppt:Slide 1 of deck.ppt";
  EXPECT_EQ(category, record.category());
  // The second picture of the slide finds the category the first made.
  const size_t made = record.categories().size();
  // Uses the same record on purpose: the categories made for the first picture are still in it,
  // and the number must not grow.
  ASSERT_EQ(kcomSuccess, pictureStore->readAssetInformation(pictures[1], &record));
  EXPECT_EQ(made, record.categories().size());
  EXPECT_EQ(category, record.category());
  EXPECT_EQ("Picture 3", record.string(g_fidAssetName));

  // Refused fields are left out, the others still set.
  CategoryRecording refusing;
  // The record turns down these two fields. The call must still report success and go on to the
  // remaining fields.
  refusing.refused = {CXString(g_fidDocumentName).getCharBuf(), CXString(g_fidCategories).getCharBuf()};
  ASSERT_EQ(kcomSuccess, pictureStore->readAssetInformation(pictures[0], &refusing));
  EXPECT_FALSE(refusing.has(g_fidDocumentName));
  EXPECT_FALSE(refusing.has(g_fidCategories));
  EXPECT_EQ("photo.jpg", refusing.string(g_fidAssetName));
}

TEST_F(SlidePicturesTest, TheModificationIDKeepsTheDateMinutesAndSecondsOnly) {
  const std::string bytes = presentationFile(picturesOnSlides());
  // Each call builds a new entry from the same bytes and name, so only the modification date can
  // change the resulting ID.
  const auto modificationID = [&](u32 modified) {
    CPresentationEntry entry("deck.ppt", bytes, at(9, 0), modified);
    const std::vector<tAssetRef> pictures = picturesOf(slidesOf(&entry)[0]);
    // at() throws when no picture was found, where an index would read past the end of an empty
    // list.
    CategoryRecording record;
    EXPECT_EQ(kcomSuccess, pictureStore->readAssetInformation(pictures.at(0), &record));
    return record.string(g_fidAssetModificationID);
  };
  const std::string morning = modificationID(at(10, 17, 5));
  EXPECT_FALSE(morning.empty());
  // Three hours later with the same minutes and seconds gives the same ID, because the hour takes
  // no part in it. One minute later, or the same time a day later, gives another.
  EXPECT_EQ(morning, modificationID(at(13, 17, 5)));
  EXPECT_NE(morning, modificationID(at(10, 18, 5)));
  EXPECT_NE(morning, modificationID(at(10, 17, 5) + 86400));
}

TEST_F(SlidePicturesTest, AHugePictureGetsBothSizesAndAnAssetThatIsNoPictureNothing) {
  const std::vector<tAssetRef> found = slides(picturesOnSlides());
  // Only states a size, 3 GiB, so no picture of that length is needed. That is above the largest
  // signed 32-bit value and below 2^32.
  SizedStream huge(3ull << 30);
  tAssetRef big;
  ASSERT_EQ(
      1, CPowerPointSlideAssetAccess::createInstance(found[0], &huge, 0x46A, NULL_GUID, 7, CXString("big.jpg"), &big));
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, pictureStore->readAssetInformation(big, &record));
  EXPECT_EQ((long long)(3ull << 30), record.wide(g_fidAssetDataSize64Bit));
  // The 32-bit field carries the low 32 bits of the size: 3221225472 reads as -1073741824. The
  // 64-bit field holds the true value.
  EXPECT_EQ(int(u32(3ull << 30)), record.integer(g_fidAssetDataSize));
  EXPECT_EQ("big.jpg", record.string(g_fidAssetName));

  for (IAssetAccess* other : {static_cast<IAssetAccess*>(found[0]), static_cast<IAssetAccess*>(deck)}) {
    CategoryRecording nothing;
    // An asset of another kind is not an error: the call succeeds and leaves the record without
    // values or categories.
    EXPECT_EQ(kcomSuccess, pictureStore->readAssetInformation(other, &nothing));
    EXPECT_EQ(0u, nothing.countValues());
    EXPECT_TRUE(nothing.categories().empty());
  }
  // An access needs its slide and its data.
  tAssetRef none;
  // createInstance answers 1 or 0 and not a result code, and on 0 it leaves the output null.
  EXPECT_EQ(0, CPowerPointSlideAssetAccess::createInstance(nullptr, &huge, 0x46A, NULL_GUID, 1, CXString(), &none));
  EXPECT_EQ(0, CPowerPointSlideAssetAccess::createInstance(found[0], nullptr, 0x46A, NULL_GUID, 1, CXString(), &none));
  EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(none));
}

}  // namespace
