// The InDesign filter plug-in as the filter manager drives it: created by
// class ID through the component registry from the built InddImport,
// initialised with the filter tests' host, whose format list leads its
// XMP calls to a recording double, reading documents the tests lay out
// byte by byte with the information pack in their XMP packet, and
// resource forks in side files.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "CINDDSetupValues.h"
#include "FailingStream.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "InddTestSupport.h"
#include "PictBuilder.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestStreamAsset.h"
#include "UnixFileAssetAccess.h"

namespace {

using namespace indd_builder;
using indd_test::fillPage;
using indd_test::readWhole;
using indd_test::widthOf;

constexpr u32 kFontsKey = "FONT"_4cc;

std::string pictOfSide(int side) {
  return pict_builder::PictBuilder(2, {0, 0, side, side}).op(0x1A).color(0, 0xFFFF, 0).op(0x31).rect({0, 0, side, side}).finish();
}

class InddImport : public indd_test::InddImportTest {
 protected:
  CRecordingAssetInformation* readDocument(const std::string& bytes, const std::string& fork = "",
                                           tResultCode expected = kcomSuccess) {
    CRecordingAssetInformation* info = fresh();
    CTestFileAsset asset(file(bytes, fork));
    EXPECT_EQ(expected, filter->readAssetInformation(&asset, kinddFormatDocument, info));
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return info;
  }
  CRecordingAssetInformation* readPack(const CPackHandle& pack) { return readDocument(documentWithPack(pack)); }
  // The record written into `asset` as the filter manager writes it.
  tResultCode write(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) {
    CInterfacePtr<IFilter3> writer;
    EXPECT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)));
    return writer ? writer->writeAssetInformation(info, formatIndex, asset) : kcomFailure;
  }
};

TEST_F(InddImport, ReadsOnlyInDesignDocuments) {
  CPackHandle pack;
  const struct {
    const char* what;
    std::string bytes;
    tResultCode expected;
  } cases[] = {
      {"a document", documentWithPack(pack), kcomSuccess},
      {"a document of master pages only", document({}), kcomSuccess},
      {"128 bytes of one", document({}).substr(0, 128), kcomFailure},
      {"a text", std::string(300, 'a'), kcomFailure},
  };
  for (const auto& c : cases) {
    CRecordingAssetInformation* info = readDocument(c.bytes, "", c.expected);
    EXPECT_EQ(c.expected == kcomSuccess, info->has(g_fidFileFormat)) << c.what;
  }
  CTestFileAsset asset(file(document({})));
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(&asset, kinddFormatPage, fresh())) << "a document is no page";
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(&asset, 2, fresh()));
}

TEST_F(InddImport, SizesAndCountsComeFromThePack) {
  CPackHandle sized;
  sized.putLong(kInddWidthKey, 612).putLong(kInddHeightKey, 792).putLong("NPag"_4cc, 12).putLong("NLay"_4cc, 1);
  CRecordingAssetInformation* info = readPack(sized);
  EXPECT_DOUBLE_EQ(8.5, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(11.0, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  EXPECT_EQ(12, info->integer(g_fidNumberOfPages));
  EXPECT_EQ(0, info->integer(g_fidNumberOfLayers)) << "'NLay' counts one more";
  EXPECT_EQ("InDesign Document", info->text(g_fidFileFormat));
  EXPECT_EQ("application/indd", info->text(g_fidFormatIdentifier));

  // Without 'NPag' the page list counts; a size only the first page has
  // is the document's.
  CPackHandle listed, pages(true), first, second, third;
  fillPage(&first, 0, 144, 72, 0);
  second.putLong(kInddPageNumberKey, 1);
  third.putLong(kInddPageNumberKey, 2);
  pages.append(first).append(second).append(third);
  listed.putPack(kInddPageListKey, pages).putLong("NLay"_4cc, 0);
  info = readPack(listed);
  EXPECT_EQ(3, info->integer(g_fidNumberOfPages));
  EXPECT_DOUBLE_EQ(2.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(1.0, info->real(g_fidHeight));
  EXPECT_FALSE(info->has(g_fidNumberOfLayers)) << "'NLay' 0 sets nothing";
}

TEST_F(InddImport, FontsVersionAndText) {
  CPackHandle pack, fonts(true);
  fonts.appendText("Minion Pro").appendText("Myriad");
  pack.putPack(kFontsKey, fonts).putLong("MajV"_4cc, 5).putLong("MinV"_4cc, 2).putText(kInddTextKey, "Hello world");
  const std::string bytes = documentWithPack(pack);

  CRecordingAssetInformation* info = readDocument(bytes);
  EXPECT_EQ("Minion Pro\rMyriad", info->text(g_fidFontNames));
  EXPECT_EQ("InDesign 5.2", info->text(g_fidCreatingSoftware));
  EXPECT_FALSE(info->has(g_fidDocumentText)) << "text is read only when the settings ask";

  const struct {
    int addText, allText, maxChars;
    const char* expected;
  } settings[] = {
      {1, 0, 5, "Hello"},
      {1, 1, 5, "Hello world"},
      {1, 0, 0, nullptr},
      {0, 1, 100, nullptr},
  };
  for (const auto& s : settings) {
    setOption(OID_INDD_ADD_TEXT, s.addText);
    setOption(OID_INDD_ALL_TEXT, s.allText);
    setOption(OID_INDD_MAX_CHARS, s.maxChars);
    info = readDocument(bytes);
    if (s.expected) {
      EXPECT_EQ(s.expected, info->text(g_fidDocumentText)) << s.maxChars;
    } else {
      EXPECT_FALSE(info->has(g_fidDocumentText)) << s.addText << s.maxChars;
    }
  }
}

TEST_F(InddImport, HandsThePacketToTheXMPSubFilter) {
  CPackHandle pack;
  pack.putLong(kInddWidthKey, 72);
  const std::string bytes = documentWithPack(pack);
  readDocument(bytes);
  ASSERT_EQ(1u, host.xmp().calls().size());
  const CRecordingSubFilter::tCall call = host.xmp().calls()[0];
  EXPECT_EQ(0, call.write);
  EXPECT_EQ(xmpPacket(metadataElement(hex(pack.streamBytes()))), call.data);

  // A document without a packet gets its format fields, no XMP call.
  CRecordingAssetInformation* info = readDocument(document({}));
  EXPECT_TRUE(info->has(g_fidFileFormat));
  EXPECT_FALSE(info->has(g_fidThumbnail));
  EXPECT_EQ(1u, host.xmp().calls().size());
}

TEST_F(InddImport, TheThumbnailFallsBackFromSourceToSource) {
  CPackHandle pack, pages(true), page;
  fillPage(&page, 0, 100, 100, 48);
  pages.append(page);
  pack.putPack(kInddPageListKey, pages).putBytes(kInddDocumentJPEGKey, encodedImage(40, 8, 24));
  const std::string withPack = documentWithPack(pack);
  const std::string fork = rsrc_builder::forkBytes({{"PICT", 128, "", pictOfSide(100)}});

  const struct {
    const char* what;
    int source, previewSource, thumbnailSize;
    bool withPackData, withFork;
    unsigned width;
  } cases[] = {
      {"the pack's first page", kinddSourcePack, 0, 256, true, true, 48},
      {"the spread preview first", kinddSourcePack, CINDDSetupValues::kSpreadPreview, 256, true, true, 40},
      {"any PICT", kinddSourceAnyPict, 0, 256, true, true, 100},
      {"source 1 without PICT falls back to the pack", kinddSourceAnyPict, 0, 256, true, false, 48},
      {"source 0 without pack falls back to the PICT", kinddSourcePack, 0, 256, false, true, 100},
      {"a PICT of 100 is too small for 128: the pack's", kinddSourceLargePict, 0, 128, true, true, 48},
      {"a PICT of 100 serves 64", kinddSourceLargePict, 0, 64, true, true, 100},
  };
  for (const auto& c : cases) {
    setOption(thSrcOptionID, c.source);
    setOption(thSizeOptionID, c.thumbnailSize);
    setOption(OID_INDD_PREVIEW_SOURCE, c.previewSource);
    CRecordingAssetInformation* info = readDocument(c.withPackData ? withPack : document({}), c.withFork ? fork : "");
    EXPECT_EQ(c.width, widthOf(info->pixmap(g_fidThumbnail))) << c.what;
  }
}

TEST_F(InddImport, PreviewsAreOnlyPixmaps) {
  CPackHandle pack;
  pack.putBytes(kInddPreviewJPEGKey, encodedImage(56, 8, 24));
  CTestFileAsset document(file(documentWithPack(pack)));
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&document, 0, IID_IUnknown, 0, 0, &out));
  ASSERT_EQ(kcomSuccess, filter->getPreview(&document, 0, IID_IPixmap, 10, 10, &out));
  CInterfacePtr<IPixmap> preview;
  preview = static_cast<IPixmap*>(out);
  static_cast<IPixmap*>(out)->Release();
  EXPECT_EQ(56u, widthOf(preview));

  CTestFileAsset bare(file(indd_builder::document({})));
  EXPECT_EQ(kcomFailure, filter->getPreview(&bare, 0, IID_IPixmap, 0, 0, &out)) << "neither pack nor PICT";
  CTestFileAsset text(file(std::string(500, 't')));
  EXPECT_EQ(kcomFailure, filter->getPreview(&text, 0, IID_IPixmap, 0, 0, &out));
}

// ---- Writing the record into the packet

class InddWriteBack : public InddImport {
 protected:
  // The document: a small object, the XMP object, an object after it.
  void SetUp() override {
    InddImport::SetUp();
    before = object(1, 0x100, std::string(20, 'b'));
    after = object(3, 0x300, std::string(50, 'a'));
    original = document({before, object(2, 0x201, xmpStream(kPacket)), after});
    path = file(original);
  }

  const std::string kPacket = xmpPacket("<rdf:RDF/>");
  std::string before, after, original, path;
};

TEST_F(InddWriteBack, AGrownPacketMovesWhatFollowsAndKeepsWholePages) {
  const std::string grown = xmpPacket("<rdf:RDF/>" + std::string(100, ' '));
  ASSERT_EQ(kPacket.size() + 100, grown.size());
  host.xmp().replacement = grown;
  CTestFileAsset asset(path);
  ASSERT_EQ(kcomSuccess, write(fresh(), kinddFormatDocument, &asset));
  ASSERT_EQ(1u, host.xmp().calls().size());
  EXPECT_EQ(1, host.xmp().calls()[0].write);
  EXPECT_EQ(kPacket, host.xmp().calls()[0].data) << "the XMP filter is handed the old packet";

  const std::string written = readWhole(path);
  const size_t objects = 2 * kInddPageSize;
  EXPECT_EQ(0u, written.size() % kInddPageSize);
  EXPECT_EQ(original.substr(0, objects + before.size()), written.substr(0, objects + before.size()));
  const std::string replaced = object(2, 0x201, xmpStream(grown));
  EXPECT_EQ(replaced, written.substr(objects + before.size(), replaced.size()));
  const size_t end = objects + before.size() + replaced.size() + after.size();
  EXPECT_EQ(after, written.substr(objects + before.size() + replaced.size(), after.size())) << "moved by 100 bytes";
  EXPECT_EQ(std::string(written.size() - end, '\0'), written.substr(end));

  CRecordingAssetInformation* info = fresh();
  CTestFileAsset reread(path);
  EXPECT_EQ(kcomSuccess, filter->readAssetInformation(&reread, 0, info));
  EXPECT_EQ(grown, host.xmp().calls().back().data) << "the new packet is found again";
}

TEST_F(InddWriteBack, BigEndianDocumentsKeepTheirByteOrder) {
  tMasterPage first;
  first.byteOrder = 2;
  const std::string bigEndian = document({object(2, 0x201, xmpStream(kPacket, true))}, first, {0, 2, 2});
  const std::string bigPath = file(bigEndian);
  const std::string shrunk = xmpPacket("");
  host.xmp().replacement = shrunk;
  CTestFileAsset asset(bigPath);
  ASSERT_EQ(kcomSuccess, write(fresh(), 0, &asset));
  const std::string written = readWhole(bigPath);
  const std::string replaced = object(2, 0x201, xmpStream(shrunk, true));
  EXPECT_EQ(replaced, written.substr(2 * kInddPageSize, replaced.size()));
  EXPECT_EQ(size_t(3 * kInddPageSize), written.size());
}

TEST_F(InddWriteBack, TheUpdateDateOptionDecidesTheModificationDate) {
  // A date well in the past, which no write today can give the file.
  const time_t old = 1000000000;
  const struct {
    const char* what;
    int option;  // -1: none
    bool keepsOldDate;
  } cases[] = {{"option 0", 0, true}, {"option 1", 1, false}, {"no option", -1, false}};
  for (const auto& c : cases) {
    const std::string written = file(original);
    const timespec times[2] = {{0, UTIME_OMIT}, {old, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, written.c_str(), times, 0));
    options.integers.erase(CMemoryOptions::key(oidUpdateDate));
    if (c.option >= 0) setOption(oidUpdateDate, c.option);
    host.xmp().replacement = xmpPacket("<rdf:RDF>changed</rdf:RDF>");
    CTestFileAsset asset(written);
    ASSERT_EQ(kcomSuccess, write(fresh(), 0, &asset)) << c.what;
    struct stat status;
    ASSERT_EQ(0, stat(written.c_str(), &status));
    EXPECT_EQ(c.keepsOldDate, status.st_mtime == old) << c.what;
  }
}

// The title exiftool reads in the packet of the document `path`.
std::string exiftoolTitle(const std::string& path) {
  std::string title;
  if (FILE* const pipe = popen((std::string(EXIFTOOL_PROGRAM) + " -s3 -XMP-dc:Title '" + path + "'").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) title += line;
    pclose(pipe);
  }
  if (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

// Files larger than `bytes` cannot be written while it lives, as on a disk
// that is full at that size.
class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_signal);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

  bool set() const { return m_set; }

 private:
  void (*m_signal)(int);
  rlimit m_old = {};
  bool m_set = false;
};

TEST_F(InddWriteBack, AFileIsReplacedWholeWithItsAccessAndReadsBackEverywhere) {
  const std::string titled = xmpPacket(
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Spring "
      "catalogue</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>");
  host.xmp().replacement = titled;
  ASSERT_EQ(0, chmod(path.c_str(), 0640));
  struct stat first;
  ASSERT_EQ(0, stat(path.c_str(), &first));
  const std::vector<std::string> names = folder.names();
  CInterfacePtr<IAssetAccess> asset;
  ASSERT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, path.c_str(), nullptr, &asset));
  ASSERT_EQ(kcomSuccess, write(fresh(), kinddFormatDocument, asset));
  asset = nullptr;

  struct stat replacedFile;
  ASSERT_EQ(0, stat(path.c_str(), &replacedFile));
  EXPECT_NE(first.st_ino, replacedFile.st_ino) << "a new file took the document's name";
  EXPECT_EQ(first.st_mode, replacedFile.st_mode);
  EXPECT_EQ(names, folder.names()) << "nothing left beside it";
  const std::string replaced = object(2, 0x201, xmpStream(titled));
  const std::string written = readWhole(path);
  EXPECT_EQ(replaced, written.substr(2 * kInddPageSize + before.size(), replaced.size()));
  EXPECT_EQ(0u, written.size() % kInddPageSize);
  EXPECT_EQ("Spring catalogue", exiftoolTitle(path));
  CTestFileAsset reread(path);
  EXPECT_EQ(kcomSuccess, filter->readAssetInformation(&reread, 0, fresh()));
  EXPECT_EQ(titled, host.xmp().calls().back().data) << "the filter finds the new packet";
}

TEST_F(InddWriteBack, AFileOnAFullDiskStaysAsItWas) {
  const std::vector<std::string> names = folder.names();
  const rlim_t object = 2 * kInddPageSize + before.size();
  for (const std::string& packet : {xmpPacket("<rdf:RDF/>" + std::string(5000, ' ')), xmpPacket("")}) {
    host.xmp().replacement = packet;
    for (const rlim_t room : {rlim_t(0), rlim_t(kInddPageSize), object + 100, rlim_t(original.size() - 1)}) {
      SCOPED_TRACE(std::to_string(packet.size()) + " bytes of packet, room for " + std::to_string(room));
      CInterfacePtr<IAssetAccess> asset;
      ASSERT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, path.c_str(), nullptr, &asset));
      tResultCode result = kcomSuccess;
      {
        CFileSizeLimit full(room);
        ASSERT_TRUE(full.set());
        result = write(fresh(), kinddFormatDocument, asset);
      }
      EXPECT_EQ(kcomFailure, result);
      EXPECT_EQ(original, readWhole(path));
      EXPECT_EQ(names, folder.names()) << "the new file is gone";
      takeError();
    }
  }
}

TEST_F(InddWriteBack, AStreamThatFailsPartWayIsPutBackByteForByte) {
  // A store without files: the new document is copied over the old one,
  // which a write that fails part way must not leave half copied.
  host.xmp().replacement = xmpPacket("<rdf:RDF/>" + std::string(5000, ' '));
  const struct {
    const char* what;
    u64 writable;
    bool failFlush;
  } cases[] = {
      {"the first write", 0, false},     {"inside the object", 1000, false}, {"at the moved tail", 5100, false},
      {"at the zero fill", 8000, false}, {"the flush", UINT64_MAX, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFailingStream stream(original);
    stream.writableBytes = c.writable;
    stream.failFlush = c.failFlush;
    CTestStreamAsset* const asset = CTestStreamAsset::create(&stream, nullptr);
    ASSERT_TRUE(asset);
    EXPECT_EQ(kcomFailure, write(fresh(), kinddFormatDocument, asset));
    asset->Release();
    EXPECT_EQ(original, stream.bytes);
    takeError();
  }
  CFailingStream stream(original);
  CTestStreamAsset* const asset = CTestStreamAsset::create(&stream, nullptr);
  ASSERT_TRUE(asset);
  EXPECT_EQ(kcomSuccess, write(fresh(), kinddFormatDocument, asset));
  asset->Release();
  const std::string replaced = object(2, 0x201, xmpStream(*host.xmp().replacement));
  EXPECT_EQ(replaced, stream.bytes.substr(2 * kInddPageSize + before.size(), replaced.size()));
}

TEST_F(InddWriteBack, RefusedWritesLeaveTheFileAlone) {
  host.xmp().replacement = xmpPacket("changed");
  CTestFileAsset asset(path);
  EXPECT_EQ(kcomFailure, write(fresh(), kinddFormatPage, &asset)) << "pages are not written";
  const std::string noPacket = file(document({before}));
  CTestFileAsset bare(noPacket);
  EXPECT_EQ(kcomFailure, write(fresh(), 0, &bare)) << "no packet to write into";
  host.xmp().answer = kcomFailure;
  EXPECT_EQ(kcomFailure, write(fresh(), 0, &asset)) << "the XMP filter failed";
  EXPECT_EQ(original, readWhole(path));
  EXPECT_EQ(document({before}), readWhole(noPacket));
}

}  // namespace
