// The Java class com/orvan/velmora/FieldDefinition: one field of a catalog table's layout (CFieldDefinition.h). The
// Java object gets the field's whole definition pack when it is made, a snapshot that a later change of the field does
// not reach; its natives answer what needs the catalog: the session, the layout, and the values of a
// string-enumeration field.

#ifndef VELMORAJC_FIELD_DEFINITION_H
#define VELMORAJC_FIELD_DEFINITION_H

#include <jni.h>

#include "JavaFrame.h"

class CFieldDefinition;

// A new FieldDefinition for `definition` with a copy of its definition pack, owning one new reference on it; a null
// definition, or one without a pack, fails.
int createJava_FieldDefinition(JNIEnv* env, CFieldDefinition* definition, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCFieldDefinitionFromFieldDefinition(JNIEnv* env, jobject object, CFieldDefinition** out);
// Writes "m_native", counting no reference.
int setFieldDefinitionNativeObject(JNIEnv* env, jobject object, CFieldDefinition* value);

#endif  // VELMORAJC_FIELD_DEFINITION_H
