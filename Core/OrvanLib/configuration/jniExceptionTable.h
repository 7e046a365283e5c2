// Which Java exception class carries an error into Java: the native-call
// bracket's table (jniNativeCall.h), searched in order, the first matching
// row winning. Not exported.

#ifndef JNI_EXCEPTION_TABLE_H
#define JNI_EXCEPTION_TABLE_H

#include <jni.h>

class CXString;

// The constructor of every exception class: display text, error number,
// native number, source file, line, module name, message, message
// parameter.
constexpr char kjniExceptionConstructor[] =
    "(Ljava/lang/String;IILjava/lang/String;ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
// The class used when no row matches or a row's class cannot be loaded.
constexpr char kjniGeneralExceptionClass[] = "com/orvan/velmora/VelmoraException";

constexpr int kjniExceptionRowCount = 31;

// The index of the first row that matches the error, or -1. A row matches
// when its number is any or equal, its module is any or equal to `module`
// (exactly), and its source unit is any or ends `file` without its
// extension, ignoring case.
int jniFindExceptionRow(int number, const CXString& module, const CXString& file);
// The slashed class name of a row.
// REQUIRES: 0 <= row < kjniExceptionRowCount.
const char* jniExceptionClassName(int row);

// The class and constructor of a row, or of the general class for row -1,
// looked up once per process. 0 when the class or its constructor is
// missing; the Java exception of the lookup stays pending.
int jniGetExceptionClass(JNIEnv* env, int row, jclass* type, jmethodID* constructor);

#endif  // JNI_EXCEPTION_TABLE_H
