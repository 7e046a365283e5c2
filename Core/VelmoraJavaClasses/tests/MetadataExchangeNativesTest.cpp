// The natives of the Java classes MetadataExchange and
// MetadataExchange$Velmora5Exporter over real local catalogs of the case's
// folder: record and keyword exports into Java output streams, record
// imports from Java input streams that hand out their bytes in pieces,
// one item's XMP packet, and the failures of the Java streams and of the
// arguments, each one Java exception and the zero value.

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CMultiItemCollection.h"
#include "CXString.h"
#include "IDataStream.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

constexpr char kExchangeClass[] = "com/orvan/velmora/utils/MetadataExchange";
constexpr char kExporterClass[] = "com.orvan.velmora.utils.MetadataExchange$Velmora5Exporter";
constexpr char kExport1[] =
    "(Lcom/orvan/velmora/ItemCollection;ZLjava/io/OutputStream;)Lcom/orvan/velmora/utils/"
    "MetadataExchange$Velmora5Exporter;";
constexpr char kExport2[] =
    "(Lcom/orvan/velmora/MultiItemCollection;ZLjava/io/OutputStream;)Lcom/orvan/velmora/utils/"
    "MetadataExchange$Velmora5Exporter;";
constexpr char kImport[] =
    "(Ljava/io/InputStream;JLjava/lang/String;Lcom/orvan/velmora/ItemCollection;)Lcom/orvan/velmora/utils/"
    "MetadataExchange$Velmora5Exporter;";
constexpr char kItemArgument[] = "(Lcom/orvan/velmora/Item;)V";
constexpr char kRecordingClass[] = "com/orvan/velmora/fixtures/RecordingOutputStream";
constexpr char kChunkedClass[] = "com/orvan/velmora/fixtures/ChunkedInputStream";
constexpr char kRecordBanner[] = "v5.0 Orvan(r) Velmora(r) Record Export\r";
constexpr char kKeywordBanner[] = "Orvan(r) Velmora(r) Keyword Export\r";
constexpr int kJavaThrew = 51003;
constexpr int kUnknownName = 33087;

jobject recordingStream(JNIEnv* env) { return newObject(env, kRecordingClass, "()V"); }

std::string recorded(JNIEnv* env, jobject stream) {
  return javaString(env, callMethod<jobject>(env, stream, "text", "()Ljava/lang/String;"));
}

int intField(JNIEnv* env, jobject object, const char* name) {
  return env->GetIntField(object, env->GetFieldID(env->GetObjectClass(object), name, "I"));
}

jobject chunkedStream(JNIEnv* env, const std::string& bytes, jint chunk) {
  return newObject(env, kChunkedClass, "([BI)V", javaByteArray(env, bytes), chunk);
}

jobject javaCollection(JNIEnv* env, CItemCollection* collection) {
  using tCreate = int (*)(JNIEnv*, CItemCollection*, jobject*);
  jobject made = nullptr;
  const auto create = bridgeFunction<tCreate>("createJava_ItemCollection");
  EXPECT_TRUE(create && create(env, collection, &made));
  return made;
}

jobject javaMultiCollection(JNIEnv* env, CMultiItemCollection* collection) {
  using tCreate = int (*)(JNIEnv*, CMultiItemCollection*, jobject*);
  jobject made = nullptr;
  const auto create = bridgeFunction<tCreate>("createJava_MultiItemCollection");
  EXPECT_TRUE(create && create(env, collection, &made));
  return made;
}

// The number of records the catalog holds.
int recordCount(CCatalog* catalog) {
  CInterfacePtr<CRecordItemCollection> all;
  int count = -1;
  EXPECT_EQ(1, catalog->newRecordItemCollection(1, &all)) << takeError();
  if (all) {
    EXPECT_EQ(1, all->countItems(&count, nullptr)) << takeError();
  }
  return count;
}

// A second catalog of the case's folder and a collection of all its
// records.
struct tTarget {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CRecordItemCollection> records;
};

tTarget targetCatalog(const std::string& path) {
  tTarget made;
  EXPECT_EQ(1, CLocalCatalogs::getInstance()->create(CXString(path.c_str()), &made.catalog)) << takeError();
  if (made.catalog) {
    EXPECT_EQ(1, made.catalog->newRecordItemCollection(1, &made.records)) << takeError();
  }
  return made;
}

jobject exportOf(JNIEnv* env, jobject collection, jobject stream) {
  return callStatic<jobject>(env, kExchangeClass, "createVelmora5Exporter1", kExport1, collection, JNI_TRUE, stream);
}

jobject importOf(JNIEnv* env, jobject stream, jlong length, jstring permissionTemplate, jobject collection) {
  return callStatic<jobject>(env, kExchangeClass, "createVelmora5Exporter3", kImport, stream, length,
                             permissionTemplate, collection);
}

// The tree paths of the category's children, in their order.
std::vector<std::string> childPaths(CCategoryItem* parent) {
  std::vector<std::string> paths;
  CInterfacePtr<CCategoryItem> child;
  EXPECT_EQ(1, parent->getFirstChildCategoryItem(&child)) << takeError();
  while (child) {
    CXString path;
    EXPECT_EQ(1, child->getCategoryTreePath(&path)) << takeError();
    paths.push_back(path.getUTF8String());
    CInterfacePtr<CCategoryItem> next;
    if (!child->getNextSiblingCategoryItem(&next)) break;
    child = next;
  }
  return paths;
}

}  // namespace

class MetadataExchangeNatives : public JavaBridgeTest {
 protected:
  // The started bridge's catalog with two saved records, its record
  // collection as a Java object and both records' Java objects.
  struct tExported {
    tRecords source;
    CInterfacePtr<CRecordItem> first;
    CInterfacePtr<CRecordItem> second;
    jobject collection = nullptr;
  };

  tExported twoRecords(JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tExported made;
    made.source = openRecords(root.path("Source.vkf"));
    if (!made.source.records) return made;
    made.first = made.source.saved("first");
    made.second = made.source.saved("second");
    made.collection = javaCollection(env, made.source.records);
    return made;
  }

  // The record export of both records, as the Java stream received it.
  std::string exported(JNIEnv* env, const tExported& made) {
    const jobject stream = recordingStream(env);
    const jobject exporter = exportOf(env, made.collection, stream);
    EXPECT_EQ("", javaFailure(env));
    for (CRecordItem* record : {static_cast<CRecordItem*>(made.first), static_cast<CRecordItem*>(made.second)})
      callMethod<tVoid>(env, exporter, "exportItem1", kItemArgument, javaItem(env, record));
    EXPECT_EQ("", javaFailure(env));
    callMethod<tVoid>(env, exporter, "finalizeNative1", "()V");
    return recorded(env, stream);
  }
};

// The header is in the stream when the exporter is returned, one line per
// exported record follows; the bridge never flushes an export. A category
// is no record of it, and a finalised exporter has nothing attached.
TEST_F(MetadataExchangeNatives, ARecordExportWritesItsHeaderAtOnceAndOneLinePerItem) {
  inJavaProcess([this](JNIEnv* env) {
    const tExported made = twoRecords(env);
    ASSERT_NE(nullptr, made.collection);
    const jobject stream = recordingStream(env);
    const jobject exporter = exportOf(env, made.collection, stream);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, exporter);
    EXPECT_EQ(kExporterClass, className(env, exporter));
    const std::string header = recorded(env, stream);
    EXPECT_EQ(0u, header.rfind(kRecordBanner, 0)) << header;
    EXPECT_NE(std::string::npos, header.find("%UTF-8\r"));
    ASSERT_GE(header.size(), 6u);
    EXPECT_EQ("%Data\r", header.substr(header.size() - 6));

    for (CRecordItem* record : {static_cast<CRecordItem*>(made.first), static_cast<CRecordItem*>(made.second)}) {
      callMethod<tVoid>(env, exporter, "exportItem1", kItemArgument, javaItem(env, record));
      EXPECT_EQ("", javaFailure(env));
    }
    const std::string lines = recorded(env, stream).substr(header.size());
    EXPECT_NE(std::string::npos, lines.find("first"));
    EXPECT_NE(std::string::npos, lines.find("second"));
    EXPECT_EQ(0, intField(env, stream, "flushes"));
    // Importing from an export reads nothing.
    callMethod<tVoid>(env, exporter, "importItems1", "()V");
    EXPECT_EQ("", javaFailure(env));

    CInterfacePtr<CCategoryItemCollection> categories;
    CInterfacePtr<CCategoryItem> root;
    ASSERT_EQ(1, made.source.catalog->newCategoryItemCollection(&categories)) << takeError();
    ASSERT_EQ(1, categories->getCategoryTreeCatalogRootCategory(&root)) << takeError();
    const size_t before = recorded(env, stream).size();
    callMethod<tVoid>(env, exporter, "exportItem1", kItemArgument, javaItem(env, root));
    EXPECT_EQ(kGeneral, takeException(env).className);
    callMethod<tVoid>(env, exporter, "exportItem1", kItemArgument, jobject(nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_EQ(before, recorded(env, stream).size());

    callMethod<tVoid>(env, exporter, "finalizeNative1", "()V");
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ(0, longField(env, exporter, "m_native"));
    for (const char* method : {"finalizeNative1", "importItems1"}) {
      callMethod<tVoid>(env, exporter, method, "()V");
      EXPECT_EQ(kGeneral, takeException(env).className) << method;
    }
  });
}

// A category collection exports keywords; a multi-catalog collection of
// records exports records over its catalogs.
TEST_F(MetadataExchangeNatives, TheTableChoosesTheKindOfExport) {
  inJavaProcess([this](JNIEnv* env) {
    const tExported made = twoRecords(env);
    ASSERT_NE(nullptr, made.collection);
    CInterfacePtr<CCategoryItemCollection> categories;
    ASSERT_EQ(1, made.source.catalog->newCategoryItemCollection(&categories)) << takeError();
    const jobject keywords = recordingStream(env);
    EXPECT_NE(nullptr, exportOf(env, javaCollection(env, categories), keywords));
    EXPECT_EQ("", javaFailure(env));
    EXPECT_NE(std::string::npos, recorded(env, keywords).find(kKeywordBanner)) << recorded(env, keywords);

    CInterfacePtr<CMultiRecordItemCollection> multi;
    ASSERT_EQ(1, CLocalCatalogs::getInstance()->createMultiRecordItemCollection(&multi)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(made.source.records)) << takeError();
    const jobject records = recordingStream(env);
    const jobject exporter = callStatic<jobject>(env, kExchangeClass, "createVelmora5Exporter2", kExport2,
                                                 javaMultiCollection(env, multi), JNI_FALSE, records);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(0u, recorded(env, records).rfind(kRecordBanner, 0));
    EXPECT_EQ(std::string::npos, recorded(env, records).find("%UTF-8"));
    callMethod<tVoid>(env, exporter, "exportItem1", kItemArgument, javaItem(env, made.second));
    EXPECT_EQ("", javaFailure(env));
    EXPECT_NE(std::string::npos, recorded(env, records).find("second"));
  });
}

// The export read back through a stream that gives seven bytes per read
// makes the same records in another catalog; a permission template's name
// goes to the records it makes. An importer exports nothing.
TEST_F(MetadataExchangeNatives, AnImportReadsTheExportBackInPieces) {
  inJavaProcess([this](JNIEnv* env) {
    const tExported made = twoRecords(env);
    ASSERT_NE(nullptr, made.collection);
    const std::string file = exported(env, made);
    ASSERT_FALSE(file.empty());
    const tTarget target = targetCatalog(root.path("Target.vkf"));
    ASSERT_TRUE(target.records);
    const jobject input = chunkedStream(env, file, 7);
    const jobject collection = javaCollection(env, target.records);
    const jobject importer = importOf(env, input, jlong(file.size()), nullptr, collection);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, importer);
    callMethod<tVoid>(env, importer, "exportItem1", kItemArgument, javaItem(env, made.first));
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ(0, recordCount(target.catalog));
    callMethod<tVoid>(env, importer, "importItems1", "()V");
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ(2, recordCount(target.catalog));
    EXPECT_LE(intField(env, input, "largestRequest"), jint(file.size()));
    EXPECT_GT(intField(env, input, "reads"), jint(file.size() / 7));
    callMethod<tVoid>(env, importer, "finalizeNative1", "()V");
    EXPECT_EQ("", javaFailure(env));

    // The template's name reaches the importer, whose new records ask for
    // it: a name no set has fails the import and makes no record.
    const jobject named =
        importOf(env, chunkedStream(env, file, 7), jlong(file.size()), javaText(env, "No such template"), collection);
    ASSERT_EQ("", javaFailure(env));
    callMethod<tVoid>(env, named, "importItems1", "()V");
    EXPECT_EQ(kUnknownName, takeException(env).number);
    EXPECT_EQ(2, recordCount(target.catalog));
  });
}

// The keyword export of a tree of two categories, read back into another
// catalog's categories, makes the same tree there; the template's name is
// not used for categories. Categories go only into a collection of
// categories.
TEST_F(MetadataExchangeNatives, AKeywordImportRebuildsTheTree) {
  inJavaProcess([this](JNIEnv* env) {
    const tExported made = twoRecords(env);
    ASSERT_NE(nullptr, made.collection);
    CInterfacePtr<CCategoryItemCollection> categories;
    CInterfacePtr<CCategoryItem> top;
    ASSERT_EQ(1, made.source.catalog->newCategoryItemCollection(&categories)) << takeError();
    ASSERT_EQ(1, categories->getCategoryTreeCatalogRootCategory(&top)) << takeError();
    const jobject stream = recordingStream(env);
    const jobject exporter = exportOf(env, javaCollection(env, categories), stream);
    ASSERT_EQ("", javaFailure(env));
    for (const char* name : {"Alpha", "Beta"}) {
      CInterfacePtr<CCategoryItem> category;
      ASSERT_EQ(1, top->createCategoryItem(CXString(name), &category)) << takeError();
      callMethod<tVoid>(env, exporter, "exportItem1", kItemArgument, javaItem(env, category));
      EXPECT_EQ("", javaFailure(env));
    }
    // A record is no category of it.
    callMethod<tVoid>(env, exporter, "exportItem1", kItemArgument, javaItem(env, made.first));
    EXPECT_EQ(kGeneral, takeException(env).className);
    const std::string file = recorded(env, stream);

    const tTarget target = targetCatalog(root.path("Target.vkf"));
    ASSERT_TRUE(target.records);
    CInterfacePtr<CCategoryItemCollection> targetCategories;
    CInterfacePtr<CCategoryItem> targetRoot;
    ASSERT_EQ(1, target.catalog->newCategoryItemCollection(&targetCategories)) << takeError();
    ASSERT_EQ(1, targetCategories->getCategoryTreeCatalogRootCategory(&targetRoot)) << takeError();
    importOf(env, chunkedStream(env, file, 5), jlong(file.size()), nullptr, javaCollection(env, target.records));
    EXPECT_NE("", takeException(env).className) << "keywords into records";
    const jobject importer = importOf(env, chunkedStream(env, file, 5), jlong(file.size()),
                                      javaText(env, "No such template"), javaCollection(env, targetCategories));
    ASSERT_EQ("", javaFailure(env));
    const std::vector<std::string> before = childPaths(targetRoot);
    callMethod<tVoid>(env, importer, "importItems1", "()V");
    ASSERT_EQ("", javaFailure(env));
    std::vector<std::string> expected = before;
    expected.push_back("Alpha");
    expected.push_back("Beta");
    EXPECT_EQ(expected, childPaths(targetRoot));
  });
}

// A length beyond the stream's bytes fails the import where the bytes
// end, keeping the records read before; a stream that throws fails with what it threw; a negative length,
// a missing stream or collection fail at once.
TEST_F(MetadataExchangeNatives, BrokenImportsThrowOnce) {
  inJavaProcess([this](JNIEnv* env) {
    const tExported made = twoRecords(env);
    ASSERT_NE(nullptr, made.collection);
    const std::string file = exported(env, made);
    const tTarget target = targetCatalog(root.path("Target.vkf"));
    ASSERT_TRUE(target.records);
    const jobject collection = javaCollection(env, target.records);

    const jobject longer = importOf(env, chunkedStream(env, file, 64), jlong(file.size() + 100), nullptr, collection);
    ASSERT_EQ("", javaFailure(env));
    callMethod<tVoid>(env, longer, "importItems1", "()V");
    EXPECT_NE("", takeException(env).className);

    const jobject breaking = chunkedStream(env, file, 64);
    env->SetBooleanField(breaking, env->GetFieldID(env->GetObjectClass(breaking), "failReads", "Z"), JNI_TRUE);
    EXPECT_EQ(nullptr, importOf(env, breaking, jlong(file.size()), nullptr, collection));
    const tThrown thrown = takeException(env);
    EXPECT_EQ(kJavaThrew, thrown.number);
    EXPECT_NE(std::string::npos, thrown.message.find("the stream broke off")) << thrown.message;

    const struct {
      const char* name;
      bool stream;
      jlong length;
      bool collection;
    } cases[] = {
        {"negative length", true, -1, true},
        {"no stream", false, jlong(file.size()), true},
        {"no collection", true, jlong(file.size()), false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(nullptr, importOf(env, c.stream ? chunkedStream(env, file, 64) : nullptr, c.length, nullptr,
                                  c.collection ? collection : nullptr));
      EXPECT_NE("", takeException(env).className);
    }
    EXPECT_EQ(2, recordCount(target.catalog));
  });
}

// An output stream that throws fails the export with what it threw; a
// missing collection or stream fails without touching Java.
TEST_F(MetadataExchangeNatives, BrokenExportsThrowOnce) {
  inJavaProcess([this](JNIEnv* env) {
    const tExported made = twoRecords(env);
    ASSERT_NE(nullptr, made.collection);
    const jobject failing = newObject(env, "com/orvan/velmora/fixtures/FailingOutputStream", "()V");
    EXPECT_EQ(nullptr, exportOf(env, made.collection, failing));
    const tThrown thrown = takeException(env);
    EXPECT_EQ(kJavaThrew, thrown.number);
    EXPECT_NE(std::string::npos, thrown.message.find("the disk is full")) << thrown.message;

    EXPECT_EQ(nullptr, exportOf(env, nullptr, recordingStream(env)));
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_EQ(nullptr, exportOf(env, made.collection, nullptr));
    EXPECT_NE("", takeException(env).className);
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kExchangeClass, "createVelmora5Exporter2", kExport2, jobject(nullptr),
                                           JNI_TRUE, recordingStream(env)));
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// The item's export into a memory stream is what reaches the Java stream:
// all of it in one write and one flush, or on failure one exception and
// nothing at all, since the XMP filter rewrites the packet before it is
// done. An item of the default asset-handling set has no field the filter
// writes, and so its export fails. A missing item fails before Java is
// touched.
TEST_F(MetadataExchangeNatives, AnItemsXMPGoesToTheStreamWholeOrNotAtAll) {
  inJavaProcess([this](JNIEnv* env) {
    const tExported made = twoRecords(env);
    ASSERT_NE(nullptr, made.collection);
    const char* signature = "(Lcom/orvan/velmora/Item;Ljava/io/OutputStream;)V";
    CInterfacePtr<IDataStream> packet;
    ASSERT_FALSE(comFailed(createMemoryStreamInstance(&packet)));
    const int exported = made.first->exportToXMP(packet);
    takeError();
    u64 size = 0;
    ASSERT_FALSE(comFailed(packet->getSize(&size)));
    std::string expected(size_t(size), '\0');
    ASSERT_FALSE(comFailed(packet->setPos(0)));
    ASSERT_FALSE(comFailed(packet->read(expected.data(), size)));

    const jobject stream = recordingStream(env);
    callStaticVoid(env, kExchangeClass, "exportToXMP1", signature, javaItem(env, made.first), stream);
    const tThrown thrown = takeException(env);
    EXPECT_EQ(exported ? "" : kGeneral, thrown.className);
    EXPECT_EQ(exported ? expected : "", recorded(env, stream));
    EXPECT_EQ(exported ? 1 : 0, intField(env, stream, "writes"));
    EXPECT_EQ(exported ? 1 : 0, intField(env, stream, "flushes"));

    const jobject unused = recordingStream(env);
    callStaticVoid(env, kExchangeClass, "exportToXMP1", signature, jobject(nullptr), unused);
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_EQ(0, intField(env, unused, "writes"));
    callStaticVoid(env, kExchangeClass, "exportToXMP1", signature, javaItem(env, made.first), jobject(nullptr));
    EXPECT_NE("", takeException(env).className);
  });
}
