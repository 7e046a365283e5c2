// Java exceptions and the system's errors, in both directions.
//
// Every native method of the Java bridge runs between beginNativeCall and
// endNativeCall. Meanwhile errors are never shown at once and are
// collected; when the native fails, endNativeCall throws the thread's error
// into Java as an exception of the class its number, module and source unit
// choose ("com/orvan/velmora/exceptions/..."), or of the general class
// "com/orvan/velmora/VelmoraException". Every class has the constructor
// (String display text, int number, int native number, String source file,
// int line, String module, String message, String message parameter).
// The other way, native code that called into Java turns a pending Java
// exception into the thread's error with
// jniConvertJavaExceptionToVelmoraError.
//
// All state is the calling thread's; the exception classes are looked up
// once per process.

#ifndef JNI_NATIVE_CALL_H
#define JNI_NATIVE_CALL_H

#include <jni.h>

// The display text of an exception thrown for a failure that left no
// error: message 51011 of the base library.
constexpr int kjniMsgNativeCallFailed = 51011;

extern "C" {

// Entry of a native method: initialises the component framework for the
// thread (initComNative), stops errors from being shown at once (show 2,
// uerErrors.h), keeping the show value the thread had, and begins
// collecting. Returns the thread's error mode, which callers may keep;
// the bracket does not need it back. Brackets nest (a native called from
// Java that a native called): the outermost one keeps the show value.
int beginNativeCall();

// Exit of a native method with its success flag. On failure the thread's
// pending error, else the first collected one, is taken and thrown as a
// Java exception (a failure without an error throws the general class with
// message 51011, the note of jniNoteNativeFailure when there is one, and
// number 0); afterwards the thread holds no error and
// its collected list is empty. In every case collecting ends and, at the
// outermost bracket, the show value comes back (1 on a thread that never
// entered one). Returns 1 when the native succeeded or the exception was
// thrown, 0 when none could be built. A failing native returns its neutral
// value to Java right after this call.
int endNativeCall(int success, JNIEnv* env);

// Why the native fails, when it records no error of its own: the text of
// the general exception then tells it (the number stays 0). The class is
// the slashed name of the Java class concerned; it must outlive the call.
// The note goes with the outermost bracket.
enum tjniFailureNote {
  kjniNoteNone = 0,
  kjniNoteNullArgument = 1,    // an argument of the class is null
  kjniNoteNoNativeObject = 2,  // an object of the class holds no native object
};
void jniNoteNativeFailure(int note, const char* className);

// 1 when no Java exception is pending. Otherwise clears it and records
// error 51003 (kjniErrJavaCall, jniJavaHost.h) of the base library with the
// exception's message, or its toString when the message is null, as the
// parameter (an error the thread holds already stays); returns 0, also when
// neither text can be had (then nothing is recorded).
int jniConvertJavaExceptionToVelmoraError(JNIEnv* env);

}  // extern "C"

#endif  // JNI_NATIVE_CALL_H
