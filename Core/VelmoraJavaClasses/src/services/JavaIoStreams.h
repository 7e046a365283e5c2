// Calls from any native thread into a Java java/io/InputStream or
// java/io/OutputStream, exported by name for the class library. The
// calling thread is attached when it is not (and stays attached); each call
// runs in a local reference frame of its own, and a Java exception is
// cleared and recorded as base-library error 51003 with its message. Each
// is true only when the method is known and threw nothing.

#ifndef VELMORAJC_JAVA_IO_STREAMS_H
#define VELMORAJC_JAVA_IO_STREAMS_H

#include <jni.h>

#include "JavaFrame.h"

// stream.read(buffer): *count is the bytes read, or -1 at the end.
VELMORAJC_EXPORT bool JJavaIoInputStream_read(jobject stream, jbyteArray buffer, int* count);
// stream.write(buffer), the whole array.
VELMORAJC_EXPORT bool JJavaIoOutputStream_write(jobject stream, jbyteArray buffer);
// stream.flush().
VELMORAJC_EXPORT bool JJavaIoOutputStream_flush(jobject stream);

#endif  // VELMORAJC_JAVA_IO_STREAMS_H
