// CMetadataExchange$Velmora5Exporter: one exchange between a catalog and a
// Java stream, behind a Java object of the class
// com/orvan/velmora/utils/MetadataExchange$Velmora5Exporter. It is born
// prepared for one of four kinds of exchange, which never changes: the
// export of records or of categories into a Java output stream, whose
// header it writes when it is made, or the import of records or of
// categories from a Java input stream, whose header it reads when it is
// made. The kind follows the table of the collection it is made over. The
// file formats are the class library's (CExporter7.h, CImporter7.h); the
// Java stream is reached through a CInputOutputStream
// (InputOutputStream.h), which lives as long as this object.
//
// Operations return 1 on success and 0 on failure. Counted through the
// object heap ("MetadataExchange$Velmora5Exporter"); one thread uses an
// object at a time.

#ifndef VELMORAJC_METADATA_EXCHANGE_EXPORTER_H
#define VELMORAJC_METADATA_EXCHANGE_EXPORTER_H

#include <jni.h>

#include "CExporter7.h"
#include "CImporter7.h"
#include "CObjectHeap.h"
#include "OrvanTypes.h"

class CItem;
class CItemCollection;
class CMultiItemCollection;
class CXString;

class CMetadataExchange$Velmora5Exporter : public virtual CObjectHeap {
 public:
  enum tMode : int { kRecordExport = 0, kRecordImport = 1, kCategoryExport = 2, kCategoryImport = 3 };

  // An export of `collection` into `output` (texts as UTF-8 when `utf8`),
  // with one reference for the caller; its header is written. A table
  // other than "AssetRecords" and "Categories" fails; so does a
  // multi-catalog collection over "Categories" that is not a collection of
  // categories (error 1002). Error 1000 without memory.
  static int newObject(CItemCollection* collection, int utf8, JNIEnv* env, jobject output,
                       CMetadataExchange$Velmora5Exporter** out);
  static int newObject(CMultiItemCollection* collection, int utf8, JNIEnv* env, jobject output,
                       CMetadataExchange$Velmora5Exporter** out);
  // An import of the `length` bytes of `input` into `collection`, its
  // header read; the records it makes follow the permission template
  // `templateName` (null: none), which an import of categories ignores. A
  // category import needs a collection of categories.
  static int newObject(JNIEnv* env, jobject input, u64 length, const CXString* templateName,
                       CItemCollection* collection, CMetadataExchange$Velmora5Exporter** out);

  CMetadataExchange$Velmora5Exporter(const CMetadataExchange$Velmora5Exporter&) = delete;
  CMetadataExchange$Velmora5Exporter& operator=(const CMetadataExchange$Velmora5Exporter&) = delete;
  ~CMetadataExchange$Velmora5Exporter() override;

  // The export's line of `item`, which must be a record (a category) as
  // the export's kind asks; an import writes nothing and succeeds.
  int exportItem(CItem* item);
  // Imports what the stream still holds; an export reads nothing and
  // succeeds.
  int importItems();
  int getMode() const { return m_mode; }
  // Nothing to let go before destruction.
  void reset() override {}

 protected:
  CMetadataExchange$Velmora5Exporter();

 private:
  // An export of a catalog's collection or a multi-catalog collection.
  template <class Collection>
  int initialize(Collection* collection, int utf8, JNIEnv* env, jobject output);
  int initializeCategoryExport(IDataStream* stream, CItemCollection* collection, int utf8);
  int initializeCategoryExport(IDataStream* stream, CMultiItemCollection* collection, int utf8);
  int initialize(JNIEnv* env, jobject input, u64 length, const CXString* templateName, CItemCollection* collection);
  int initializeRecordImport(IDataStream* stream, CItemCollection* collection, const CXString* templateName);
  int initializeCategoryImport(IDataStream* stream, CItemCollection* collection);
  // A new object prepared by `prepare(made)`, handed out with the creation
  // reference; a failed one is destroyed at once.
  template <class Prepare>
  static int make(Prepare prepare, CMetadataExchange$Velmora5Exporter** out);

  int m_mode = kRecordExport;
  CRecordExporter7 m_recordExporter;
  CCategoryExporter7 m_categoryExporter;
  CRecordImporter7 m_recordImporter;
  CCategoryImporter7 m_categoryImporter;
};

#endif  // VELMORAJC_METADATA_EXCHANGE_EXPORTER_H
