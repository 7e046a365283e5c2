// The process's one Java virtual machine and the native bookkeeping around
// it.
//
// In a Java process the Java bridge hands the running machine to
// jniSetJavaVM. In a native process the first caller that needs Java
// (attaching a thread, loading the bridge library, finding one of its
// functions) starts a machine from the Java VM configuration file (the
// file, its elements and placeholders: Core/OrvanLib/CConfiguration.h), and
// the natives of every pending class registration (CJNIClassRegistration.h)
// are registered with it. libjvm.so is loaded at run time, from the
// configured "JVMPath", else $JAVA_HOME/lib/server, else Debian's
// /usr/lib/jvm/default-java/lib/server; the library is never linked.
//
// Life cycle: no machine -> (start) machine and configuration held ->
// (jniStartJavaApplication) application started -> (jniStopJavaVM) machine
// held without configuration. A machine is never destroyed: a process can
// create only one.
//
// Concurrency: any thread may call these. The first start is serialised: a
// second caller that needs the machine while it starts waits for the end of
// that start and sees its outcome. The Java start and stop methods run
// outside the host's lock. Threads attached here are daemon threads and
// stay attached until they detach.
//
// All functions return 1 for success and 0 for failure unless said
// otherwise.

#ifndef JNI_JAVA_HOST_H
#define JNI_JAVA_HOST_H

#include <jni.h>

// Errors recorded by the host (uerErrors.h).
constexpr int kjniErrUnavailable = 2;   // the virtual machine could not be created
constexpr int kjniErrNoMemory = 1000;   // the configuration or its options
constexpr int kjniErrJavaCall = 51003;  // parameter: the Java operation or exception text

// The file name of the Java bridge library in the library folder.
constexpr char kjniBridgeLibraryName[] = "libVelmoraJC.so";

extern "C" {

// ---- The virtual machine

// Starts a machine from the configuration: reads the configuration (its
// failure records nothing of its own), creates the machine with the
// smaller of the requested JNI version and 1.4 (error 2 when that fails;
// error 1000 when memory runs out), attaches the calling thread and
// registers the pending classes. On a failure the configuration is dropped;
// a machine that was created stays recorded. 1 at once while a
// configuration is held.
int jniStartJavaVM();
// Starts a machine when none is recorded, then hands out the recorded one.
int jniGetJavaVM(JavaVM** out);
// 1 when a machine is recorded.
int jniIsJavaVMStarted();
// Records the machine of the hosting Java process. Returns 1.
int jniSetJavaVM(JavaVM* vm);

// Starts a machine when none is recorded, then attaches the calling thread
// as a daemon thread (again, for a thread already attached) and hands out
// its environment.
int jniAttachCurrentThread(JNIEnv** env);
// Starts a machine when none is recorded, then detaches the calling thread.
int jniDetachCurrentThread();

// ---- The Java application of the configuration

// Runs the configured static start method ("()V") once; a Java exception it
// leaves is cleared. 1 when there is nothing to start (no machine, no
// configuration, no class or start method, already started), else whether
// the class and method were found.
int jniStartJavaApplication();
// Runs the configured stop method when class and stop method are set,
// prints and clears a Java exception it leaves, and drops the
// configuration. The machine stays. Returns 1.
int jniStopJavaVM();

// ---- The Java bridge library

// Loads kjniBridgeLibraryName from the library folder once (attaching the
// calling thread, which may start the machine) and registers the natives of
// its classes. Later calls answer the first call's outcome.
int jniLoadVelmoraJC();
// The exported function `name` of the bridge library, which is loaded when
// needed; null when it cannot be loaded or exports no such function.
void* jniFindVelmoraJCFunction(const char* name);

// ---- Objects and references

// NewObjectV with the constructor's arguments; *out is the new local
// reference or null. Every object made counts towards the automatic
// garbage collection. 1 when an object was made.
int newJavaObject(jobject* out, JNIEnv* env, jclass type, jmethodID constructor, ...);
// NewGlobalRef; error 51003 "NewGlobalRef" when none is made.
int jniNewGlobalRef(JNIEnv* env, jobject object, jobject* out);
int jniDeleteGlobalRef(JNIEnv* env, jobject object);

// ---- Garbage collection from native code
//
// A collection becomes due when it is requested and the interval has passed
// since the last one; more objects than the threshold since the last
// collection request one. Each returns 1.

// 0 switches the automatic request off (default 10000).
int setAutomaticGarbageCollection(int threshold);
int requestGarbageCollection();
// Seconds between collections (default 60); 0 means never by time. The
// next collection falls the new interval after the last one.
int setAutomaticGarbageCollectionInterval(int seconds);
// Runs System.gc and System.runFinalization when a collection is due or
// `force` is set, on the calling thread (attached as needed); nothing
// without a machine.
int jniRunGC(int force);
// jniRunGC(0): for every idle round.
int jniDoIdle();

// ---- Threads that come from Java

// Initialises the component framework for the calling thread once
// (CoInitializeEx(flags), retried once after CoUninitialize); returns the
// thread's flag (1 initialised).
int initComNative(int flags);
int setThreadInited(int inited);
int isThreadInited();
// Returns 1.
int initNativeCalls();

}  // extern "C"

#endif  // JNI_JAVA_HOST_H
