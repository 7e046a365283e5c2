// The Java host's one lock (jniJavaHost.h): it serialises the start of the
// virtual machine, guards the configuration and the loading of the bridge
// library. Recursive, so that what runs during a start on the starting
// thread (class registration callbacks) may call the host again. Calls into
// Java methods of the application never run under it. Not exported.

#ifndef JNI_HOST_LOCK_H
#define JNI_HOST_LOCK_H

#include "CCthRecursiveLock.h"

CCthRecursiveLock& jniHostLock();

#endif  // JNI_HOST_LOCK_H
