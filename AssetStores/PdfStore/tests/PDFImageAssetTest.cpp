// Images placed on PDF pages as assets, over real files through the page
// accesses: the enumerator of a page's images (an image used under two
// names, a damaged dictionary among good ones, hosts it refuses), the
// image access (its name, size facts, pixmap, XMP packet, ICC profile made
// by Little CMS, host, dates and sameness) and the image reference (saved,
// loaded and resolved against the page and the file, its keys and old
// form, bytes it refuses).

#include <gtest/gtest.h>

#include <cstring>

#include "AssetAccessStub.h"
#include "FourCharCode.h"
#include "IccTestProfiles.h"
#include "ModuleAssetTypes.h"
#include "PDFAssetAccess.h"
#include "PDFImageAssetRef.h"
#include "PDFImageParser.h"
#include "PDFReader.h"
#include "PdfPixmapFixture.h"
#include "PdfRefTestSupport.h"
#include "ommMemory.h"

namespace pdf_image_asset_test {

// Expected where an operation exists but has no result here, such as the packet of an image
// without metadata.
constexpr tResultCode kFailed = tResultCode(0x80000008);
// Expected where an image access or reference does not provide the operation at all, such as a
// data stream.
constexpr tResultCode kNotOffered = tResultCode(0x80000001);
constexpr int kUnsupportedSource = 51012;

const char kPacket[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";

// The samples are stored as they are, with no filter entry, so a test's bytes are the image's
// bytes.
std::string imageStream(const std::string& dict, const std::string& samples) {
  return PdfFileWriter::stream("/Type /XObject /Subtype /Image " + dict, samples);
}

// A one-page document: catalog 1, pages 2, the page 3 placing /Im1 5,
// /Im2 6, /Im3 7 and /Im4 5 again in that order (contents 4):
//   5  a 1-bit 3 x 2 image with /Metadata 8
//   6  an 8-bit gray 2 x 2 image (`second` replaces its dictionary)
//   7  a 2 x 1 RGB image in an ICC-based space (profile 9, sRGB of
//      Little CMS)
//   10 an image with an empty /Metadata 11, placed on no page
//   12 a gray image, placed on no page
//   13 an RGB image whose ICC-based space has a damaged profile (14),
//      placed on no page
std::string imagesDocument(
    const std::string& second = "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray") {
  // The objects refer to each other by the order of these calls: the first add() is object 1, the
  // next 2, and so on. An object put in between would shift the later numbers and break the
  // references and the tests' expected numbers.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  writer.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
      "/Resources << /XObject << /Im1 5 0 R /Im2 6 0 R /Im3 7 0 R /Im4 5 0 R >> >> >>");
  writer.add(PdfFileWriter::stream("", "/Im1 Do /Im2 Do /Im3 Do /Im4 Do"));
  // A row of three 1-bit samples takes one byte: 0xA0 is 1, 0, 1 and 0x40 is 0, 1, 0, with the low
  // five bits as padding.
  writer.add(imageStream("/Width 3 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray /Metadata 8 0 R",
                         std::string("\xA0\x40", 2)));
  // `second` replaces the dictionary entries but not the four sample bytes, so a replacement
  // should still describe 2 x 2 samples of 8 bits unless it is meant to be damaged.
  writer.add(imageStream(second, std::string("\x00\x40\x80\xFF", 4)));
  // Two pixels of three bytes: FF 00 00 and 00 80 FF.
  writer.add(imageStream("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 9 0 R]",
                         std::string("\xFF\x00\x00\x00\x80\xFF", 6)));
  writer.add(PdfFileWriter::stream("/Type /Metadata /Subtype /XML", kPacket));
  writer.add(PdfFileWriter::stream("/N 3", savedProfile(cmsCreate_sRGBProfile())));
  writer.add(imageStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Metadata 11 0 R", "\x10"));
  writer.add(PdfFileWriter::stream("/Type /Metadata /Subtype /XML", ""));
  writer.add(imageStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x20"));
  writer.add(imageStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased 14 0 R]", "\x01\x02\x03"));
  // Only the stream's contents are wrong; its dictionary is well formed, so the damage shows when
  // the profile itself is interpreted.
  writer.add(PdfFileWriter::stream("/N 3", "not a profile, though long enough to be taken for one"));
  return writer.bytes(1);
}

// Returns the 64-bit identity. A failed call is reported by the expectation, and the caller then
// goes on with 0.
unsigned long long identityOf(IAssetAccess* image, int* onPage = nullptr) {
  unsigned long long identity = 0;
  EXPECT_EQ(kcomSuccess,
            part<IPDFImageAssetAccess2>(image, IID_IPDFImageAssetAccess2)->getImageObjID(&identity, onPage));
  return identity;
}

// Keeps the order and the repeats of the list, so a test can check the placements and not just the
// set of images.
std::vector<u32> objectsOf(const std::vector<tAccessRef>& images) {
  std::vector<u32> objects;
  for (const tAccessRef& image : images) objects.push_back(pdfObjectNumber(identityOf(image)));
  return objects;
}

// A page that has no host.
class HostlessPage final : public CAssetAccessStub, public IPDFAssetAccess2, public IAssetAccessInAsset {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // The class has several interface bases, so each answer is cast to the one asked for. No
    // reference is added, in keeping with the fixed counts below.
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IPDFAssetAccess2) *out = static_cast<IPDFAssetAccess2*>(this);
    if (iid == IID_IAssetAccessInAsset) *out = static_cast<IAssetAccessInAsset*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The counts are constant because the tests create this object on the stack. Release never
  // answers 0, and nothing deletes the object.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  // The page does have a valid identity, so a refusal comes from the missing host and not from
  // this call.
  tResultCode getPageObjID(unsigned long long* identity) override {
    *identity = pdfMakeObjID(3, 0);
    return kcomSuccess;
  }
  tResultCode getHostAssetAccess(IAssetAccess** host) override {
    *host = nullptr;
    return kFailed;
  }
};

class PDFImageAssets : public PdfPageTest {
 protected:
  void SetUp() override {
    // The base class prepares the test first; the document is then written anew for each test.
    PdfPageTest::SetUp();
    folder.writeFile("images.pdf", imagesDocument());
  }
  // The images of page 1 of the file `name`.
  std::vector<tAccessRef> imagesOf(const std::string& name = "images.pdf") {
    // Gives an empty list when the page cannot be opened or the enumerator refuses it, so a test's
    // comparison of lists fails instead of using a null pointer.
    const tAccessRef onPage = page(1, name);
    CInterfacePtr<IAssetParser> parser;
    if (!onPage || !CPDFImageParser::createInstance(onPage, &parser)) return {};
    return enumerated(parser);
  }
  // Lists the page again on each call and returns the first placement; for object 5, which is
  // placed twice, that is /Im1. Images placed on no page, such as 10, 12 and 13, give a null
  // reference.
  tAccessRef imageOf(u32 object) {
    for (const tAccessRef& image : imagesOf())
      if (pdfObjectNumber(identityOf(image)) == object) return image;
    return tAccessRef();
  }
};

// ---- The enumerator

TEST_F(PDFImageAssets, APageListsEachPlacementOnceThenNothingMoreEveryTime) {
  const tAccessRef onPage = page(1, "images.pdf");
  ASSERT_TRUE(onPage);
  CInterfacePtr<IAssetParser> parser;
  ASSERT_TRUE(CPDFImageParser::createInstance(onPage, &parser));
  const std::vector<tAccessRef> images = enumerated(parser);
  // Object 5 comes twice because the page places it as /Im1 and as /Im4: the list follows
  // placements, not distinct objects.
  EXPECT_EQ((std::vector<u32>{5, 6, 7, 5}), objectsOf(images));
  // The end must be stable: asking again answers 1 with no access, rather than starting over or
  // failing.
  for (int later = 0; later < 2; ++later) {
    tAccessRef none;
    _GUID relation = NULL_GUID;
    EXPECT_EQ(1, parser->getNextRelatedAsset(&none, &relation));
    EXPECT_FALSE(none);
  }
}

TEST_F(PDFImageAssets, ADamagedDictionaryHidesOnlyItsOwnImage) {
  // The highest index of the /Indexed space is x, which is no number, so the colour space of
  // object 6 cannot be read.
  folder.writeFile("damaged.pdf", imagesDocument("/Width 2 /Height 2 /ColorSpace [/Indexed /DeviceRGB x <00>]"));
  EXPECT_EQ((std::vector<u32>{5, 7, 5}), objectsOf(imagesOf("damaged.pdf")));
  // Skipping an image must leave no error behind, or a caller would take the whole listing for
  // failed.
  EXPECT_EQ(0u, lastError());
}

TEST_F(PDFImageAssets, TheEnumeratorOpensOnPdfPagesAlone) {
  // Declared before the table so that it is destroyed after the references in it, which still call
  // its Release.
  HostlessPage hostless;
  // A title that is no text fails the information dictionary alone.
  folder.writeFile(
      "badinfo.pdf",
      onePageDocument("/Contents 5 0 R", {"<< /Title 12 >>", PdfFileWriter::stream("", "")}).bytes(1, "/Info 4 0 R"));
  const struct {
    const char* name;
    tAccessRef access;
  } cases[] = {
      {"a PDF file, no page", host("images.pdf")},
      {"a page without host", tAccessRef(&hostless)},
      {"an information dictionary that cannot be parsed", page(1, "badinfo.pdf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without an access the refusal below would prove nothing about the enumerator.
    ASSERT_TRUE(c.access);
    CInterfacePtr<IAssetParser> parser;
    EXPECT_FALSE(CPDFImageParser::createInstance(c.access, &parser));
    EXPECT_FALSE(parser);
    // Clears the error of this case so that it does not carry over into the next.
    uerResetError();
  }
}

TEST_F(PDFImageAssets, PagesOfOneDocumentShareOneReaderThatOutlivesThem) {
  // Page 1 places images 6 and 7, page 2 image 8 and again 6.
  PdfFileWriter writer;
  // The order again fixes the numbers: pages 3 and 4, their shared contents 5, images 6, 7 and 8.
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 200 100] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /XObject << /A 6 0 R /B 7 0 R >> >> >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /XObject << /A 8 0 R /B 6 0 R >> >> >>");
  // Both pages run the same contents, but each looks up /A and /B in its own resources, so page 2
  // gets 8 and 6.
  writer.add(PdfFileWriter::stream("", "/A Do /B Do"));
  for (const char* sample : {"\x10", "\x20", "\x30"})
    writer.add(imageStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", sample));
  const std::string bytes = writer.bytes(1);
  folder.writeFile("two.pdf", bytes);
  // Two separate enumerations of one file, to tell sharing within a document from sharing by file
  // name.
  std::vector<tAccessRef> pages = itemsOf("two.pdf"), again = itemsOf("two.pdf");
  ASSERT_EQ(2u, pages.size());
  ASSERT_EQ(2u, again.size());
  // Gives up the reference it was handed at once, so the pointer is valid only while the page
  // lives. Here it serves for comparing identities and is not used to read.
  const auto readerOf = [](IAssetAccess* page) {
    CPDFReader* const reader =
        CPDFAssetAccess::sharedImageReader(part<IPDFAssetAccess2>(page, IID_IPDFAssetAccess2));
    if (reader) reader->ExternalRelease();  // the pages keep it
    return reader;
  };
  ASSERT_TRUE(readerOf(pages[0]));
  EXPECT_EQ(readerOf(pages[0]), readerOf(pages[1]));
  EXPECT_NE(readerOf(pages[0]), readerOf(again[0])) << "another enumeration opens the document anew";
  HostlessPage hostless;
  EXPECT_FALSE(CPDFAssetAccess::sharedImageReader(&hostless)) << "a page of no document of this store";

  // Each page lists its own images, which stay readable after the pages
  // and their enumerators have gone.
  std::vector<std::vector<tAccessRef>> images;
  for (const tAccessRef& page : pages) {
    CInterfacePtr<IAssetParser> parser;
    ASSERT_TRUE(CPDFImageParser::createInstance(page, &parser));
    images.push_back(enumerated(parser));
  }
  // From here on the images alone keep the document open. The enumerators went at the end of each
  // loop pass.
  pages.clear();
  again.clear();
  ASSERT_EQ(2u, images.size());
  EXPECT_EQ((std::vector<u32>{6, 7}), objectsOf(images[0]));
  EXPECT_EQ((std::vector<u32>{8, 6}), objectsOf(images[1]));
  // Each image read is its own object's (the three samples differ).
  for (const std::vector<tAccessRef>& onPage : images) {
    for (const tAccessRef& image : onPage) {
      const u32 object = pdfObjectNumber(identityOf(image));
      SCOPED_TRACE(object);
      CInterfacePtr<IPixmap> pixmap;
      ASSERT_EQ(kcomSuccess, part<IPDFImageAssetAccess>(image, IID_IPDFImageAssetAccess)->getImagePixmap(&pixmap));
      // The expected pixels are read directly from the document's bytes by object number, without
      // pages or accesses. Because the three samples differ, an image mixed up with another would
      // show.
      const tWholePixmap mine = wholePixmap(pixmap), alone = pixmapOfDocument(bytes, object);
      ASSERT_TRUE(mine.made && alone.made);
      EXPECT_EQ(alone.pixels, mine.pixels);
    }
  }
}

// ---- The image access

TEST_F(PDFImageAssets, AnImageIsNamedByItsKeyAndHasNoDataOfItsOwn) {
  const tAccessRef image = imageOf(5);
  ASSERT_TRUE(image);
  // The name holds the key in decimal, with the object number above the low 16 bits: object 5
  // gives 5 * 65536 = 327680, so "Image 327680".
  EXPECT_EQ("Image " + std::to_string(5u << 16), nameOf(image));
  unsigned key = 0;
  // This older call gives the 32-bit key, unlike the 64-bit identity that identityOf() reads
  // through the second interface.
  EXPECT_EQ(kcomSuccess, part<IPDFImageAssetAccess>(image, IID_IPDFImageAssetAccess)->getImageObjID(&key));
  EXPECT_EQ(5u << 16, key);
  EXPECT_FALSE(image->hasDataStream());
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kNotOffered, image->getDataStream(0, &stream));
  EXPECT_EQ(kNotOffered, image->getRsrcStream(0, &stream));
  EXPECT_FALSE(stream);
  unsigned short* info = nullptr;
  EXPECT_EQ(kNotOffered, part<IPDFImageAssetAccess>(image, IID_IPDFImageAssetAccess)->getOPIHiResInfo(&info));
}

TEST_F(PDFImageAssets, DatesAndHostComeFromThePageAndItsDocument) {
  const tAccessRef image = imageOf(6);
  ASSERT_TRUE(image);
  // The two pairs start with different values, so outputs that neither call sets could not compare
  // equal.
  unsigned created = 0, modified = 0, fileCreated = 1, fileModified = 1;
  EXPECT_EQ(kcomSuccess, image->getAssetDates(&created, &modified));
  EXPECT_EQ(kcomSuccess, host("images.pdf")->getAssetDates(&fileCreated, &fileModified));
  EXPECT_EQ(fileCreated, created);
  EXPECT_EQ(fileModified, modified);
  tAccessRef imageHost;
  // The image's host is the page, not the file; the dates above nevertheless equal those of the
  // file.
  ASSERT_EQ(kcomSuccess, part<IAssetAccessInAsset>(image, IID_IAssetAccessInAsset)->getHostAssetAccess(&imageHost));
  int same = 0;
  EXPECT_EQ(kcomSuccess, page(1, "images.pdf")->isSameAsset(imageHost, &same));
  EXPECT_EQ(1, same);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int onPage = -1;
  EXPECT_EQ(pdfMakeObjID(6, 0), identityOf(image, &onPage));
  EXPECT_EQ(0, onPage);
}

TEST_F(PDFImageAssets, EveryImageIsDeliveredAsTwentyFourBitsAtSeventyTwo) {
  // Object 5 has 1 bit a sample and object 6 has 8-bit gray, yet both must report 24 bits: the
  // facts describe the delivered pixmap, not the stored samples.
  const struct {
    u32 object;
    unsigned width, height;
  } cases[] = {{5, 3, 2}, {6, 2, 2}, {7, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    const tAccessRef image = imageOf(c.object);
    ASSERT_TRUE(image);
    unsigned bits = 0, width = 0, height = 0;
    double x = 0, y = 0;
    const CInterfacePtr<IPDFImageAssetAccess> facts = part<IPDFImageAssetAccess>(image, IID_IPDFImageAssetAccess);
    EXPECT_EQ(kcomSuccess, facts->getImageInfo(&bits, &width, &height, &x, &y));
    EXPECT_EQ(24u, bits);
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    EXPECT_EQ(72.0, x);
    EXPECT_EQ(72.0, y);
    // Each output is optional, so a caller may ask for just the facts it needs.
    EXPECT_EQ(kcomSuccess, facts->getImageInfo(nullptr, nullptr, nullptr, nullptr, nullptr));
    CInterfacePtr<IPixmap> pixmap;
    ASSERT_EQ(kcomSuccess, facts->getImagePixmap(&pixmap));
    // The reference pixels come from the same document read without the page and image accesses,
    // which leaves those as the difference under test.
    const tWholePixmap mine = wholePixmap(pixmap), reader = pixmapOfDocument(imagesDocument(), c.object);
    ASSERT_TRUE(mine.made && reader.made);
    EXPECT_EQ(reader.depth, mine.depth);
    EXPECT_EQ(reader.pixels, mine.pixels);
  }
}

// The image's packet as a stream: its size and position, or the answer.
tResultCode packetOf(IAssetAccess* image, std::string* bytes, u64* position) {
  // On failure the result is handed back for the test to compare, and `bytes` and `position` keep
  // their old values.
  CInterfacePtr<IDataStream> stream;
  const tResultCode result = part<IPDFImageAssetAccess>(image, IID_IPDFImageAssetAccess)->getXMPDataStream(&stream);
  if (result != kcomSuccess) {
    EXPECT_FALSE(stream);
    return result;
  }
  // The position is taken before the bytes are read, because reading could move it.
  EXPECT_EQ(kcomSuccess, stream->getPos(position));
  *bytes = streamBytes(stream);
  return result;
}

TEST_F(PDFImageAssets, TheXmpPacketComesInAStreamLeftAtItsEnd) {
  std::string bytes;
  u64 position = 0;
  ASSERT_EQ(kcomSuccess, packetOf(imageOf(5), &bytes, &position));
  EXPECT_EQ(kPacket, bytes);
  // The position equals the packet's length, so a caller must go back to the start before reading.
  // The length also shows that no terminating zero was written.
  EXPECT_EQ(std::strlen(kPacket), position);
  // Object 6 has no /Metadata, which is a failure and not an empty stream.
  EXPECT_EQ(kFailed, packetOf(imageOf(6), &bytes, &position));
}

TEST_F(PDFImageAssets, TheIccProfileIsCopiedAndNamedOnlyForAnIccBasedImage) {
  const std::string profile = savedProfile(cmsCreate_sRGBProfile());
  // The image is a temporary here; the interface pointer taken from it keeps the access alive for
  // the calls below.
  const CInterfacePtr<IPDFImageAssetAccess3> icc = part<IPDFImageAssetAccess3>(imageOf(7), IID_IPDFImageAssetAccess3);
  unsigned char** copy = nullptr;
  ASSERT_EQ(kcomSuccess, icc->getICCProfile(&copy));
  ASSERT_TRUE(copy);
  // The handle is dereferenced once to reach the bytes, and its size is asked of the memory
  // manager because a profile can hold zero bytes.
  EXPECT_EQ(profile, std::string(reinterpret_cast<const char*>(*copy), ommGetHdlSize(copy)));
  // The copy belongs to the caller, who must dispose of it.
  ommDisposeHdl(copy);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, icc->getICCProfileName(&name));
  EXPECT_EQ("sRGB built-in", takeText(name));
  const CInterfacePtr<IPDFImageAssetAccess3> plain = part<IPDFImageAssetAccess3>(imageOf(6), IID_IPDFImageAssetAccess3);
  // Object 6 is plain DeviceGray. A failing call must also leave the output null, so that a caller
  // does not dispose of something it never received.
  EXPECT_EQ(kFailed, plain->getICCProfile(&copy));
  EXPECT_FALSE(copy);
  EXPECT_EQ(kFailed, plain->getICCProfileName(&name));
  EXPECT_FALSE(name);
}

TEST_F(PDFImageAssets, ImagesAreTheSameByObjectAndDocument) {
  const std::vector<tAccessRef> images = imagesOf();
  ASSERT_EQ(4u, images.size());
  // Images 0 and 3 are both object 5, reached through different names. A page is no image, and the
  // answer to that is success with 0, not an error.
  const struct {
    const char* name;
    tAccessRef other;
    int same;
  } cases[] = {
      {"one image under two names", images[3], 1},
      {"another image of the page", images[1], 0},
      {"the page itself", page(1, "images.pdf"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int same = -1;
    EXPECT_EQ(kcomSuccess, images[0]->isSameAsset(c.other, &same));
    EXPECT_EQ(c.same, same);
  }
}

// ---- The image reference

typedef CInterfacePtr<IAssetRef> tRefRef;

// Accepts an image access or a stream of stored bytes, since createInstance takes either as its
// source. After a failure the reference returned is null.
tRefRef refOf(IUnknown* source) {
  tRefRef ref;
  EXPECT_TRUE(CPDFImageAssetRef::createInstance(source, &ref));
  return ref;
}

// Builds the expected stored form independently of the reference class: a record with one 64-bit
// entry under `key`.
std::string identityRecord(u32 key, unsigned long long identity) {
  return recordBytes([&](unsigned char** record) { return upkRecPutInt64(record, key, int64(identity)) != 0; });
}

// The object the reference resolves to in `container`; 0 when it does not.
u32 resolvedObject(IAssetRef* ref, IAssetAccess* container) {
  tAccessRef image;
  // 0 can stand for "not resolved" because object number 0 is never a usable object in a PDF file.
  if (ref->getAccess(0, container, &image) != kcomSuccess || !image) return 0;
  return pdfObjectNumber(identityOf(image));
}

TEST_F(PDFImageAssets, ASavedReferenceResolvesInThePageToTheSameImage) {
  const tAccessRef image = imageOf(6);
  ASSERT_TRUE(image);
  const std::string bytes = saved(refOf(image));
  // Byte for byte the same: a reference made from an image stores the 'HIID' entry and nothing
  // else.
  EXPECT_EQ(identityRecord("HIID"_4cc, pdfMakeObjID(6, 0)), bytes);
  const tRefRef loaded = refOf(streamOf(bytes));
  ASSERT_TRUE(loaded);
  // The page is opened anew, so the image is found by its stored identity and not through an
  // access that is still around.
  const tAccessRef onPage = page(1, "images.pdf");
  tAccessRef again;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, onPage, &again));
  int same = 0;
  EXPECT_EQ(kcomSuccess, again->isSameAsset(image, &same));
  EXPECT_EQ(1, same);
  tAccessRef againHost;
  ASSERT_EQ(kcomSuccess, part<IAssetAccessInAsset>(again, IID_IAssetAccessInAsset)->getHostAssetAccess(&againHost));
  // The resolved image's host must be the page it was resolved in.
  EXPECT_EQ(kcomSuccess, onPage->isSameAsset(againHost, &same));
  EXPECT_EQ(1, same);
}

TEST_F(PDFImageAssets, StoredKeysResolveInTheirDocument) {
  // The two identities name different objects, so the result tells which key was used.
  const int64 ioid = int64(pdfMakeObjID(7, 0)), hiid = int64(pdfMakeObjID(5, 0));
  // Object 10 resolves in the page although the page does not place it: the lookup goes through
  // the document, not the page's list. The old key 0x000C0000 is 12 * 65536, hence object 12. A 0
  // in `inFile` expects no image, while a 0 in `inPage` leaves the page unchecked.
  const struct {
    const char* name;
    std::string bytes;
    u32 inPage, inFile;
  } cases[] = {
      {"'HIID' in the page's document, or in the file", identityRecord("HIID"_4cc, pdfMakeObjID(10, 0)), 10, 10},
      {"'IOID' wins over 'HIID'", recordBytes([&](unsigned char** record) {
         return upkRecPutInt64(record, "HIID"_4cc, hiid) && upkRecPutInt64(record, "IOID"_4cc, ioid);
       }),
       0, 7},
      {"an old 'Long' key",
       recordBytes([](unsigned char** record) { return upkRecPutLong(record, "HIID"_4cc, 0x000C0000) != 0; }), 12, 12},
      {"an object the document does not have", identityRecord("HIID"_4cc, pdfMakeObjID(40, 0)), 0, 0},
      {"a key of another type",
       recordBytes([](unsigned char** record) { return upkRecPutCXString(record, "HIID"_4cc, CXString("12")) != 0; }),
       0, 0},
  };
  const tAccessRef onPage = page(1, "images.pdf"), file = host("images.pdf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tRefRef ref = refOf(streamOf(c.bytes));
    ASSERT_TRUE(ref);
    // An 'IOID' identity in a page counts in the page's own one-page
    // document, where the objects are numbered anew.
    if (c.inPage) {
      EXPECT_EQ(c.inPage, resolvedObject(ref, onPage));
    }
    EXPECT_EQ(c.inFile, resolvedObject(ref, file));
    uerResetError();
  }
  tAccessRef none;
  // A reference holds no document, so it needs a container, and that container must be a PDF.
  EXPECT_EQ(kFailed, refOf(streamOf(cases[0].bytes))->getAccess(0, nullptr, &none));
  EXPECT_EQ(kFailed, refOf(streamOf(cases[0].bytes))->getAccess(0, hostOf("plain.txt", "no PDF"), &none));
  EXPECT_FALSE(none);
}

TEST_F(PDFImageAssets, RefusedBytesLeaveTheOldRecord) {
  const std::string good = identityRecord("HIID"_4cc, pdfMakeObjID(6, 0));
  const tRefRef ref = refOf(streamOf(good));
  ASSERT_TRUE(ref);
  // The 'POID' row is a well-formed record, so it is refused for lacking both keys; the last row
  // loses its final 3 bytes.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a record without either key",
       recordBytes([](unsigned char** record) { return upkRecPutInt64(record, "POID"_4cc, 5) != 0; })},
      {"no pack", "not a pack at all, just some bytes"},
      {"a pack cut short", good.substr(0, good.size() - 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One reference goes through all the cases, so each refusal is checked against the record that
    // survived the ones before.
    EXPECT_EQ(kFailed, ref->loadFromStream(streamOf(c.bytes)));
    tRefRef none;
    // Creation must refuse the same bytes and hand out no half-made reference.
    EXPECT_FALSE(CPDFImageAssetRef::createInstance(streamOf(c.bytes), &none));
    EXPECT_FALSE(none);
    EXPECT_EQ(good, saved(ref));
    uerResetError();
  }
}

TEST_F(PDFImageAssets, AReferenceShowsAndNamesItsStoreAndType) {
  // Generation 2 shows up in the low bits of the shown key: 6 * 65536 + 2 = 393218.
  const tRefRef ref = refOf(streamOf(identityRecord("HIID"_4cc, pdfMakeObjID(6, 2))));
  ASSERT_TRUE(ref);
  EXPECT_EQ(std::make_pair(std::string("PDF Image"), "Image " + std::to_string((6u << 16) + 2)), display(ref));
  _GUID id = NULL_GUID;
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&id));
  EXPECT_TRUE(id == CLSID_PDFImageAssetStore);
  EXPECT_EQ(kcomSuccess, part<IAssetRef4>(ref, IID_IAssetRef4)->getAssetType(&id));
  EXPECT_TRUE(id == guidAssetTypeEmbeddedMedia);
  int same = 1;
  // Comparing references is not offered, even for a reference with itself; `same` is therefore not
  // looked at.
  EXPECT_EQ(kNotOffered, ref->isSameAsset(ref, tAssetResolvingMode(0), &same));
}

TEST_F(PDFImageAssets, AReferenceIsMadeOfAnImageOrStoredBytesAlone) {
  const tAccessRef onPage = page(1, "images.pdf");
  tRefRef ref;
  // Clears any earlier error, so the code checked at the end comes from the refused creation.
  uerResetError();
  // A page access is a valid object but no image, so the source is refused by its kind.
  EXPECT_FALSE(CPDFImageAssetRef::createInstance(onPage, &ref));
  EXPECT_FALSE(ref);
  EXPECT_EQ(unsigned(kUnsupportedSource), lastError());
}

TEST_F(PDFImageAssets, AnEmptyPacketOrADamagedProfileFailsThatOperationAlone) {
  const tAccessRef file = host("images.pdf");
  tAccessRef empty, damaged;
  // Objects 10 and 13 are placed on no page, so the enumerator does not list them. A stored
  // identity resolved against the file reaches them.
  ASSERT_EQ(kcomSuccess, refOf(streamOf(identityRecord("HIID"_4cc, pdfMakeObjID(10, 0))))->getAccess(0, file, &empty));
  ASSERT_EQ(kcomSuccess,
            refOf(streamOf(identityRecord("HIID"_4cc, pdfMakeObjID(13, 0))))->getAccess(0, file, &damaged));
  std::string bytes;
  u64 position = 0;
  // An empty metadata stream gets the same answer as a missing one, while the image's name still
  // works.
  EXPECT_EQ(kFailed, packetOf(empty, &bytes, &position));
  EXPECT_EQ("Image " + std::to_string(10u << 16), nameOf(empty));
  const CInterfacePtr<IPDFImageAssetAccess3> icc = part<IPDFImageAssetAccess3>(damaged, IID_IPDFImageAssetAccess3);
  unsigned char** copy = nullptr;
  // The profile is copied as raw bytes without being interpreted, so the damaged one comes out
  // unchanged. Its name needs a readable profile and fails.
  ASSERT_EQ(kcomSuccess, icc->getICCProfile(&copy));
  EXPECT_EQ("not a profile, though long enough to be taken for one",
            std::string(reinterpret_cast<const char*>(*copy), ommGetHdlSize(copy)));
  ommDisposeHdl(copy);
  unsigned short* name = nullptr;
  EXPECT_EQ(kFailed, icc->getICCProfileName(&name));
  EXPECT_FALSE(name);
  CInterfacePtr<IPixmap> pixmap;
  // The image is still drawn with a profile that cannot be read.
  EXPECT_EQ(kcomSuccess, part<IPDFImageAssetAccess>(damaged, IID_IPDFImageAssetAccess)->getImagePixmap(&pixmap));
  uerResetError();
}

}  // namespace pdf_image_asset_test
