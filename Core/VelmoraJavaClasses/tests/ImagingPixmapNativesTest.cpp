// The natives of com/orvan/velmora/utils/ImagingPixmap called from Java on
// the preview of a saved record whose asset is a JPEG file the case
// writes, read through the real JPEG filter: size and depth, pixels into
// Java arrays, the edits, the filters and adjustments with and without an
// array, and the life cycle.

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
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "support/JPEGFiles.h"

namespace {

constexpr char kImagingPixmapClass[] = "com/orvan/velmora/utils/ImagingPixmap";
constexpr char kGetPixmap[] = "(Lcom/orvan/velmora/Item;Ljava/lang/String;I)Lcom/orvan/velmora/utils/ImagingPixmap;";

constexpr u32 kWidth = 40;
constexpr u32 kHeight = 20;

// The case's record with a JPEG file of kWidth x kHeight as its asset.
jobject pictureRecordItem(JNIEnv* env, const std::string& folder) {
  tOneRecord record = oneRecord(env, folder);
  const std::string path = folder + "/picture.jpg";
  writeJPEG(path, kWidth, kHeight, 5);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<CAssetReference> reference;
  const int attached = record.item && record.item->getVelmoraSession(&session) &&
                       CAsset::newObject(nullptr, session, CXString(path.c_str()), CXString(), 1, &asset) &&
                       CAssetReference::newObject(session, asset, 1, CXString(), &reference) &&
                       record.item->setAssetReferenceValue(g_fidAssetReference, reference) && record.item->save();
  EXPECT_EQ(1, attached) << takeError();
  return attached ? record.java : nullptr;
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

}  // namespace
