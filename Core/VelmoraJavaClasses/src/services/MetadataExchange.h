// The Java class com/orvan/velmora/utils/MetadataExchange$Velmora5Exporter
// (MetadataExchange.cpp): the wrapper of one exchange object
// (MetadataExchangeExporter.h).

#ifndef VELMORAJC_METADATA_EXCHANGE_H
#define VELMORAJC_METADATA_EXCHANGE_H

#include <jni.h>

class CMetadataExchange$Velmora5Exporter;

// A new Java exporter for `exporter`, owning one new reference on it;
// fails for a null exporter and one whose final release has begun.
int createJava_MetadataExchange$Velmora5Exporter(JNIEnv* env, CMetadataExchange$Velmora5Exporter* exporter,
                                                 jobject* out);
// Writes "m_native", counting no reference.
int setMetadataExchange$Velmora5ExporterNativeObject(JNIEnv* env, jobject object,
                                                     CMetadataExchange$Velmora5Exporter* exporter);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCMetadataExchange$Velmora5ExporterFromMetadataExchange$Velmora5Exporter(
    JNIEnv* env, jobject object, CMetadataExchange$Velmora5Exporter** out);

#endif  // VELMORAJC_METADATA_EXCHANGE_H
