// The Java class com/orvan/velmora/FieldListEntry: one field that a native module can supply (CModuleField.h,
// CFieldListEntry). The Java object gets the field's GUID, its module's GUID, its type, value interpretation, support
// flags and names when it is made; its natives give names in other languages, string-enumeration values and the
// columns of a table field.

#ifndef VELMORAJC_FIELD_LIST_ENTRY_H
#define VELMORAJC_FIELD_LIST_ENTRY_H

#include <jni.h>

#include "CStdPtrSet.h"
#include "JavaFrame.h"

class CFieldListEntry;

// A new FieldListEntry for `entry`, owning one new reference on it. Fails, without a Java object, for a null entry,
// one whose final release has begun, and when the class library cannot give a value the constructor takes.
VELMORAJC_EXPORT int createJava_FieldListEntry(JNIEnv* env, CFieldListEntry* entry, jobject* out);
// A FieldListEntry array of the set's entries in its order. The walk stops at the first entry that cannot be wrapped,
// which fails; the entries before it stay stored.
VELMORAJC_EXPORT int createJava_FieldListEntry_ArrayFromSet(JNIEnv* env, CStdPtrSet<CFieldListEntry*>& entries,
                                                            jobjectArray* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCFieldListEntryFromFieldListEntry(JNIEnv* env, jobject object, CFieldListEntry** out);
// Writes "m_native", counting no reference.
int setFieldListEntryNativeObject(JNIEnv* env, jobject object, CFieldListEntry* value);

#endif  // VELMORAJC_FIELD_LIST_ENTRY_H
