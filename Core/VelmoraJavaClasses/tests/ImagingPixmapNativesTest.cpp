// The natives of com/orvan/velmora/utils/ImagingPixmap called from Java on
// the preview of a saved record whose asset is a JPEG file the case
// writes, read through the real JPEG filter: size and depth, pixels into
// Java arrays, the edits, the filters and adjustments with and without an
// array, the life cycle, and saves through the real pixel converter and
// through the imaging plug-ins' recording one (ImagingPlugIns.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IPixelAssetConvert.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "catalogs/EngineTables.h"
#include "comRegistry.h"
#include "fixtures/ImagingPlugIns.h"
#include "osFileSpec.h"
#include "support/JPEGFiles.h"

namespace {

constexpr char kImagingPixmapClass[] = "com/orvan/velmora/utils/ImagingPixmap";
constexpr char kGetPixmap[] = "(Lcom/orvan/velmora/Item;Ljava/lang/String;I)Lcom/orvan/velmora/utils/ImagingPixmap;";

constexpr u32 kWidth = 40;
constexpr u32 kHeight = 20;

// Gives the item a JPEG file of kWidth x kHeight of `folder` as its asset
// and saves it.
int attachPicture(CItem* item, const std::string& folder) {
  const std::string path = folder + "/picture.jpg";
  writeJPEG(path, kWidth, kHeight, 5);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<CAssetReference> reference;
  const int attached = item && item->getVelmoraSession(&session) &&
                       CAsset::newObject(nullptr, session, CXString(path.c_str()), CXString(), 1, &asset) &&
                       CAssetReference::newObject(session, asset, 1, CXString(), &reference) &&
                       item->setAssetReferenceValue(g_fidAssetReference, reference) && item->save();
  EXPECT_EQ(1, attached) << takeError();
  return attached;
}

// The case's record with the picture as its asset.
jobject pictureRecordItem(JNIEnv* env, const std::string& folder) {
  tOneRecord record = oneRecord(env, folder);
  return attachPicture(record.item, folder) ? record.java : nullptr;
}

jobject imagingPixmapOf(JNIEnv* env, jobject item) {
  return callStatic<jobject>(env, kImagingPixmapClass, "getPixmap1", kGetPixmap, item, nullptr, 0);
}

jint pixmapInt(JNIEnv* env, jobject pixmap, const char* method) { return callMethod<jint>(env, pixmap, method, "()I"); }

// The display pixels copyTo1 gives, empty when it throws.
std::vector<int> displayPixels(JNIEnv* env, jobject pixmap, jsize count) {
  const jintArray array = env->NewIntArray(count);
  callMethod<tVoid>(env, pixmap, "copyTo1", "([I)V", array);
  if (env->ExceptionCheck()) return {};
  return intArray(env, array);
}

jsize pixmapPixelCount(JNIEnv* env, jobject pixmap) {
  return pixmapInt(env, pixmap, "getWidth1") * pixmapInt(env, pixmap, "getHeight1");
}

// The pixels without their alpha, which the display copy sets and the
// array forms of the filters leave as the picture's layout gives it.
std::vector<int> withoutAlpha(std::vector<int> pixels) {
  for (int& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

int redOf(int pixel) { return (pixel >> 16) & 0xFF; }
int greenOf(int pixel) { return (pixel >> 8) & 0xFF; }

using ImagingPixmapNatives = JavaBridgeTest;

TEST_F(ImagingPixmapNatives, ThePreviewIsReadCopiedAndEdited) {
  inJavaProcess([this](JNIEnv* env) {
    const jobject item = pictureRecordItem(env, root.path());
    ASSERT_NE(nullptr, item);
    const jobject pixmap = imagingPixmapOf(env, item);
    ASSERT_NE(nullptr, pixmap) << takeException(env).message;
    EXPECT_EQ(jint(kWidth), pixmapInt(env, pixmap, "getWidth1"));
    EXPECT_EQ(jint(kHeight), pixmapInt(env, pixmap, "getHeight1"));
    EXPECT_EQ(24, pixmapInt(env, pixmap, "getColorDepth1"));
    EXPECT_EQ(6, pixmapInt(env, pixmap, "getColorSpace1"));  // RGB
    ASSERT_EQ("", takeException(env).className);

    // An array of exactly the pixels, or more, is filled; one int fewer
    // throws.
    const std::vector<int> original = displayPixels(env, pixmap, kWidth * kHeight);
    ASSERT_EQ(size_t(kWidth * kHeight), original.size());
    EXPECT_EQ(0xFF, (original[0] >> 24) & 0xFF);
    const std::vector<int> roomier = displayPixels(env, pixmap, kWidth * kHeight + 3);
    ASSERT_EQ(original.size() + 3, roomier.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), roomier.begin()));
    EXPECT_TRUE(displayPixels(env, pixmap, kWidth * kHeight - 1).empty());
    EXPECT_NE("", takeException(env).className);
    callMethod<tVoid>(env, pixmap, "copyTo1", "([I)V", nullptr);
    EXPECT_NE("", takeException(env).className);

    // Mirrored left and right, the first column is the last.
    callMethod<tVoid>(env, pixmap, "flip1", "(I)V", 0);
    const std::vector<int> mirrored = displayPixels(env, pixmap, kWidth * kHeight);
    ASSERT_EQ(original.size(), mirrored.size());
    EXPECT_EQ(original[kWidth - 1], mirrored[0]);
    EXPECT_EQ(original[kWidth], mirrored[2 * kWidth - 1]);

    callMethod<tVoid>(env, pixmap, "rotate1", "(I)V", 1);
    EXPECT_EQ(jint(kHeight), pixmapInt(env, pixmap, "getWidth1"));
    EXPECT_EQ(jint(kWidth), pixmapInt(env, pixmap, "getHeight1"));
    callMethod<tVoid>(env, pixmap, "crop1", "(IIII)V", 2, 3, 10, 12);
    EXPECT_EQ(10, pixmapInt(env, pixmap, "getWidth1"));
    EXPECT_EQ(12, pixmapInt(env, pixmap, "getHeight1"));
    for (const jint type : {0, 1, 7, -3}) {
      callMethod<tVoid>(env, pixmap, "scale1", "(III)V", 30 + type, 16, type);
      EXPECT_EQ(30 + type, pixmapInt(env, pixmap, "getWidth1")) << type;
      EXPECT_EQ(16, pixmapInt(env, pixmap, "getHeight1")) << type;
    }
    EXPECT_EQ("", takeException(env).className);

    callMethod<tVoid>(env, pixmap, "close1", "()V");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, pixmapInt(env, pixmap, "getWidth1"));
    EXPECT_NE("", takeException(env).className);
    EXPECT_TRUE(displayPixels(env, pixmap, 4000).empty());
    EXPECT_NE("", takeException(env).className);
    callMethod<tVoid>(env, pixmap, "rotate1", "(I)V", 1);
    EXPECT_NE("", takeException(env).className);
    callMethod<tVoid>(env, pixmap, "finalizeNative1", "()V");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, longField(env, pixmap, "m_native"));
    callMethod<tVoid>(env, pixmap, "finalizeNative1", "()V");
    EXPECT_EQ(kGeneral, takeException(env).className);

    EXPECT_EQ(nullptr, imagingPixmapOf(env, nullptr));
    EXPECT_NE("", takeException(env).className);
  });
}

// Each filter and adjustment: with an array the result goes into it and
// the pixmap keeps its pixels; without one the pixmap changes to what the
// array had shown.
TEST_F(ImagingPixmapNatives, FiltersAndAdjustmentsGoIntoTheArrayOrThePixmap) {
  using tCall = void (*)(JNIEnv*, jobject, jintArray);
  const struct {
    const char* name;
    tCall call;
  } operations[] = {
      {"filter1",
       [](JNIEnv* env, jobject pixmap, jintArray array) {
         callMethod<tVoid>(env, pixmap, "filter1", "(IDD[I)V", jint(0), 3.0, 0.0, array);
       }},
      {"adjustBrightnessContrast1",
       [](JNIEnv* env, jobject pixmap, jintArray array) {
         callMethod<tVoid>(env, pixmap, "adjustBrightnessContrast1", "(DDZ[I)V", 0.2, 0.3, JNI_FALSE, array);
       }},
      {"adjustGamma1",
       [](JNIEnv* env, jobject pixmap, jintArray array) {
         callMethod<tVoid>(env, pixmap, "adjustGamma1", "(DZ[I)V", 2.0, JNI_FALSE, array);
       }},
      {"adjustColors1",
       [](JNIEnv* env, jobject pixmap, jintArray array) {
         const jdoubleArray values = env->NewDoubleArray(3);
         const jdouble shifts[] = {0.1, -0.2, 0.3};
         env->SetDoubleArrayRegion(values, 0, 3, shifts);
         callMethod<tVoid>(env, pixmap, "adjustColors1", "([D[I)V", values, array);
       }},
  };
  inJavaProcess([&](JNIEnv* env) {
    const jobject item = pictureRecordItem(env, root.path());
    ASSERT_NE(nullptr, item);
    for (const auto& operation : operations) {
      const jobject pixmap = imagingPixmapOf(env, item);
      ASSERT_NE(nullptr, pixmap) << operation.name;
      const jsize count = pixmapPixelCount(env, pixmap);
      const std::vector<int> before = displayPixels(env, pixmap, count);
      const jintArray array = env->NewIntArray(count);
      operation.call(env, pixmap, array);
      ASSERT_EQ("", takeException(env).className) << operation.name;
      const std::vector<int> shown = intArray(env, array);
      EXPECT_NE(before, shown) << operation.name;
      EXPECT_EQ(before, displayPixels(env, pixmap, count)) << operation.name;

      const jintArray tooShort = env->NewIntArray(count - 1);
      operation.call(env, pixmap, tooShort);
      EXPECT_NE("", takeException(env).className) << operation.name;
      EXPECT_EQ(std::vector<int>(size_t(count - 1), 0), intArray(env, tooShort)) << operation.name;

      operation.call(env, pixmap, nullptr);
      ASSERT_EQ("", takeException(env).className) << operation.name;
      EXPECT_EQ(withoutAlpha(shown), withoutAlpha(displayPixels(env, pixmap, count))) << operation.name;
      callMethod<tVoid>(env, pixmap, "finalizeNative1", "()V");
    }
  });
}

// One value shifts only the first channel: the others stay as they were.
TEST_F(ImagingPixmapNatives, MissingColourValuesLeaveTheirChannels) {
  inJavaProcess([this](JNIEnv* env) {
    const jobject item = pictureRecordItem(env, root.path());
    ASSERT_NE(nullptr, item);
    const jobject pixmap = imagingPixmapOf(env, item);
    ASSERT_NE(nullptr, pixmap);
    const jsize count = pixmapPixelCount(env, pixmap);
    const std::vector<int> before = displayPixels(env, pixmap, count);
    const jdoubleArray one = env->NewDoubleArray(1);
    const jdouble shift = 0.2;
    env->SetDoubleArrayRegion(one, 0, 1, &shift);
    callMethod<tVoid>(env, pixmap, "adjustColors1", "([D[I)V", one, nullptr);
    ASSERT_EQ("", takeException(env).className);
    const std::vector<int> after = displayPixels(env, pixmap, count);
    ASSERT_EQ(before.size(), after.size());
    bool redChanged = false;
    for (size_t i = 0; i < before.size(); ++i) {
      redChanged = redChanged || redOf(before[i]) != redOf(after[i]);
      ASSERT_EQ(greenOf(before[i]), greenOf(after[i])) << i;
      ASSERT_EQ(before[i] & 0xFF, after[i] & 0xFF) << i;
    }
    EXPECT_TRUE(redChanged);
    callMethod<tVoid>(env, pixmap, "adjustColors1", "([D[I)V", nullptr, nullptr);
    EXPECT_NE("", takeException(env).className);
  });
}

// Saved through the real pixel converter in each of the eight formats:
// each file begins as its format does. A closed pixmap saves nothing.
TEST_F(ImagingPixmapNatives, ThePreviewIsSavedInEachFormat) {
  const struct {
    jint format, colorSpace, compression, quality;
    const char* file;
    std::string start;
  } formats[] = {{0, 6, 0, 8, "a.jpg", "\xFF\xD8"}, {1, 6, 0, 0, "a.tif", ""},     {1, 7, 1, 5, "b.tif", ""},
                 {2, 6, 0, 0, "a.bmp", "BM"},       {3, 6, 0, 7, "a.pdf", "%PDF"}, {4, 6, 0, 0, "a.sct", ""},
                 {5, 6, 0, 6, "a.png", "\x89PNG"},  {6, 6, 0, 0, "a.pcx", "\x0A"}, {7, 6, 0, 0, "a.gif", "GIF8"}};
  inJavaProcess([&](JNIEnv* env) {
    const jobject item = pictureRecordItem(env, root.path());
    ASSERT_NE(nullptr, item);
    const jobject pixmap = imagingPixmapOf(env, item);
    ASSERT_NE(nullptr, pixmap);
    for (const auto& f : formats) {
      const std::string path = root.path(f.file);
      callMethod<tVoid>(env, pixmap, "save1", "(Ljava/lang/String;IIIIZI)V", javaText(env, path), f.format,
                        f.colorSpace, f.compression, f.quality, JNI_FALSE, 0);
      const tThrown thrown = takeException(env);
      EXPECT_EQ("", thrown.className) << f.file << " " << thrown.number << " " << thrown.message;
      std::ifstream file(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      EXPECT_FALSE(bytes.empty()) << f.file;
      EXPECT_EQ(f.start, bytes.substr(0, f.start.size())) << f.file;
    }
    callMethod<tVoid>(env, pixmap, "close1", "()V");
    callMethod<tVoid>(env, pixmap, "save1", "(Ljava/lang/String;IIIIZI)V", javaText(env, root.path("c.jpg")), 0, 6, 0,
                      80, JNI_FALSE, 0);
    EXPECT_NE("", takeException(env).className);
    EXPECT_FALSE(std::filesystem::exists(root.path("c.jpg")));
  });
}

// The recording converter of the imaging plug-ins (ImagingPlugIns.h) in
// place of the real one, and records of the case's catalog with its
// caption field, which saving gives the converter.
struct tRecordingWorld {
  tRecords catalog;
  std::string folder;

  // The Java item of a new record with the caption `caption` and the
  // picture as its asset.
  jobject item(JNIEnv* env, const char* caption) {
    CInterfacePtr<CRecordItem> made;
    if (catalog.records) made = catalog.saved("captioned");
    EXPECT_TRUE(made && made->setStringValue(kCaptionField, CXString(caption))) << takeError();
    return made && attachPicture(made, folder) ? javaItem(env, made) : nullptr;
  }
};

tRecordingWorld recordingWorld(JNIEnv* env, const std::string& folder) {
  tOneRecord record = oneRecord(env, folder);
  tRecordingWorld world{record.catalog, folder};
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<CVelmoraSession> session;
  EXPECT_TRUE(world.catalog.catalog && world.catalog.catalog->checkConsistency(&session, &client)) << takeError();
  if (!client) return world;
  addLinkedTextField(client, kCaptionField);
  // The first registration of a class ID wins, so the real converter,
  // which the bridge registered, goes first.
  const osFileSpec plugIns(IMAGING_PLUG_INS_MODULE);
  EXPECT_EQ(1, comregUnregister(&CLSID_PixelRecast));
  EXPECT_EQ(1, comregRegisterModule(&plugIns)) << takeError();
  // The environments made from now on know the recording converter.
  session->clearAllAppEnvs();
  return world;
}

// What the recording converter wrote before the picture's rows.
std::string convertedLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return text.substr(0, text.find("\n\n") + 1);
}

// Each format's choices reach the converter as the export's parameter
// text, always without IPTC and XMP, with the item's caption for the
// converter's field; a converter that fails makes save1 throw and leaves no
// file.
TEST_F(ImagingPixmapNatives, TheSaveHandsTheConverterTheExportParameters) {
  const struct {
    jint format, colorSpace, compression, quality;
    jboolean grid;
    jint scale;
    const char* parameters;
    const char* options = "";
  } formats[] = {
      {0, 6, 0, 8, JNI_FALSE, 0, "Format=JPEG JPEGQuality=8 ColorSpace=RGB"},
      {1, 7, 0, 4, JNI_TRUE, 0, "Format=TIFF Compression=None ColorSpace=GRAY", " ShowTransparencyGrid=1"},
      {1, 10, 1, 5, JNI_FALSE, 150, "Format=TIFF Compression=Flate CompressionRate=5 ColorSpace=CMYK",
       " EnlargeImage=1 Scale=150"},
      {2, 6, 0, 3, JNI_FALSE, 0, "Format=BMP ColorSpace=RGB"},
      {3, 2, 0, 7, JNI_FALSE, 0, "Format=PDF JPEGQuality=7 ColorSpace=LAB"},
      {4, 99, 0, 0, JNI_FALSE, 0, "Format=SCT"},
      {5, 6, 0, 6, JNI_FALSE, -2, "Format=PNG CompressionRate=6 ColorSpace=RGB"},
      {6, 14, 0, 0, JNI_FALSE, 0, "Format=PCX ColorSpace=LineArt"},
      {7, 6, 0, 0, JNI_TRUE, 200, "Format=GIF ColorSpace=RGB", " ShowTransparencyGrid=1 EnlargeImage=1 Scale=200"},
  };
  inJavaProcess([&](JNIEnv* env) {
    tRecordingWorld world = recordingWorld(env, root.path());
    const jobject pixmap = imagingPixmapOf(env, world.item(env, "picture"));
    ASSERT_NE(nullptr, pixmap) << takeException(env).message;
    int index = 0;
    for (const auto& f : formats) {
      const std::string path = root.path("saved" + std::to_string(index++));
      callMethod<tVoid>(env, pixmap, "save1", "(Ljava/lang/String;IIIIZI)V", javaText(env, path), f.format,
                        f.colorSpace, f.compression, f.quality, f.grid, f.scale);
      const tThrown thrown = takeException(env);
      ASSERT_EQ("", thrown.className) << f.parameters << ": " << thrown.number << " " << thrown.message;
      EXPECT_EQ(std::string("parameters=") + f.parameters + " Resolution=300 StoreIPTC=0 StoreXMP=0" + f.options +
                    "\npicture=24 " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                    " 6 profile=0\ncaption=picture\nwrite=refused\n",
                convertedLines(path))
          << f.parameters;
    }

    const jobject failing = imagingPixmapOf(env, world.item(env, "fail"));
    ASSERT_NE(nullptr, failing) << takeException(env).message;
    const std::string path = root.path("failed.jpg");
    callMethod<tVoid>(env, failing, "save1", "(Ljava/lang/String;IIIIZI)V", javaText(env, path), 0, 6, 0, 8,
                      JNI_FALSE, 0);
    EXPECT_NE("", takeException(env).className);
    EXPECT_FALSE(std::filesystem::exists(path));
  });
}

}  // namespace
