// The Java classes com/orvan/velmora/utils/MetadataExchange and its nested
// class MetadataExchange$Velmora5Exporter: exports of a collection's
// records or categories into a Java output stream, imports from a Java
// input stream into a catalog's collection (MetadataExchangeExporter.h),
// and one item's XMP packet written into a Java output stream.
//
// The XMP export has the item write its packet into a memory stream, which
// the XMP filter reads back and rewrites in place; only the finished
// packet goes to the Java stream, in one write followed by a flush, since
// a Java output stream cannot be read back.

#include "MetadataExchange.h"

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CMultiItemCollection.h"
#include "CStdArray.h"
#include "CXString.h"
#include "IDataStream.h"
#include "InputOutputStream.h"
#include "Item.h"
#include "ItemCollection.h"
#include "JavaFrame.h"
#include "MetadataExchangeExporter.h"
#include "MultiItemCollection.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

using tExporter = CMetadataExchange$Velmora5Exporter;

void JNICALL JNI_Velmora5Exporter_exportItem1(JNIEnv* env, jobject self, jobject item);
void JNICALL JNI_Velmora5Exporter_importItems1(JNIEnv* env, jobject self);
void JNICALL JNI_Velmora5Exporter_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_exporterMethods[] = {
    jcNative("exportItem1", "(Lcom/orvan/velmora/Item;)V", JNI_Velmora5Exporter_exportItem1),
    jcNative("importItems1", "()V", JNI_Velmora5Exporter_importItems1),
    jcNative("finalizeNative1", "()V", JNI_Velmora5Exporter_finalizeNative1),
};

CJNIClassRegistration g_exporterRegistration("com/orvan/velmora/utils/MetadataExchange$Velmora5Exporter", "(J)V",
                                             nullptr, g_exporterMethods, unsigned(std::size(g_exporterMethods)),
                                             nullptr, 0);

using tExporterWrapper = CJavaWrapper<tExporter, g_exporterRegistration>;

// ---- MetadataExchange

// A new Java exporter for what `make(&made)` makes; the native's own
// reference goes when the call ends.
template <class Make>
jobject newExporter(JNIEnv* env, Make make) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CInterfacePtr<tExporter> made;
    return make(&made) && createJava_MetadataExchange$Velmora5Exporter(env, made, out) ? 1 : 0;
  });
}

// An export of the collection that `unwrap` finds in the Java one.
template <class Collection, class Unwrap>
jobject newExport(JNIEnv* env, jobject collection, jboolean utf8, jobject output, Unwrap unwrap) {
  return newExporter(env, [&](tExporter** out) {
    Collection* native = nullptr;
    return unwrap(env, collection, &native) && native && tExporter::newObject(native, utf8 ? 1 : 0, env, output, out);
  });
}

jobject JNICALL JNI_MetadataExchange_createVelmora5Exporter1(JNIEnv* env, jclass, jobject collection, jboolean utf8,
                                                             jobject output) {
  return newExport<CItemCollection>(env, collection, utf8, output, getCItemCollectionFromItemCollection);
}

jobject JNICALL JNI_MetadataExchange_createVelmora5Exporter2(JNIEnv* env, jclass, jobject collection, jboolean utf8,
                                                             jobject output) {
  return newExport<CMultiItemCollection>(env, collection, utf8, output, getCMultiItemCollectionFromMultiItemCollection);
}

// A negative length is no stream's length: it fails before anything is
// read.
jobject JNICALL JNI_MetadataExchange_createVelmora5Exporter3(JNIEnv* env, jclass, jobject input, jlong length,
                                                             jstring templateName, jobject collection) {
  return newExporter(env, [&](tExporter** out) {
    CXString name;
    CItemCollection* native = nullptr;
    return length >= 0 && (!templateName || to_CXString(env, templateName, &name)) &&
           getCItemCollectionFromItemCollection(env, collection, &native) && native &&
           tExporter::newObject(env, input, u64(length), templateName ? &name : nullptr, native, out);
  });
}

// The memory stream's bytes from its start, written to `output`.
int copyToJava(IDataStream* packet, IDataStream* output) {
  u64 size = 0;
  CStdArray<unsigned char> bytes;
  return !comFailed(packet->getSize(&size)) && size <= kommMaxPtrSize && bytes.initialize(u32(size)) &&
         !comFailed(packet->setPos(0)) && !comFailed(packet->read(bytes.elements, bytes.count)) &&
         !comFailed(output->write(bytes.elements, bytes.count)) && !comFailed(output->flush());
}

void JNICALL JNI_MetadataExchange_exportToXMP1(JNIEnv* env, jclass, jobject item, jobject output) {
  jcNativeCallVoid(env, [&] {
    CItem* native = nullptr;
    CInterfacePtr<IDataStream> javaStream;
    CInterfacePtr<IDataStream> packet;
    return getCItemFromItem(env, item, &native) && native && CInputOutputStream::newOutput(env, output, &javaStream) &&
                   !comFailed(createMemoryStreamInstance(&packet)) && native->exportToXMP(packet) &&
                   copyToJava(packet, javaStream)
               ? 1
               : 0;
  });
}

#define VELMORAJC_EXPORTER "Lcom/orvan/velmora/utils/MetadataExchange$Velmora5Exporter;"

JNINativeMethod g_exchangeMethods[] = {
    jcNative("createVelmora5Exporter1",
             "(Lcom/orvan/velmora/ItemCollection;ZLjava/io/OutputStream;)" VELMORAJC_EXPORTER,
             JNI_MetadataExchange_createVelmora5Exporter1),
    jcNative("createVelmora5Exporter2",
             "(Lcom/orvan/velmora/MultiItemCollection;ZLjava/io/OutputStream;)" VELMORAJC_EXPORTER,
             JNI_MetadataExchange_createVelmora5Exporter2),
    jcNative("createVelmora5Exporter3",
             "(Ljava/io/InputStream;JLjava/lang/String;Lcom/orvan/velmora/ItemCollection;)" VELMORAJC_EXPORTER,
             JNI_MetadataExchange_createVelmora5Exporter3),
    jcNative("exportToXMP1", "(Lcom/orvan/velmora/Item;Ljava/io/OutputStream;)V", JNI_MetadataExchange_exportToXMP1),
};

#undef VELMORAJC_EXPORTER

CJNIClassRegistration g_exchangeRegistration("com/orvan/velmora/utils/MetadataExchange", nullptr, nullptr,
                                             g_exchangeMethods, unsigned(std::size(g_exchangeMethods)), nullptr, 0);

// ---- MetadataExchange$Velmora5Exporter

void JNICALL JNI_Velmora5Exporter_exportItem1(JNIEnv* env, jobject self, jobject item) {
  tExporterWrapper::withNativeVoid(env, self, [&](tExporter* exporter) {
    CItem* native = nullptr;
    return getCItemFromItem(env, item, &native) && native && exporter->exportItem(native);
  });
}

void JNICALL JNI_Velmora5Exporter_importItems1(JNIEnv* env, jobject self) {
  tExporterWrapper::withNativeVoid(env, self, [](tExporter* exporter) { return exporter->importItems(); });
}

void JNICALL JNI_Velmora5Exporter_finalizeNative1(JNIEnv* env, jobject self) {
  tExporterWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_MetadataExchange$Velmora5Exporter(JNIEnv* env, CMetadataExchange$Velmora5Exporter* exporter,
                                                 jobject* out) {
  return tExporterWrapper::wrap(env, exporter, out);
}

int setMetadataExchange$Velmora5ExporterNativeObject(JNIEnv* env, jobject object,
                                                     CMetadataExchange$Velmora5Exporter* exporter) {
  return tExporterWrapper::setNative(env, object, exporter);
}

int getCMetadataExchange$Velmora5ExporterFromMetadataExchange$Velmora5Exporter(
    JNIEnv* env, jobject object, CMetadataExchange$Velmora5Exporter** out) {
  return tExporterWrapper::getNative(env, object, out);
}
