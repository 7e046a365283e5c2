// The start and stop of the bridge inside a Java process, behind the
// natives VelmoraStart1 and VelmoraStop1 of com/orvan/velmora/Velmora.
//
// The first start in a process whose product information no host has
// recorded takes the library path "<folder>/lib/libVelmoraJC.so" once (the
// folder from the argument, else VELMORAJC_HOME, else "."), starts this
// module and the base library with it, registers the natives of every
// class and the modules of the library folder, and starts the class
// library. Later starts raise the component framework's count again and
// start the class library again when a stop stopped it. In a host that
// recorded its product information (a native process that loaded the
// bridge) a start only adds the framework, QuickTime and the class library.
//
// Neither reports to Java: a failed start shows when a session is made.
// The Java side calls both from one thread; they take no lock.

#ifndef VELMORAJC_BRIDGE_START_H
#define VELMORAJC_BRIDGE_START_H

#include <jni.h>

// The environment variable that names the installation folder when the
// start is given none.
constexpr char kjcHomeVariable[] = "VELMORAJC_HOME";

// The start sequence; `home` is the installation folder or null.
void jcStartBridge(JNIEnv* env, jstring home);
// The stop sequence: the class library, QuickTime on the calling thread and
// one count of the component framework; nothing while the class library is
// not started. The base library, the natives, the modules and the library
// path stay.
void jcStopBridge();

#endif  // VELMORAJC_BRIDGE_START_H
