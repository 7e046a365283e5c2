// The Java class com/orvan/velmora/utils/ImagingPixmap (ImagingPixmap.h):
// its registration, wrapping and finalising, and the natives that forward
// to the class library's imaging pixmap (CImagingPixmap.h): size, depth and
// colour space, pixels into Java arrays, crop, rotate, flip and scale,
// filters and tonal adjustments, saving in eight formats, and closing.
//
// Pixels for a Java array are made in a native buffer while the pixmap is
// locked and copied into the array once it is unlocked: a thread that
// held the array's memory pinned while it waited for the pixmap's lock
// could stall the virtual machine's collector that the lock's holder
// needs, and a virtual machine that can only copy arrays would fail for no
// reason.

#include "ImagingPixmap.h"

#include <jni.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "CCthRecursiveLock.h"
#include "CImagingPixmap.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CJNIClassRegistration.h"
#include "CXString.h"
#include "Item.h"
#include "JavaFrame.h"
#include "jniConversions.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tImagingPixmapWrapper = CJavaWrapper<CImagingPixmap, g_JNIClassRegistration>;

// The largest number of channel values adjustColors takes.
constexpr jsize kMaxChannels = 4;
// The most pixels whose bytes a buffer size of 32 bits can count.
constexpr u64 kMaxPixels = 0xFFFFFFFFu / sizeof(jint);

// ---- Simple forwards

template <class Result, class Body>
Result withPixmap(JNIEnv* env, jobject self, Body body) {
  return tImagingPixmapWrapper::withNative<Result>(env, self, body);
}

template <class Body>
void withPixmapVoid(JNIEnv* env, jobject self, Body body) {
  tImagingPixmapWrapper::withNativeVoid(env, self, body);
}

// One value of getInfo.
template <class Pick>
jint infoOf(JNIEnv* env, jobject self, Pick pick) {
  return withPixmap<jint>(env, self, [&](CImagingPixmap* pixmap, jint* out) {
    unsigned bits = 0, width = 0, height = 0;
    tICCColorSpace space = 0;
    if (!pixmap->getInfo(&bits, &width, &height, &space)) return 0;
    *out = jint(pick(bits, width, height, space));
    return 1;
  });
}

jint JNICALL JNI_ImagingPixmap_getHeight1(JNIEnv* env, jobject self) {
  return infoOf(env, self, [](unsigned, unsigned, unsigned height, tICCColorSpace) { return height; });
}

jint JNICALL JNI_ImagingPixmap_getWidth1(JNIEnv* env, jobject self) {
  return infoOf(env, self, [](unsigned, unsigned width, unsigned, tICCColorSpace) { return width; });
}

jint JNICALL JNI_ImagingPixmap_getColorDepth1(JNIEnv* env, jobject self) {
  return infoOf(env, self, [](unsigned bits, unsigned, unsigned, tICCColorSpace) { return bits; });
}

jint JNICALL JNI_ImagingPixmap_getColorSpace1(JNIEnv* env, jobject self) {
  return infoOf(env, self, [](unsigned, unsigned, unsigned, tICCColorSpace space) { return space; });
}

void JNICALL JNI_ImagingPixmap_crop1(JNIEnv* env, jobject self, jint x, jint y, jint width, jint height) {
  withPixmapVoid(env, self, [&](CImagingPixmap* pixmap) {
    return pixmap->crop(unsigned(x), unsigned(y), unsigned(width), unsigned(height));
  });
}

void JNICALL JNI_ImagingPixmap_rotate1(JNIEnv* env, jobject self, jint quarterTurns) {
  withPixmapVoid(env, self, [&](CImagingPixmap* pixmap) { return pixmap->rotate(quarterTurns); });
}

void JNICALL JNI_ImagingPixmap_flip1(JNIEnv* env, jobject self, jint direction) {
  withPixmapVoid(env, self, [&](CImagingPixmap* pixmap) { return pixmap->flip(direction); });
}

void JNICALL JNI_ImagingPixmap_scale1(JNIEnv* env, jobject self, jint width, jint height, jint type) {
  withPixmapVoid(env, self,
                 [&](CImagingPixmap* pixmap) { return pixmap->scale(unsigned(width), unsigned(height), type); });
}

// ---- Pixels into Java arrays

// Holds the pixmap's lock for a scope.
class CPixmapLocked {
 public:
  explicit CPixmapLocked(CImagingPixmap* pixmap) : m_lock(pixmap->lock()) { m_lock.lock(); }
  ~CPixmapLocked() { m_lock.unlock(); }
  CPixmapLocked(const CPixmapLocked&) = delete;
  CPixmapLocked& operator=(const CPixmapLocked&) = delete;

 private:
  CCthRecursiveLock& m_lock;
};

// The pixmap's pixels through `operation(buffer, bufferSize)` into a
// native buffer of one int per pixel, made under the pixmap's lock so that
// the size cannot change meanwhile; fails for an array shorter than the
// pixmap.
template <class Operation>
int intoBuffer(CImagingPixmap* pixmap, jsize length, Operation operation, std::vector<jint>* pixels) {
  const CPixmapLocked locked(pixmap);
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace space = 0;
  if (!pixmap->getInfo(&bits, &width, &height, &space)) return 0;
  const u64 count = u64(width) * height;
  if (count == 0 || count > kMaxPixels || count > u64(length)) return 0;
  pixels->resize(count);
  return operation(pixels->data(), unsigned(count * sizeof(jint)));
}

// `operation` into the Java array: the pixels go in once the pixmap is
// unlocked. Without an array `operation(nullptr, 0)` changes the pixmap.
template <class Operation>
int intoJavaArray(JNIEnv* env, CImagingPixmap* pixmap, jintArray array, Operation operation) {
  if (!array) return operation(nullptr, 0u);
  std::vector<jint> pixels;
  if (!intoBuffer(pixmap, env->GetArrayLength(array), operation, &pixels)) return 0;
  env->SetIntArrayRegion(array, 0, jsize(pixels.size()), pixels.data());
  return env->ExceptionCheck() ? 0 : 1;
}

template <class Operation>
void withPixels(JNIEnv* env, jobject self, jintArray array, Operation operation) {
  withPixmapVoid(env, self, [&](CImagingPixmap* pixmap) {
    return intoJavaArray(env, pixmap, array,
                         [&](void* buffer, unsigned size) { return operation(pixmap, buffer, size); });
  });
}

void JNICALL JNI_ImagingPixmap_copyTo1(JNIEnv* env, jobject self, jintArray array) {
  withPixmapVoid(env, self, [&](CImagingPixmap* pixmap) {
    return array &&
           intoJavaArray(env, pixmap, array, [&](void* buffer, unsigned size) { return pixmap->copyTo(buffer, size); });
  });
}

void JNICALL JNI_ImagingPixmap_filter1(JNIEnv* env, jobject self, jint type, jdouble first, jdouble second,
                                       jintArray array) {
  withPixels(env, self, array, [&](CImagingPixmap* pixmap, void* buffer, unsigned size) {
    return pixmap->filter(upmFilterType(type), first, second, buffer, size);
  });
}

void JNICALL JNI_ImagingPixmap_adjustBrightnessContrast1(JNIEnv* env, jobject self, jdouble brightness,
                                                         jdouble contrast, jboolean option, jintArray array) {
  withPixels(env, self, array, [&](CImagingPixmap* pixmap, void* buffer, unsigned size) {
    return pixmap->adjustBrightnessContrast(brightness, contrast, option ? 1 : 0, buffer, size);
  });
}

void JNICALL JNI_ImagingPixmap_adjustGamma1(JNIEnv* env, jobject self, jdouble gamma, jboolean option,
                                            jintArray array) {
  withPixels(env, self, array, [&](CImagingPixmap* pixmap, void* buffer, unsigned size) {
    return pixmap->adjustGamma(gamma, option ? 1 : 0, buffer, size);
  });
}

// Channels the Java array gives no value for are not shifted.
void JNICALL JNI_ImagingPixmap_adjustColors1(JNIEnv* env, jobject self, jdoubleArray values, jintArray array) {
  double shifts[kMaxChannels] = {};
  if (values) env->GetDoubleArrayRegion(values, 0, std::min(kMaxChannels, env->GetArrayLength(values)), shifts);
  withPixels(env, self, array, [&](CImagingPixmap* pixmap, void* buffer, unsigned size) {
    return values && pixmap->adjustColors(shifts, buffer, size);
  });
}

// ---- Saving and the life cycle

// Neither IPTC nor XMP goes into the file.
void JNICALL JNI_ImagingPixmap_save1(JNIEnv* env, jobject self, jstring jpath, jint format, jint colorSpace,
                                     jint tiffCompression, jint quality, jboolean showGrid, jint scale) {
  withPixmapVoid(env, self, [&](CImagingPixmap* pixmap) {
    CXString path;
    return to_CXString(env, jpath, &path) &&
           pixmap->save(path, format, colorSpace, tiffCompression, quality, showGrid ? 1 : 0, scale, 0, 0);
  });
}

void JNICALL JNI_ImagingPixmap_close1(JNIEnv* env, jobject self) {
  withPixmapVoid(env, self, [](CImagingPixmap* pixmap) { return pixmap->close(); });
}

void JNICALL JNI_ImagingPixmap_finalizeNative1(JNIEnv* env, jobject self) {
  tImagingPixmapWrapper::finalizeNative(env, self);
}

// The set name only when Java gives one; version 0 is the asset as it is.
jobject JNICALL JNI_ImagingPixmap_getPixmap1(JNIEnv* env, jclass, jobject jitem, jstring jset, jint version) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CItem* item = nullptr;
    CXString set;
    CInterfacePtr<CImagingPixmap> pixmap;
    return getCItemFromItem(env, jitem, &item) && item && (!jset || to_CXString(env, jset, &set)) &&
                   CImagingPixmap::newObject(item, set, unsigned(version), &pixmap) &&
                   createJava_ImagingPixmap(env, pixmap, out)
               ? 1
               : 0;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getPixmap1", "(Lcom/orvan/velmora/Item;Ljava/lang/String;I)Lcom/orvan/velmora/utils/ImagingPixmap;",
             JNI_ImagingPixmap_getPixmap1),
    jcNative("getHeight1", "()I", JNI_ImagingPixmap_getHeight1),
    jcNative("getWidth1", "()I", JNI_ImagingPixmap_getWidth1),
    jcNative("getColorDepth1", "()I", JNI_ImagingPixmap_getColorDepth1),
    jcNative("getColorSpace1", "()I", JNI_ImagingPixmap_getColorSpace1),
    jcNative("copyTo1", "([I)V", JNI_ImagingPixmap_copyTo1),
    jcNative("crop1", "(IIII)V", JNI_ImagingPixmap_crop1),
    jcNative("rotate1", "(I)V", JNI_ImagingPixmap_rotate1),
    jcNative("flip1", "(I)V", JNI_ImagingPixmap_flip1),
    jcNative("scale1", "(III)V", JNI_ImagingPixmap_scale1),
    jcNative("filter1", "(IDD[I)V", JNI_ImagingPixmap_filter1),
    jcNative("adjustBrightnessContrast1", "(DDZ[I)V", JNI_ImagingPixmap_adjustBrightnessContrast1),
    jcNative("adjustGamma1", "(DZ[I)V", JNI_ImagingPixmap_adjustGamma1),
    jcNative("adjustColors1", "([D[I)V", JNI_ImagingPixmap_adjustColors1),
    jcNative("save1", "(Ljava/lang/String;IIIIZI)V", JNI_ImagingPixmap_save1),
    jcNative("close1", "()V", JNI_ImagingPixmap_close1),
    jcNative("finalizeNative1", "()V", JNI_ImagingPixmap_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/utils/ImagingPixmap", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_ImagingPixmap(JNIEnv* env, CImagingPixmap* pixmap, jobject* out) {
  return tImagingPixmapWrapper::wrap(env, pixmap, out);
}

int getCImagingPixmapFromImagingPixmap(JNIEnv* env, jobject object, CImagingPixmap** out) {
  return tImagingPixmapWrapper::getNative(env, object, out);
}

int setImagingPixmapNativeObject(JNIEnv* env, jobject object, CImagingPixmap* pixmap) {
  return tImagingPixmapWrapper::setNative(env, object, pixmap);
}
