// CMetadataExchange$Velmora5Exporter (MetadataExchangeExporter.h). No
// progress display is ever asked for: the exchanges run inside a Java call.

#include "MetadataExchangeExporter.h"

#include <jni.h>

#include <new>

#include "CCategoryItemCollection.h"
#include "CExporter7.h"
#include "CImporter7.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "IDataStream.h"
#include "InputOutputStream.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kNotCategories = 1002;
constexpr int kNoProgress = 0;

const CXString& recordsTable() {
  static const CXString table("AssetRecords");
  return table;
}

const CXString& categoriesTable() {
  static const CXString table("Categories");
  return table;
}

}  // namespace

CMetadataExchange$Velmora5Exporter::CMetadataExchange$Velmora5Exporter()
    : CObjectHeap("MetadataExchange$Velmora5Exporter") {}

CMetadataExchange$Velmora5Exporter::~CMetadataExchange$Velmora5Exporter() = default;

template <class Prepare>
int CMetadataExchange$Velmora5Exporter::make(Prepare prepare, CMetadataExchange$Velmora5Exporter** out) {
  *out = nullptr;
  auto* const made = new (std::nothrow) CMetadataExchange$Velmora5Exporter;
  if (!made) return uerNoError(kOutOfMemory);
  if (!prepare(made)) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

int CMetadataExchange$Velmora5Exporter::newObject(CItemCollection* collection, int utf8, JNIEnv* env, jobject output,
                                                  CMetadataExchange$Velmora5Exporter** out) {
  return make([&](CMetadataExchange$Velmora5Exporter* made) { return made->initialize(collection, utf8, env, output); },
              out);
}

int CMetadataExchange$Velmora5Exporter::newObject(CMultiItemCollection* collection, int utf8, JNIEnv* env,
                                                  jobject output, CMetadataExchange$Velmora5Exporter** out) {
  return make([&](CMetadataExchange$Velmora5Exporter* made) { return made->initialize(collection, utf8, env, output); },
              out);
}

int CMetadataExchange$Velmora5Exporter::newObject(JNIEnv* env, jobject input, u64 length, const CXString* templateName,
                                                  CItemCollection* collection,
                                                  CMetadataExchange$Velmora5Exporter** out) {
  return make(
      [&](CMetadataExchange$Velmora5Exporter* made) {
        return made->initialize(env, input, length, templateName, collection);
      },
      out);
}

template <class Collection>
int CMetadataExchange$Velmora5Exporter::initialize(Collection* collection, int utf8, JNIEnv* env, jobject output) {
  CInterfacePtr<IDataStream> stream;
  CXString table;
  if (!CInputOutputStream::newOutput(env, output, &stream) || !collection->getTableName(&table)) return 0;
  if (table == recordsTable()) {
    m_mode = kRecordExport;
    return m_recordExporter.initialize(stream, collection, utf8, kNoProgress);
  }
  if (table != categoriesTable()) return 0;
  m_mode = kCategoryExport;
  return initializeCategoryExport(stream, collection, utf8);
}

int CMetadataExchange$Velmora5Exporter::initializeCategoryExport(IDataStream* stream, CItemCollection* collection,
                                                                 int utf8) {
  return m_categoryExporter.initialize(stream, collection, utf8, kNoProgress);
}

int CMetadataExchange$Velmora5Exporter::initializeCategoryExport(IDataStream* stream, CMultiItemCollection* collection,
                                                                 int utf8) {
  auto* const categories = dynamic_cast<CMultiCategoryItemCollection*>(collection);
  if (!categories) return uerNoError(kNotCategories);
  return m_categoryExporter.initialize(stream, categories, utf8, kNoProgress);
}

int CMetadataExchange$Velmora5Exporter::initialize(JNIEnv* env, jobject input, u64 length, const CXString* templateName,
                                                   CItemCollection* collection) {
  CInterfacePtr<IDataStream> stream;
  CXString table;
  if (!CInputOutputStream::newInput(env, input, length, &stream) || !collection->getTableName(&table)) return 0;
  if (table == recordsTable()) return initializeRecordImport(stream, collection, templateName);
  return table == categoriesTable() && initializeCategoryImport(stream, collection);
}

int CMetadataExchange$Velmora5Exporter::initializeRecordImport(IDataStream* stream, CItemCollection* collection,
                                                               const CXString* templateName) {
  m_mode = kRecordImport;
  return m_recordImporter.initialize(stream, collection, kNoProgress) &&
         (!templateName || m_recordImporter.usePermissionTemplate(*templateName));
}

int CMetadataExchange$Velmora5Exporter::initializeCategoryImport(IDataStream* stream, CItemCollection* collection) {
  m_mode = kCategoryImport;
  CInterfacePtr<CCategoryItemCollection> categories(dynamic_cast<CCategoryItemCollection*>(collection));
  return categories && m_categoryImporter.initialize(stream, categories, kNoProgress);
}

int CMetadataExchange$Velmora5Exporter::exportItem(CItem* item) {
  switch (m_mode) {
    case kRecordExport: {
      auto* const record = dynamic_cast<CRecordItem*>(item);
      return record && m_recordExporter.exportItem(record);
    }
    case kCategoryExport: {
      auto* const category = dynamic_cast<CCategoryItem*>(item);
      return category && m_categoryExporter.exportCategoryItem(category);
    }
    default:
      return 1;
  }
}

int CMetadataExchange$Velmora5Exporter::importItems() {
  switch (m_mode) {
    case kRecordImport:
      return m_recordImporter.importItems();
    case kCategoryImport:
      return m_categoryImporter.importCategories();
    default:
      return 1;
  }
}
