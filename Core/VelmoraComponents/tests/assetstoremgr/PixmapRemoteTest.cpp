// Remote pixmaps: the pixmap over a preview pixmap file (written by hand
// as a worker writes it, PixmapFiles.h), the server sink over it answering
// its messages, and the client reading rectangles from a server sink over
// loopback TCP, in this process or another (DataStreamTestSupport.h's
// managers, with a test server object that publishes a pixmap file of the
// test's folder).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "CPixelMap.h"
#include "DataStreamTestSupport.h"
#include "IPack.h"
#include "IPixmapClient.h"
#include "PixmapFiles.h"
#include "TestErrors.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "assetstoremgr/PixmapClient.h"
#include "assetstoremgr/PixmapClientMessageSink.h"
#include "assetstoremgr/PixmapRemote.h"
#include "assetstoremgr/PixmapServer.h"
#include "assetstoremgr/PixmapServerMessageSink.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

constexpr u32 kOpenPixmapCode = "OPix"_4cc;
constexpr u32 kFileNameKey = "Name"_4cc;
constexpr tICCColorSpace kRGBSpace = 6;

typedef std::vector<unsigned char> tBytes;

// Rows whose bytes change slowly along and across them, which JPEG
// carries with small errors.
std::string smoothRows(const tPixmapFile& file) {
  // The size comes from the file's own row length, so the result can be handed to write() in place
  // of the default pattern, whose bytes jump too much for a JPEG comparison.
  std::string bytes(size_t(file.rowBytes() * file.height), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const size_t x = i % file.rowBytes(), y = i / file.rowBytes();
    // The bytes lie between 40 and 239. Byte 5 of row 2 is 40 + (5 + 4) = 49. The sum falls back
    // to 0 at 200, but the JPEG cases stay below that: 24 pixels of 24 bits and 16 rows reach at
    // most 71 + 30 = 101.
    bytes[i] = char(40 + (x + y * 2) % 200);
  }
  return bytes;
}

// Turns char into unsigned char, so that file contents compare directly with what the pixmap calls
// return.
tBytes bytesOf(const std::string& text) { return tBytes(text.begin(), text.end()); }

// A record pack of 32-bit items, and a quality flag when asked (a
// description).
typedef std::vector<std::pair<u32, unsigned>> tLongItems;

// Each value is stored as a signed Long whatever the key. The flag is optional because a rectangle
// request does not need it, while CPixmapClient's initialize() is given it with its description.
CInterfacePtr<IPack> longsPack(const tLongItems& items, bool withQuality = false) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  if (withQuality) pack->putBool(kpxQualityKey, 1);
  for (const auto& [key, value] : items) pack->putLong(key, int(value));
  return pack;
}

tBytes byteItem(IPack* pack, u32 key) {
  unsigned type = 0, size = 0;
  // A null pack or a missing item gives an empty vector, so a failed request shows as a plain
  // mismatch with the expected bytes.
  if (!pack || comFailed(pack->getItemInfo(key, &type, &size))) return {};
  tBytes bytes(size);
  pack->getByteArray(key, bytes.data(), &size);
  return bytes;
}

// The server's object of the wire tests: 'OPix' with 'Name' publishes the
// pixmap file of that name in `folder`.
class tPixmapServerObject final : public IMessageSink {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomNoInterface;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  // The counts are constants because the object is a member of the fixture. Releases from the
  // server side never delete it, and it lives until the test ends.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
  tResultCode handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget* caller, IPack** reply,
                            IUnknown** object) override {
    CXString name;
    CInterfacePtr<IUnknown> pixmap;
    CInterfacePtr<IMessageSink> sink;
    // The conditions run in order and stop at the first failure: right code, a request, a name in
    // it, a readable file, a sink over it. The sink gets the caller and fills `reply` with the
    // description. `object` is only set once all have succeeded, and detach() then passes the
    // sink's reference to the caller.
    if (code != kOpenPixmapCode || !data || comFailed(data->getString(kFileNameKey, &name)) ||
        !CPixmapServer::newObject(osFileSpec(CXString((folder + "/" + name.getUTF8String()).c_str())), &pixmap) ||
        !CPixmapServerMessageSink::newObject(pixmap, caller, reply, &sink))
      return kcomFailure;
    *object = sink.detach();
    return kcomSuccess;
  }

  // Put in front of the requested name with a slash. It must be set before a client asks for a
  // pixmap, which SetUp does.
  std::string folder;
};

class PixmapRemoteTest : public DataStreamWireTest {
 protected:
  // The base class runs first, because object.folder is read from it straight afterwards.
  void SetUp() override {
    DataStreamWireTest::SetUp();
    pixmaps.folder = object.folder;
  }
  // Puts this test's object in the place of the one the base fixture would serve.
  IMessageSink* servedObject() override { return &pixmaps; }

  std::string fileOf(const std::string& name) const { return object.folder + "/" + name; }

  // The pixmap of `file` written as `name`, opened on this side.
  CInterfacePtr<IUnknown> localPixmap(const tPixmapFile& file, const std::string& name = "p.pix",
                                      const std::string& rows = "") {
    // Empty `rows` make write() use the file's own pattern. The file is written anew on each call,
    // since the pixmap object removes it when it goes.
    file.write(fileOf(name), rows);
    CInterfacePtr<IUnknown> pixmap;
    // The newObject factories return 1 for success and 0 for failure, the reverse of a
    // tResultCode, where 0 is success. The tests check both kinds, so the expected number depends
    // on the call.
    EXPECT_EQ(1, CPixmapServer::newObject(osFileSpec(CXString(fileOf(name).c_str())), &pixmap)) << takeError();
    return pixmap;
  }

  // A server sink over `pixmap` with no caller, and its description.
  CInterfacePtr<IMessageSink> sinkOver(IUnknown* pixmap) {
    // Callers pass a temporary pixmap, so the sink has to hold its own reference for the file to
    // stay readable after this call.
    CInterfacePtr<IMessageSink> sink;
    // Drops the description of an earlier sink before the pointer is filled again, so a test that
    // makes two sinks must read the first description before it makes the second.
    described = nullptr;
    EXPECT_EQ(1, CPixmapServerMessageSink::newObject(pixmap, nullptr, &described, &sink)) << takeError();
    return sink;
  }

  // The client of the pixmap file `file` written as `name`, published by
  // the server over the wire.
  CInterfacePtr<IUnknown> remotePixmap(const tPixmapFile& file, const std::string& name = "p.pix",
                                       const std::string& rows = "") {
    // Needs connect() first, since serverObject is the far side of the connection. The file is put
    // straight into the folder the server reads, and only its name crosses the wire.
    file.write(fileOf(name), rows);
    CInterfacePtr<IPack> request;
    EXPECT_EQ(0, createRecPackInstance(&request));
    request->putString(kFileNameKey, CXString(name.c_str()));
    CInterfacePtr<IUnknown> pixmap;
    EXPECT_EQ(1, CPixmapClient::newObject(kOpenPixmapCode, serverObject, request, &pixmap)) << takeError();
    return pixmap;
  }

  tPixmapServerObject pixmaps;
  // The description of the last sink made by sinkOver.
  CInterfacePtr<IPack> described;
};

// The rectangle's rows of `pixmap`, through whichever interface it answers.
tBytes readRect(IUnknown* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned depth) {
  // The right and bottom edges are exclusive and the rows follow each other in the rectangle's own
  // length. Columns 3 to 19 of a 1-bit pixmap are 16 pixels, so 2 bytes a row.
  tBytes rows(size_t(pixmapRowBytes(right - left, depth) * (bottom - top)));
  CInterfacePtr<IPixmap> plain;
  CInterfacePtr<IICCPixmap> icc;
  // Starts as a failure, so a pixmap that answers neither interface gives an empty result like a
  // failed read.
  tResultCode read = kcomFailure;
  if (interfaceOf(pixmap, IID_IPixmap, &plain))
    read = plain->getPixelsInRect(left, top, right, bottom, unsigned(rows.size()), rows.data());
  else if (interfaceOf(pixmap, IID_IICCPixmap, &icc))
    read = icc->getPixelsInRect(left, top, right, bottom, unsigned(rows.size()), rows.data());
  // The error is left pending, so the caller can still check it or print it with takeError().
  return comFailed(read) ? tBytes() : rows;
}

// Whether `pixmap` answers only the interface of its kind.
void expectKind(IUnknown* pixmap, bool withColorSpace) {
  CInterfacePtr<IPixmap> plain;
  CInterfacePtr<IICCPixmap> icc;
  // Both queries are made whatever the first one says, because a pixmap that answered both
  // interfaces would be as wrong as one that answered neither.
  const tResultCode asPlain = pixmap->QueryInterface(IID_IPixmap, reinterpret_cast<void**>(&plain));
  const tResultCode asICC = pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc));
  EXPECT_EQ(withColorSpace ? kcomNoInterface : kcomSuccess, asPlain);
  EXPECT_EQ(withColorSpace ? kcomSuccess : kcomNoInterface, asICC);
}

std::string profileOf(IUnknown* pixmap) {
  CInterfacePtr<IICCPixmap> icc;
  unsigned size = 0;
  // The text in brackets keeps a pixmap without the profile interface apart from one whose profile
  // is empty, which gives an empty string.
  if (!interfaceOf(pixmap, IID_IICCPixmap, &icc) || comFailed(icc->getProfileSize(&size))) return "(none)";
  std::string bytes(size, '\0');
  const unsigned char* held = nullptr;
  // The profile is read by copy and by pointer, and the two must agree. The comparison is skipped
  // for size 0, when there are no bytes for the pointer to lead to.
  if (comFailed(icc->getProfileData(bytes.data(), size)) || comFailed(icc->getProfileDataPtr(&held)) ||
      (size && std::memcmp(held, bytes.data(), size) != 0))
    return "(unreadable)";
  return bytes;
}

// The members are depth, width, height, colour space and profile. Colour space 0 means a plain
// pixmap. The 21 pixels of the 1-bit file do not fill whole bytes, so its rows end in a partly
// used one.
const tPixmapFile kKinds[] = {
    {1, 21, 3, 0, ""},          {8, 9, 4, 0, ""},  {16, 5, 3, 0, ""}, {24, 7, 5, 0, ""},
    {32, 4, 4, 0, ""},          {8, 6, 2, 7, "grey profile"}, {24, 5, 3, kRGBSpace, "rgb profile bytes"},
    {32, 3, 3, 10, ""},  // a colour space without a profile
};

// ---- The pixmap over a file

TEST_F(PixmapRemoteTest, AFileOfEachDepthReadsBackItsRowsAndAnswersOnlyTheInterfaceOfItsKind) {
  for (const tPixmapFile& file : kKinds) {
    SCOPED_TRACE(testing::Message() << "depth " << file.depth << " space " << file.colorSpace);
    // Every round uses the same file name. That works because `pixmap` belongs to the loop body:
    // the old object goes, and its file with it, before the next one is written.
    CInterfacePtr<IUnknown> pixmap = localPixmap(file);
    ASSERT_TRUE(pixmap);
    expectKind(pixmap, file.colorSpace != 0);
    EXPECT_EQ(bytesOf(file.rows()), readRect(pixmap, 0, 0, file.width, file.height, file.depth));
    if (file.colorSpace) {
      EXPECT_EQ(file.profile, profileOf(pixmap));
      CInterfacePtr<IICCPixmap> icc;
      ASSERT_TRUE(interfaceOf(pixmap, IID_IICCPixmap, &icc));
      unsigned depth = 0, width = 0, height = 0;
      tICCColorSpace space = 0;
      ASSERT_EQ(0, icc->getInfo(&depth, &width, &height, &space));
      EXPECT_EQ(file.colorSpace, space);
    }
  }
}

TEST_F(PixmapRemoteTest, ABitmapReadFromAnOddColumnStartsAtThatPixel) {
  const tPixmapFile file = {1, 20, 2, 0, ""};
  const std::string rows = file.rows();
  CInterfacePtr<IUnknown> pixmap = localPixmap(file);
  // The 16 pixels from column 3 to 18 take 2 bytes a row, and there are 2 rows, which gives the 4
  // bytes checked below. The source rows of 20 pixels take 3 bytes each.
  const tBytes read = readRect(pixmap, 3, 0, 19, 2, 1);
  ASSERT_EQ(4u, read.size());
  for (unsigned y = 0; y < 2; ++y) {
    for (unsigned x = 0; x < 16; ++x) {
      const unsigned source = 3 + x;
      // The leftmost pixel is the highest bit of its byte. For x = 6 the source column is 9, which
      // is byte 1 shifted by 6, while the result holds it in byte 0 shifted by 1. A reader that
      // copied whole bytes would fail here.
      const int expected = (rows[y * 3 + source / 8] >> (7 - source % 8)) & 1;
      EXPECT_EQ(expected, (read[y * 2 + x / 8] >> (7 - x % 8)) & 1) << x << "," << y;
    }
  }
}

TEST_F(PixmapRemoteTest, RectanglesOutsideThePixmapShortBuffersAndBadFilesFailWith6) {
  CInterfacePtr<IUnknown> pixmap = localPixmap({8, 4, 4, 0, ""});
  CInterfacePtr<IPixmap> plain;
  ASSERT_TRUE(interfaceOf(pixmap, IID_IPixmap, &plain));
  unsigned char buffer[64] = {};
  // In turn: left beyond right, right past the width of 4, no rows, bottom past the height of 4,
  // and 15 bytes for a rectangle that needs 16. The first four offer ample room, so the size
  // cannot be what fails them.
  const struct {
    unsigned left, top, right, bottom, size;
  } rects[] = {{3, 0, 1, 4, 64}, {0, 0, 5, 4, 64}, {0, 2, 4, 2, 64}, {0, 0, 4, 5, 64}, {0, 0, 4, 4, 15}};
  for (const auto& r : rects) {
    EXPECT_EQ(kcomFailure, plain->getPixelsInRect(r.left, r.top, r.right, r.bottom, r.size, buffer)) << r.left;
    EXPECT_EQ(6u, takeError()) << r.left << " " << r.right << " " << r.size;
  }
  // One header value is unusable in each: a depth of 3, a width of 0, a height of 0.
  const tPixmapFile bad[] = {{3, 4, 4, 0, ""}, {8, 0, 4, 0, ""}, {8, 4, 0, 0, ""}};
  for (const tPixmapFile& file : bad) {
    file.write(fileOf("bad.pix"));
    CInterfacePtr<IUnknown> refused;
    EXPECT_EQ(0, CPixmapServer::newObject(osFileSpec(CXString(fileOf("bad.pix").c_str())), &refused));
    EXPECT_EQ(6u, takeError()) << file.depth;
  }
  // Rows cut short.
  const tPixmapFile file = {24, 4, 4, 0, ""};
  // Four rows of 4 pixels at 3 bytes need 48 bytes and the file holds 40. It is refused when it is
  // opened, not when the missing row is read.
  file.write(fileOf("short.pix"), file.rows().substr(0, 40));
  CInterfacePtr<IUnknown> refused;
  EXPECT_EQ(0, CPixmapServer::newObject(osFileSpec(CXString(fileOf("short.pix").c_str())), &refused));
  EXPECT_EQ(6u, takeError());
}

TEST_F(PixmapRemoteTest, TheFileGoesWithTheObjectAlsoWhenOnlyItsDecomposedNameIsLeft) {
  CInterfacePtr<IUnknown> pixmap = localPixmap({8, 2, 2, 0, ""}, "plain.pix");
  // Clearing the pointer drops the only reference, and the file is removed in the course of that
  // release.
  pixmap = nullptr;
  EXPECT_FALSE(std::filesystem::exists(fileOf("plain.pix")));

  // The same visible name in two spellings: é as one code point, and as a plain e followed by a
  // combining accent. As byte strings the two differ.
  const std::string composed = "caf\xC3\xA9.pix", decomposed = "cafe\xCC\x81.pix";
  pixmap = localPixmap({8, 2, 2, 0, ""}, composed);
  ASSERT_TRUE(pixmap);
  // The volume now spells the name decomposed, as some file systems do.
  std::filesystem::rename(fileOf(composed), fileOf(decomposed));
  // The object was opened under the composed name, which no longer exists as such, so the removal
  // has to find the file by its other spelling.
  pixmap = nullptr;
  EXPECT_FALSE(std::filesystem::exists(fileOf(decomposed)));
}

// ---- The server sink's messages

TEST_F(PixmapRemoteTest, TheSinkRefusesRectangleRequestsOutsideThePixmapOrBeyondItsBound) {
  CInterfacePtr<IMessageSink> sink = sinkOver(localPixmap({8, 4, 4, 0, ""}));
  // At 8 bits a pixel, 40000 x 40000 is 1.6 billion bytes. That still fits in 32 bits, so the
  // request has to be stopped by a limit on the result's size and not by an overflow.
  const unsigned huge = 40000;
  const std::vector<tLongItems> requests = {
      {{kpxLeftKey, 3}, {kpxTopKey, 0}, {kpxRightKey, 1}, {kpxBottomKey, 4}},  // inverted
      {{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 5}, {kpxBottomKey, 4}},  // past the right edge
      {{kpxLeftKey, 0}, {kpxTopKey, 4}, {kpxRightKey, 4}, {kpxBottomKey, 4}},  // no rows
      {{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 4}},                     // no bottom
      {{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 4}, {kpxBottomKey, 4}, {kpxWidthKey, 0}},
      {{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 4}, {kpxBottomKey, 4}, {kpxDepthKey, 3}},
      {{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 4}, {kpxBottomKey, 4}, {kpxWidthKey, huge},
       {kpxHeightKey, huge}},
  };
  for (size_t i = 0; i < requests.size(); ++i) {
    CInterfacePtr<IPack> reply;
    // The rectangle is checked on the server side too, so a request that does not come from the
    // client class is held to the same limits.
    EXPECT_EQ(kcomFailure, sink->handleMessage(nullptr, kpxGetPixelsCode, longsPack(requests[i]), nullptr, &reply,
                                               nullptr))
        << i;
    EXPECT_EQ(6u, takeError()) << i;
  }
}

TEST_F(PixmapRemoteTest, ARectangleAloneIsResizedToTheFullSizeAndARotationTurnsIt) {
  const tPixmapFile file = {24, 8, 6, 0, ""};
  const std::string rows = smoothRows(file);
  CInterfacePtr<IMessageSink> sink = sinkOver(localPixmap(file, "p.pix", rows));
  CInterfacePtr<IPack> reply;
  // The rectangle is 4 x 3 pixels. With no width or height in the request, the answer is scaled to
  // the pixmap's full 8 x 6.
  ASSERT_EQ(0, sink->handleMessage(nullptr, kpxGetPixelsCode,
                                   longsPack({{kpxLeftKey, 2}, {kpxTopKey, 1}, {kpxRightKey, 6}, {kpxBottomKey, 4}}),
                                   nullptr, &reply, nullptr))
      << takeError();
  // What the pixel map makes of the rectangle scaled to 8 x 6.
  CPixelMap expected;
  // Byte alignment leaves no padding, so a row of 4 pixels is exactly 12 bytes. The copy below and
  // the final comparison both depend on that.
  ASSERT_EQ(1, expected.newPixelMap(4, 3, 24, upmOrderDefault, upmAlignByte, 1, 0));
  unsigned char* pixels = expected.lockPixels();
  // Source rows are 24 bytes long. The rectangle starts one row down and 2 pixels, or 6 bytes, in,
  // so y = 2 copies from offset 3 * 24 + 6 = 78.
  for (unsigned y = 0; y < 3; ++y) std::memcpy(pixels + y * 12, rows.data() + (y + 1) * 24 + 6, 12);
  expected.unlockPixels();
  ASSERT_EQ(1, expected.scale(24, upmOrderDefault, 8, 6));
  // The pointer is fetched again, since the map now holds 8 x 6 pixels in place of 4 x 3.
  pixels = expected.lockPixels();
  EXPECT_EQ(tBytes(pixels, pixels + 8 * 6 * 3), byteItem(reply, kpxPixelsKey));
  expected.unlockPixels();

  // A quarter turn of the 2 x 2 top-left corner: clockwise, the bottom-left
  // pixel comes to the top left.
  reply = nullptr;
  // The width and height asked for are those of the rectangle before the turn, so nothing is
  // scaled and each pixel can be followed exactly.
  ASSERT_EQ(0, sink->handleMessage(nullptr, kpxGetPixelsCode,
                                   longsPack({{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 3}, {kpxBottomKey, 2},
                                              {kpxWidthKey, 3}, {kpxHeightKey, 2}, {kpxRotationKey, 1}}),
                                   nullptr, &reply, nullptr))
      << takeError();
  const tBytes turned = byteItem(reply, kpxPixelsKey);
  // The 3 x 2 rectangle comes back 2 wide and 3 high, 6 pixels of 3 bytes. The size alone would
  // not show the turn, hence the pixel by pixel check.
  ASSERT_EQ(18u, turned.size());
  auto source = [&](unsigned x, unsigned y) { return bytesOf(rows.substr(y * 24 + x * 3, 3)); };
  // The turned rows are 2 pixels long, so pixel (1, 2) starts at byte (2 * 2 + 1) * 3 = 15.
  auto result = [&](unsigned x, unsigned y) { return tBytes(turned.begin() + (y * 2 + x) * 3, turned.begin() + (y * 2 + x) * 3 + 3); };
  for (unsigned y = 0; y < 3; ++y) {
    // The result at (0, 0) is the source at (0, 1), the bottom left, and the result at (1, 2) is
    // the source at (2, 0), the top right.
    for (unsigned x = 0; x < 2; ++x) EXPECT_EQ(source(y, 1 - x), result(x, y)) << x << "," << y;
  }
}

TEST_F(PixmapRemoteTest, PlainAndZlibRectanglesOfEveryDepthAreTheRowsByteForByte) {
  CInterfacePtr<ICodec> codec;
  ASSERT_EQ(1, dsNewCodec(1, &codec));
  for (const tPixmapFile& file : kKinds) {
    // The colour space is part of the name because depths 8, 24 and 32 occur twice in kKinds. The
    // expected rows come from a separate "copy-" file: its pixmap is a temporary that removes its
    // file, which must not be the one the sink is reading.
    const std::string name = std::to_string(file.depth) + "-" + std::to_string(file.colorSpace) + ".pix";
    CInterfacePtr<IMessageSink> sink = sinkOver(localPixmap(file, name));
    // The rectangle from column 1 on, as the file's own reader gives it.
    const tBytes expected = readRect(localPixmap(file, "copy-" + name), 1, 1, file.width, file.height, file.depth);
    for (unsigned transfer : {kpxTransferNone, kpxTransferZlib}) {
      SCOPED_TRACE(testing::Message() << "depth " << file.depth << " transfer " << transfer);
      CInterfacePtr<IPack> reply;
      // The width and height are set to the rectangle's own size. Without them the answer would be
      // scaled to the full pixmap, and its bytes could not match.
      ASSERT_EQ(0, sink->handleMessage(nullptr, kpxGetPixelsCode,
                                       longsPack({{kpxLeftKey, 1},
                                                  {kpxTopKey, 1},
                                                  {kpxRightKey, file.width},
                                                  {kpxBottomKey, file.height},
                                                  {kpxWidthKey, file.width - 1},
                                                  {kpxHeightKey, file.height - 1},
                                                  {kpxCompressionKey, transfer}}),
                                       nullptr, &reply, nullptr))
          << takeError();
      tBytes rows(expected.size());
      // A null codec reads the item as plain bytes. For zlib the block is unpacked into a buffer
      // of the expected size.
      ASSERT_EQ(1, dsGetBlock(reply, transfer == kpxTransferZlib ? static_cast<ICodec*>(codec) : nullptr, rows.data(),
                              unsigned(rows.size()), kpxPixelsKey))
          << takeError();
      EXPECT_EQ(expected, rows);
    }
  }
}

TEST_F(PixmapRemoteTest, AJPEGRectangleIsEncodedAtQuality83) {
  const tPixmapFile file = {24, 16, 8, 0, ""};
  const std::string rows = smoothRows(file);
  CInterfacePtr<IMessageSink> sink = sinkOver(localPixmap(file, "p.pix", rows));
  CInterfacePtr<IPack> reply;
  // The rectangle covers the whole pixmap, so leaving out the width and height scales nothing and
  // the encoder gets the original pixels.
  ASSERT_EQ(0, sink->handleMessage(nullptr, kpxGetPixelsCode,
                                   longsPack({{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 16}, {kpxBottomKey, 8},
                                              {kpxCompressionKey, kpxTransferJPEG}}),
                                   nullptr, &reply, nullptr))
      << takeError();
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(16, 8, 24, upmOrderDefault, upmAlignByte, 1, 0));
  // The rows can be copied in one piece because the map has no padding either: 8 rows of 48 bytes
  // are the 384 bytes of `rows`.
  std::memcpy(map.lockPixels(), rows.data(), rows.size());
  map.unlockPixels();
  tBytes jpeg;
  ASSERT_EQ(1, map.pixelMapToJPEGStream(
                   83,
                   [](void* data, unsigned size, void* context) {
                     // The encoder hands over its output in pieces, which are appended in order.
                     // Returning 1 lets it go on.
                     auto* out = static_cast<tBytes*>(context);
                     out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
                     return 1;
                   },
                   &jpeg));
  // Compares the encoded streams and not the decoded pixels, so a different quality or encoder
  // setting on the server shows up at once.
  EXPECT_EQ(jpeg, byteItem(reply, kpxPixelsKey));

  reply = nullptr;
  // The same valid rectangle with a compression value the sink does not know. It fails and does
  // not fall back to plain rows.
  EXPECT_EQ(kcomFailure, sink->handleMessage(nullptr, kpxGetPixelsCode,
                                             longsPack({{kpxLeftKey, 0}, {kpxTopKey, 0}, {kpxRightKey, 16},
                                                        {kpxBottomKey, 8}, {kpxCompressionKey, 7}}),
                                             nullptr, &reply, nullptr));
  EXPECT_EQ(6u, takeError());
}

TEST_F(PixmapRemoteTest, ProfileAndQualityRequestsNeedTheInterfaceThatHasThem) {
  CInterfacePtr<IMessageSink> icc = sinkOver(localPixmap({24, 2, 2, kRGBSpace, "profile"}, "icc.pix"));
  int value = 0;
  EXPECT_EQ(0, described->getLong(kpxCompressionKey, &value));
  EXPECT_EQ(3, value);
  EXPECT_EQ(0, described->getLong(kpxColorSpaceKey, &value));
  EXPECT_EQ(int(kRGBSpace), value);
  for (unsigned code : {kpxGetQualityCode, kpxSetQualityCode}) {
    CInterfacePtr<IPack> reply;
    CInterfacePtr<IPack> request;
    createRecPackInstance(&request);
    // The flag is supplied so that the set request is complete, and only the missing interface can
    // be the reason for the refusal.
    request->putBool(kpxQualityKey, 0);
    EXPECT_EQ(kcomFailure, icc->handleMessage(nullptr, code, request, nullptr, &reply, nullptr));
    EXPECT_EQ(6u, takeError());
  }
  CInterfacePtr<IPack> profile;
  ASSERT_EQ(0, icc->handleMessage(nullptr, kpxGetProfileCode, nullptr, nullptr, &profile, nullptr));
  EXPECT_EQ(bytesOf("profile"), byteItem(profile, kpxProfileKey));

  CInterfacePtr<IMessageSink> plain = sinkOver(localPixmap({24, 2, 2, 0, ""}, "plain.pix"));
  // Starts at 1, so the check passes only if hasKey really clears it. A plain pixmap's description
  // has no colour space item at all, not one with the value 0.
  int has = 1;
  described->hasKey(kpxColorSpaceKey, &has);
  EXPECT_EQ(0, has);
  profile = nullptr;
  EXPECT_EQ(kcomFailure, plain->handleMessage(nullptr, kpxGetProfileCode, nullptr, nullptr, &profile, nullptr));
  EXPECT_EQ(6u, takeError());
  CInterfacePtr<IPack> quality;
  ASSERT_EQ(0, plain->handleMessage(nullptr, kpxGetQualityCode, nullptr, nullptr, &quality, nullptr));
  EXPECT_EQ(0, quality->getBool(kpxQualityKey, &value));
  // A pixmap whose quality nobody has set reports 1.
  EXPECT_EQ(1, value);
  // A code the sink does not serve is nothing to do.
  CInterfacePtr<IPack> nothing;
  EXPECT_EQ(0, plain->handleMessage(nullptr, "what"_4cc, nullptr, nullptr, &nothing, nullptr));
}

// ---- The client over the wire

TEST_F(PixmapRemoteTest, AClientHasItsServersKindAndEveryDepthTravelsItsWayWithTheRowsOfTheRectangle) {
  connect(true);
  const struct {
    tPixmapFile file;
    unsigned transfer;
  } cases[] = {{{1, 35, 6, 0, ""}, kpxTransferZlib},   {{8, 24, 16, 0, ""}, kpxTransferJPEG},
               {{16, 12, 5, 0, ""}, kpxTransferZlib},  {{24, 24, 16, kRGBSpace, "rgb profile"}, kpxTransferJPEG},
               {{32, 9, 7, 0, ""}, kpxTransferZlib}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.file.depth);
    const std::string rows = smoothRows(c.file);
    // The name differs for each depth, so the server opens a file of its own for every case.
    CInterfacePtr<IUnknown> pixmap = remotePixmap(c.file, std::to_string(c.file.depth) + ".pix", rows);
    ASSERT_TRUE(pixmap);
    expectKind(pixmap, c.file.colorSpace != 0);
    CInterfacePtr<IPixmapClient> rects;
    EXPECT_TRUE(interfaceOf(pixmap, IID_IPixmapClient, &rects));
    if (c.file.colorSpace) {
      EXPECT_EQ(c.file.profile, profileOf(pixmap));
    }
    // objectOf leads from the interface back to the implementing object, whose choice of transfer
    // is not visible through the pixmap interfaces.
    EXPECT_EQ(c.transfer, CPixmapClient::objectOf(pixmap)->transferFor(c.file.depth));
    const tBytes read = readRect(pixmap, 0, 0, c.file.width, c.file.height, c.file.depth);
    // A failed read gives an empty vector. Checking the size first stops the loop below from
    // passing without comparing anything.
    ASSERT_EQ(rows.size(), read.size()) << takeError();
    if (c.transfer != kpxTransferJPEG) {
      EXPECT_EQ(bytesOf(rows), read);
      continue;
    }
    int worst = 0;
    // The expected byte goes through u8 because char may be signed: the smooth rows go above 127,
    // where a byte of 141 would otherwise count as -115.
    for (size_t i = 0; i < read.size(); ++i) worst = std::max(worst, std::abs(int(read[i]) - int(u8(rows[i]))));
    // JPEG does not give back the exact bytes, so the largest difference of any single byte is
    // bounded instead.
    EXPECT_LE(worst, 16);
  }
  // A bitmap's rectangle from x = 3 over the wire, plain rows.
  const tPixmapFile bitmap = {1, 20, 2, 0, ""};
  CInterfacePtr<IUnknown> pixmap = remotePixmap(bitmap, "b.pix");
  // The local pixmap is read from a second file with the same pattern, so the bit shift of the odd
  // column must come out the same on both routes.
  EXPECT_EQ(readRect(localPixmap(bitmap, "local.pix"), 3, 0, 19, 2, 1), readRect(pixmap, 3, 0, 19, 2, 1));
}

TEST_F(PixmapRemoteTest, TheTransferFollowsWhatTheServerOffers) {
  const struct {
    // The offer is a set of bits: 1 stands for zlib and 2 for JPEG. JPEG is used at depths 8 and
    // 24 when offered, otherwise zlib when offered, otherwise plain rows. So offer 3 at depth 16
    // gives zlib, and offer 2 at the same depth leaves only plain rows.
    unsigned offered, depth, transfer;
  } cases[] = {{3, 24, kpxTransferJPEG}, {3, 8, kpxTransferJPEG}, {3, 16, kpxTransferZlib},
               {3, 32, kpxTransferZlib}, {3, 4, kpxTransferZlib}, {2, 16, kpxTransferNone},
               {2, 24, kpxTransferJPEG}, {1, 24, kpxTransferZlib}, {0, 24, kpxTransferNone}};
  for (const auto& c : cases) {
    CPixmapClient* const client = new CPixmapClient;
    CPixmapClientMessageSink* sink = nullptr;
    ASSERT_EQ(1, CPixmapClientMessageSink::newObject(&sink));
    // The client is set up from a hand-made description with no server object behind it, since the
    // choice of transfer depends on the description alone.
    ASSERT_EQ(1, client->initialize(nullptr,
                                    longsPack({{kpxDepthKey, c.depth},
                                               {kpxWidthKey, 1},
                                               {kpxHeightKey, 1},
                                               {kpxCompressionKey, c.offered}},
                                              /*withQuality=*/true),
                                    sink))
        << takeError();
    EXPECT_EQ(c.transfer, client->transferFor(c.depth)) << c.offered << " " << c.depth;
    // Both objects were made here as plain pointers, so the test has to give back its own
    // references, and only after the last use of the client.
    sink->ExternalRelease();
    client->ExternalRelease();
  }
  // A description without its quality flag is none.
  CPixmapClient* const client = new CPixmapClient;
  CPixmapClientMessageSink* sink = nullptr;
  ASSERT_EQ(1, CPixmapClientMessageSink::newObject(&sink));
  EXPECT_EQ(0, client->initialize(nullptr, longsPack({{kpxDepthKey, 8}, {kpxWidthKey, 1}, {kpxHeightKey, 1}}), sink));
  EXPECT_EQ(6u, takeError());
  sink->ExternalRelease();
  client->ExternalRelease();
}

TEST_F(PixmapRemoteTest, OnceThePeerHasGoneTheDescriptionAndProfileAnswerAndRectanglesFailWith95) {
  connect(true);
  CInterfacePtr<IUnknown> pixmap = remotePixmap({24, 4, 4, kRGBSpace, "kept profile"});
  ASSERT_TRUE(pixmap);
  // Reads the profile while the server can still be reached. The later read, after the peer has
  // gone, must give the same bytes.
  EXPECT_EQ("kept profile", profileOf(pixmap));
  client->removeChannel(clientChannel);
  CPixmapClient* const remote = CPixmapClient::objectOf(pixmap);
  // The loss of the peer is not noticed at once, so the clock is moved on with each try until the
  // client has dropped its target. Going on earlier could test a pixmap that is still connected.
  ASSERT_TRUE(eventually([&] {
    advance(1.1);
    return !remote->hasTarget();
  }));
  CInterfacePtr<IICCPixmap> icc;
  ASSERT_TRUE(interfaceOf(pixmap, IID_IICCPixmap, &icc));
  unsigned depth = 0, width = 0, height = 0;
  tICCColorSpace space = 0;
  EXPECT_EQ(0, icc->getInfo(&depth, &width, &height, &space));
  EXPECT_EQ(24u, depth);
  EXPECT_EQ(kRGBSpace, space);
  EXPECT_EQ("kept profile", profileOf(pixmap));
  // 4 x 4 pixels of 3 bytes are exactly 48, so neither the buffer nor the rectangle can be the
  // cause of the failure below, only the missing server.
  unsigned char buffer[48];
  EXPECT_EQ(kcomFailure, icc->getPixelsInRect(0, 0, 4, 4, sizeof buffer, buffer));
  EXPECT_EQ(95u, takeError());
}

TEST_F(PixmapRemoteTest, AClientInAnotherProcessReadsTheRectanglesOfTheServersFile) {
  const tPixmapFile file = {16, 12, 5, 0, ""};
  file.write(fileOf("p.pix"));
  withServerProcess([&] {
    CInterfacePtr<IPack> request;
    ASSERT_EQ(0, createRecPackInstance(&request));
    // The request is built by hand because the file has been written already, and remotePixmap
    // would write it a second time.
    request->putString(kFileNameKey, CXString("p.pix"));
    CInterfacePtr<IUnknown> pixmap;
    ASSERT_EQ(1, CPixmapClient::newObject(kOpenPixmapCode, serverObject, request, &pixmap)) << takeError();
    EXPECT_EQ(bytesOf(file.rows()), readRect(pixmap, 0, 0, 12, 5, 16));
  });
  // The client's pixmap went out of scope with the block above. The file is removed by the
  // server's process in its own time, so the test polls for it.
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(fileOf("p.pix")); }));
}

TEST_F(PixmapRemoteTest, TheRenderedFileGoesWhenTheClientLetsItsPixmapGo) {
  connect(true);
  CInterfacePtr<IUnknown> pixmap = remotePixmap({8, 4, 4, 0, ""}, "gone.pix");
  ASSERT_TRUE(pixmap);
  pixmap = nullptr;
  // The release has to travel to the server before its pixmap goes and takes the file along, so
  // the file may still be there just after the pointer is cleared.
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(fileOf("gone.pix")); }));
}

}  // namespace
