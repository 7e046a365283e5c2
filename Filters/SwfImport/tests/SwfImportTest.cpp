// The SWF filter plug-in created through the component registry by class
// ID, initialised with the filter tests' host, over movies written byte by
// byte: recognition, the format and version fields, the thumbnail, the
// preview with and without stored settings, and what it refuses.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "CPackOwner.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "HandedOutText.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "RecordingAssetInformation.h"
#include "StoredOptionPack.h"
#include "SwfBytes.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "upkPack.h"

namespace {

constexpr _GUID kSwfImportClass = {0xF0FC9D63, 0x19C3, 0x44B0, {0xA3, 0xDD, 0x91, 0x0F, 0x45, 0xDA, 0x03, 0x5B}};
constexpr _GUID kSettingsOption = {0xFB6710C6, 0x325B, 0x4E0C, {0xB3, 0xAF, 0x43, 0x4B, 0x70, 0x14, 0x43, 0xC8}};

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string movie(int widthPx, int heightPx, int version = 6, bool compressed = false) {
  SwfHeader header;
  header.version = version;
  // 16 bits are needed here: 1000 pixels are 20000 twips, more than the 16383 that a signed 15-bit
  // field can hold. The limit is 1638 pixels a side.
  header.frame = swfRect(0, widthPx * 20, 0, heightPx * 20, 16);
  // The only tag sets the background to 0x20, 0x40, 0x60, the colour that tests look for where
  // nothing is placed.
  return text(swfMovie(header, {swfTag(9, {0x20, 0x40, 0x60})}, compressed));
}

struct Size {
  unsigned width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

Size sizeOf(IPixmap* pixmap) {
  unsigned depth = 0;
  Size s;
  // No pixmap and a failed query both give 0 x 0, so a size comparison fails cleanly instead of
  // reading through null.
  if (!pixmap || pixmap->getInfo(&depth, &s.width, &s.height) != kcomSuccess) return {};
  return s;
}

class SwfImportTest : public FilterPlugInTest {
 protected:
  SwfImportTest() : FilterPlugInTest(SWF_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kSwfImportClass) {}

  // The counter gives each file within a test its own name, so a later read cannot meet the bytes
  // of an earlier one.
  std::string file(const std::string& bytes) { return folder.writeFile("movie" + std::to_string(files_++), bytes); }

  tResultCode readAs(const std::string& bytes, CRecordingAssetInformation* info) {
    CTestFileAsset asset(file(bytes));
    const tResultCode result = filter->readAssetInformation(&asset, 0, info);
    // Checked while the asset is still alive on the stack: a reference the filter kept would
    // dangle once this function returns.
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }

  tResultCode previewOf(const std::string& bytes, CInterfacePtr<IPixmap>& out, const _GUID& type = IID_IPixmap,
                        unsigned format = 0) {
    CTestFileAsset asset(file(bytes));
    void* made = nullptr;
    const tResultCode result = filter->getPreview(&asset, format, type, 0, 0, &made);
    out = static_cast<IPixmap*>(made);
    // getPreview hands over a reference, and the assignment above takes one of its own. Giving the
    // first back leaves out as the only holder. Releasing before the assignment could destroy the
    // pixmap too early. When nothing was made, out becomes empty and drops what it held from an
    // earlier call.
    if (made) static_cast<IPixmap*>(made)->Release();
    return result;
  }

  // Stores the record in the host's options, where the filter looks for it at its next preview. A
  // failed assertion returns from this helper only, not from the test that calls it.
  void storeSettings(int32 flags, int32 width, int32 height, double frameTime) {
    unsigned char** handle = nullptr;
    ASSERT_TRUE(upkNewRec(&handle));
    CPackOwner pack(handle);
    ASSERT_TRUE(upkRecPutLong(pack.pack, "Flgs"_4cc, flags));
    ASSERT_TRUE(upkRecPutLong(pack.pack, "Wdth"_4cc, width));
    ASSERT_TRUE(upkRecPutLong(pack.pack, "Hght"_4cc, height));
    ASSERT_TRUE(upkRecPutDouble(pack.pack, "Fram"_4cc, frameTime));
    ASSERT_TRUE(writeOptionRecordPack(&options, kSettingsOption, pack.pack));
  }

 private:
  unsigned files_ = 0;
};

TEST_F(SwfImportTest, DeclaresOneFormatWithPriorityOneAndItsFourFields) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  // With one format, 0 is the only valid index for the queries below.
  ASSERT_EQ(1u, count);
  EXPECT_EQ("swf", handedOut([&](unsigned short** text) { return filter->getIndDefaultExtension(0, text); }));
  CInterfacePtr<IFilter2> priorities;
  CInterfacePtr<IFilter4> identifiers;
  // Priority and identifier come from later interfaces of the same object, so the filter has to
  // answer QueryInterface for each of them.
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  EXPECT_EQ("application/x-shockwave-flash",
            handedOut([&](unsigned short** text) { return identifiers->getIndSupportedFormatIdentifier(0, text); }));
  int priority = 0;
  ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(0, &priority));
  EXPECT_EQ(1, priority);
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(4u, count);
}

TEST_F(SwfImportTest, OnlyTheTwoSignaturesAreMovies) {
  struct Case {
    const char* name;
    std::string bytes;
    bool movie;
  };
  // Recognition takes four bytes, the three letters and the version, so "FWS" alone is too short.
  // The compressed case has no valid stream behind its first bytes and is accepted all the same.
  const Case cases[] = {
      {"plain", "FWS\x06", true},
      {"compressed", "CWS\x0A rest is not looked at", true},
      {"lower case", "fws\x06", false},
      {"other letter", "ZWS\x06", false},
      {"short", "FWS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(readAs(c.bytes, info) == kcomSuccess, c.movie);
    // A refused file must also leave the format field unset, not just return a failure.
    EXPECT_EQ(info->has(g_fidFileFormat), c.movie);
  }
}

TEST_F(SwfImportTest, FieldsCarryTheFormatAndTheVersionByte) {
  struct Case {
    int version;
    const char* expected;  // null: unset
  };
  // The version is written as a decimal number, so 10 gives two digits. Version 0 leaves the field
  // unset, while the read still succeeds and the format is still reported.
  for (const Case& c : {Case{6, "6"}, Case{10, "10"}, Case{0, nullptr}}) {
    SCOPED_TRACE(c.version);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(readAs(movie(20, 10, c.version), info), kcomSuccess);
    EXPECT_EQ(info->text(g_fidFormatIdentifier), "application/x-shockwave-flash");
    EXPECT_EQ(info->has(g_fidProgramVersion), c.expected != nullptr);
    if (c.expected) {
      EXPECT_EQ(info->text(g_fidProgramVersion), c.expected);
    }
  }
}

TEST_F(SwfImportTest, TheThumbnailIsTheFittedMovieAtTheDefaultSize) {
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(readAs(movie(1000, 100), info), kcomSuccess);
  ASSERT_TRUE(info->has(g_fidThumbnail));
  // The longer side is fitted to 256 and the other follows: 100 / (1000 / 256) = 25.6, rounded to
  // 26.
  EXPECT_EQ(sizeOf(info->pixmap(g_fidThumbnail)), (Size{256, 26}));
}

TEST_F(SwfImportTest, TheThumbnailShowsWhatTheMoviePlacesOverItsBackground) {
  SwfHeader header;
  header.frame = swfRect(0, 4000, 0, 4000, 15);  // 200 x 200 pixels
  // The shape has to be defined before the tag that places it, and both use id 7. The square is
  // 100 pixels wide and moved by 2000 twips, or 100 pixels, so it fills the lower right quarter of
  // the movie.
  const Bytes bytes = swfMovie(header, {swfTag(9, {0x20, 0x40, 0x60}), squareShapeTag(0xFF0000FF, 2000, 7),
                                        placeTag(7, 1, swfMatrix(2000, 2000)), swfTag(1, {})});
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(readAs(text(bytes), info), kcomSuccess);
  IPixmap* thumbnail = info->pixmap(g_fidThumbnail);
  ASSERT_EQ(sizeOf(thumbnail), (Size{256, 256}));
  struct Probe {
    unsigned x, y;
    unsigned char r, g, b;
  };
  // 200 pixels become 256, a factor of 1.28, so the square's corner at 100 lands on 128. The first
  // two points have both coordinates beyond 128 and show the square. The last has only y beyond
  // it, so it shows the background and would catch a square that is too wide or too far left.
  for (const Probe& p : {Probe{192, 192, 0xFF, 0, 0}, Probe{140, 250, 0xFF, 0, 0}, Probe{64, 64, 0x20, 0x40, 0x60},
                         Probe{120, 192, 0x20, 0x40, 0x60}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    unsigned char rgb[3] = {};
    // The right and lower limits are exclusive, so this reads a single pixel of three bytes.
    ASSERT_EQ(thumbnail->getPixelsInRect(p.x, p.y, p.x + 1, p.y + 1, 3, rgb), kcomSuccess);
    EXPECT_EQ(rgb[0], p.r);
    EXPECT_EQ(rgb[1], p.g);
    EXPECT_EQ(rgb[2], p.b);
  }
}

TEST_F(SwfImportTest, ADamagedCompressedMovieKeepsItsFieldsButHasNoThumbnail) {
  std::string bytes = movie(20, 10, 7, true);
  // The first eight bytes are never compressed and stay intact, so the signature and version can
  // still be read. 0xA5 cannot begin a zlib stream, whose first byte must have 8 in its low four
  // bits, so unpacking fails at once.
  for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = char(0xA5);
  CRecordingAssetInformation* info = fresh();
  // The failed thumbnail must not turn the whole read into a failure.
  ASSERT_EQ(readAs(bytes, info), kcomSuccess);
  EXPECT_EQ(info->text(g_fidProgramVersion), "7");
  EXPECT_FALSE(info->has(g_fidThumbnail));
}

TEST_F(SwfImportTest, PreviewsTakeTheMoviesOwnSizeUnlessSettingsFixIt) {
  CInterfacePtr<IPixmap> preview;
  // 55 x 40 pixels are stored as 1100 x 800 twips and come back at one pixel for every 20 twips.
  ASSERT_EQ(previewOf(movie(55, 40), preview), kcomSuccess);
  EXPECT_EQ(sizeOf(preview), (Size{55, 40}));
  unsigned char rgb[3] = {};
  ASSERT_EQ(preview->getPixelsInRect(10, 10, 11, 11, 3, rgb), kcomSuccess);
  EXPECT_EQ(rgb[0], 0x20);
  EXPECT_EQ(rgb[1], 0x40);
  EXPECT_EQ(rgb[2], 0x60);

  // Stored after the filter has already made a preview, so this also shows that the settings are
  // read anew for each preview and not kept from the first.
  storeSettings(0x11, 80, 60, 2.0);
  ASSERT_EQ(previewOf(movie(55, 40), preview), kcomSuccess);
  // The movie is fitted into 80 x 60 with its proportions kept. The width is the tighter limit, as
  // 55 / 80 is more than 40 / 60, so the height ends at 58 and not at 60.
  EXPECT_EQ(sizeOf(preview), (Size{80, 58})) << "40 / (55 / 80) = 58.2";
}

TEST_F(SwfImportTest, SettingsThatAreNoPackFallBackToTheDefaults) {
  unsigned char garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(options.setOptionBinaryValue(kSettingsOption, garbage, sizeof garbage), kcomSuccess);
  CInterfacePtr<IPixmap> preview;
  ASSERT_EQ(previewOf(movie(30, 20), preview), kcomSuccess);
  // The movie's own size, the same result as with no settings stored: unreadable settings must not
  // make the preview fail.
  EXPECT_EQ(sizeOf(preview), (Size{30, 20}));
}

TEST_F(SwfImportTest, PreviewsRefuseOtherKindsFormatsAndNonMovies) {
  CInterfacePtr<IPixmap> preview;
  constexpr _GUID kOtherKind = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  // Another kind of preview is answered with a code of its own, apart from the plain failure for a
  // bad format index or file.
  EXPECT_EQ(previewOf(movie(10, 10), preview, kOtherKind), kcomNotImplemented);
  // The filter declares one format, so index 1 is already out of range although the movie itself
  // is good.
  EXPECT_EQ(previewOf(movie(10, 10), preview, IID_IPixmap, 1), kcomFailure);
  EXPECT_EQ(previewOf("FWX\x06", preview), kcomFailure);
  EXPECT_EQ(previewOf("FWS\x06\x08\x00\x00\x00", preview), kcomFailure) << "a header with nothing behind it";
  // previewOf sets preview again on each call, so this speaks for the last refusal: no pixmap
  // comes back along with the failure.
  EXPECT_FALSE(preview);
}

}  // namespace
