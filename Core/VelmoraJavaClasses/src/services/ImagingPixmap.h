// The Java class com/orvan/velmora/utils/ImagingPixmap: an editable image
// of an item's preview, one imaging pixmap of the class library
// (CImagingPixmap.h) per Java object. The helpers every native uses that
// takes or returns one.

#ifndef VELMORAJC_IMAGING_PIXMAP_H
#define VELMORAJC_IMAGING_PIXMAP_H

#include <jni.h>

class CImagingPixmap;

extern "C" {
// A new ImagingPixmap for `pixmap`, owning one new reference on it
// (JavaFrame.h, CJavaWrapper::wrap); fails for a pixmap whose final
// release has begun.
int createJava_ImagingPixmap(JNIEnv* env, CImagingPixmap* pixmap, jobject* out);
// The address in "m_native"; 1 when `object` is not null and the field is
// known, with *out possibly null. Adds no reference.
int getCImagingPixmapFromImagingPixmap(JNIEnv* env, jobject object, CImagingPixmap** out);
// Writes "m_native", counting no reference.
int setImagingPixmapNativeObject(JNIEnv* env, jobject object, CImagingPixmap* pixmap);
}

#endif  // VELMORAJC_IMAGING_PIXMAP_H
