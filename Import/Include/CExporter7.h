// The writers of the tab-separated exchange files: CRecordExporter7 writes
// record export files from record collections, CCategoryExporter7 keyword
// export files from category collections. Both lean on CExporter7, which
// chooses the columns, writes the header and turns values into their text.
// The bytes are described in Core/VelmoraClasses/doc/exchange-format.md.
//
// Use: construct, call one initialize (which writes the header), then one
// exportItem or exportCategoryItem per line wanted, and destroy. The writer
// neither flushes nor closes the stream, which stays the caller's.
//
// Operations return 1 on success and 0 on failure, with the error recorded
// by the failing callee. Nothing is rolled back: a line that fails half-way
// leaves its first bytes in the stream, without its CR. A writer runs on
// its caller's thread and is not shared.

#ifndef C_EXPORTER_7_H
#define C_EXPORTER_7_H

#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdPtrMap.h"
#include "CStdPtrSet.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IProgress.h"
#include "OrvanGUID.h"

class CCategoryItem;
class CItem;
class CMultiCategoryItemCollection;
class CMultiItemCollection;
class CStringEnumFieldValue;

class CExporter7 {
 public:
  CExporter7() = default;
  CExporter7(const CExporter7&) = delete;
  CExporter7& operator=(const CExporter7&) = delete;
  virtual ~CExporter7() = default;

  // Exports from the collections of `collections` (at most one per catalog
  // counts): chooses the columns and the version, then writes the banner
  // and the directive lines. With `utf8` texts go out as UTF-8 and the
  // header says so; with `progress` a progress dialog is made.
  int initialize(IDataStream* stream, const CStdPtrSet<CItemCollection*>& collections, int keywordMode, int utf8,
                 int progress);

  // The field columns of one line, TAB-separated, without the line end.
  int exportItem(CItem* item);

  // The text of the value of `field` (of the type code `type`) of `item`;
  // `hasValue` tells whether there is one. A value-less field gives "".
  int getFieldValueAsString(CItem* item, const _GUID& field, u32 type, CXString* text, int* hasValue);
  // The text of a string-list value whose own ID is `valueID`: the display
  // text in version 2, the hexadecimal list pack of its names in version 3;
  // "" for an item never saved or without a value.
  int getMultipleStringFromStringListField(const _GUID& field, CStringEnumFieldValue* value, int valueID, CItem* item,
                                           CXString* text);

  // Fills the export field set and the layouts from the collection set and
  // chooses the version.
  int initializeAllExportFields();

  // Writes a text in the chosen character set, TAB, CR and LF escaped.
  int write(const CXString& text);
  // Writes NUL-terminated bytes, TAB, CR and LF escaped.
  int writeReplaceControls(const char* bytes);
  int writeTAB();
  int writeLn();

 protected:
  // The layout chosen for the catalog `catalogID`, with a reference.
  int getLayout(int catalogID, CLayout** layout);

 private:
  int writeBytes(const void* bytes, u64 count);
  int makeProgress();
  int writeHeader();
  // Writes the names of the exported fields, dropping those no layout
  // defines and the table fields.
  int writeFieldNames();
  int writeFieldUIDs();
  // The first layout, by catalog ID, that defines `field`, with its type.
  int findDefiningLayout(const _GUID& field, CLayout** layout, u32* type);
  // Whether `layout` defines one of the export fields as a string list of
  // several values.
  int hasMultipleStringList(CLayout* layout, int* found);

  CStdPtrSet<CItemCollection*> m_collections;
  CInterfacePtr<IDataStream> m_stream;
  int m_keywordMode = 0;
  int m_version = 2;
  CInterfacePtr<IProgress> m_progress;
  int m_utf8 = 0;
  CStdSet<_GUID> m_exportFields;
  CStdPtrMap<int, CLayout*> m_layouts;
};

// Record lines: the field columns, then one column per assigned category
// with its tree path.
class CRecordExporter7 : public CExporter7 {
 public:
  ~CRecordExporter7() override = default;

  using CExporter7::initialize;
  int initialize(IDataStream* stream, CItemCollection* collection, int utf8, int progress);
  // One collection per catalog of the multi-catalog collection.
  int initialize(IDataStream* stream, CMultiItemCollection* collection, int utf8, int progress);

  int exportItem(CItem* item);
};

// Keyword lines: the field columns, then the category's ID, its parent's
// and, for a related category, its original's.
class CCategoryExporter7 : public CExporter7 {
 public:
  ~CCategoryExporter7() override = default;

  using CExporter7::initialize;
  int initialize(IDataStream* stream, CItemCollection* collection, int utf8, int progress);
  // One category collection per catalog of the multi-catalog collection.
  int initialize(IDataStream* stream, CMultiCategoryItemCollection* collection, int utf8, int progress);

  // Nothing, with success, for the catalog's root category.
  int exportCategoryItem(CCategoryItem* category);
};

#endif  // C_EXPORTER_7_H
