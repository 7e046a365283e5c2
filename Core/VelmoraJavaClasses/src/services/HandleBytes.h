// Java byte arrays of the base library's memory handles (ommMemory.h), for
// the natives that hand encoded data to Java.

#ifndef VELMORAJC_HANDLE_BYTES_H
#define VELMORAJC_HANDLE_BYTES_H

#include <jni.h>

#include "ommMemory.h"

// A new Java byte array of the handle's bytes; 0 when Java has no room.
inline int jcByteArrayOfHandle(JNIEnv* env, unsigned char** handle, jbyteArray* out) {
  const u32 size = ommGetHdlSize(handle);
  *out = env->NewByteArray(jsize(size));
  if (!*out) return 0;
  if (size > 0) {
    const CommHdlLock lock(handle);
    env->SetByteArrayRegion(*out, 0, jsize(size), reinterpret_cast<const jbyte*>(lock.data()));
  }
  return 1;
}

#endif  // VELMORAJC_HANDLE_BYTES_H
