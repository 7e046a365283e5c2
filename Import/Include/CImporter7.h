// The reader of the tab-separated exchange files (doc/exchange-format.md
// of the class library) that the record and the keyword import share: it
// binds the target collection and its catalog, reads the banner and the
// header, resolves each column to a field of the catalog's layout, and
// reads tokens and sets field values from their text.
//
// Use: construct, initialize (which ends with the header read and the
// stream at the first data line), optionally usePermissionTemplate, one
// import run, destroy. The importer never closes the stream. It runs on
// its caller's thread and is not shared.
//
// Operations return 1 on success and 0 on failure. Errors of the format:
// 51103 for a malformed file, 32827 for a banner of the other kind or an
// unknown one; the catalog, collection and layout calls fail with their
// own.

#ifndef C_IMPORTER_7_H
#define C_IMPORTER_7_H

#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IProgress.h"
#include "OrvanGUID.h"

class CAppEnv;
class CAsset;
class CCatalog;
class CCategoryItem;
class CCategoryItemCollection;
class CItem;
class CItemCollection;
class CLayout;
class CStringEnumFieldValue;
class CVelmoraSession;

class CImporter7 {
 public:
  // One column of the file, described by the header.
  struct tField {
    CXString name;
    // From "%FieldUIDs"; NULL_GUID when the file gives none.
    _GUID fileUID = NULL_GUID;
    // The catalog field the column feeds; NULL_GUID until resolved.
    _GUID fieldUID = NULL_GUID;
    int resolved = 0;
    // The column's token of the current line, and whether it belongs to
    // an ordinary field of that line (keyword import).
    CXString value;
    int hasValue = 0;
  };

  CImporter7();
  CImporter7(const CImporter7&) = delete;
  CImporter7& operator=(const CImporter7&) = delete;
  virtual ~CImporter7();

  // Binds `stream` (read from position 0) and `target` (a category
  // collection imports keywords, any other records), then reads the banner
  // and the header; with `progress` a progress dialog follows the stream.
  int initialize(IDataStream* stream, CItemCollection* target, int progress);
  // The permission template of the records created later. Always 1.
  int usePermissionTemplate(const CXString& name);

  // Reads the banner and sets the version.
  int checkHeaderVersion();
  // Reads the directives up to "%Data" and resolves the columns.
  int importHeader();
  // Reads the next token into the token buffer, which stays locked and
  // valid until the caller unlocks it or reads again; `lastInLine` tells
  // whether the token ended its line. A read past the stream's end fails.
  int readToken(char** token, int* lastInLine);
  // Decodes a token: as UTF-8 after a "%UTF-8" directive, else with the
  // text type's default decoding.
  int tokenToString(const char* token, CXString* text);
  // Locks the token buffer and returns its address; `size` may be null.
  char* getTokenAndLock(u32* size);
  // Whether at most one byte of the stream is left.
  int isEndOfStream(int* end);

  // Sets `field` (of the type code `type`) of `item` from its text form;
  // an empty text, the categories field, the category tree identifiers, an
  // unreadable date and the table type leave the item as it was.
  int setFieldValueFromString(CItem* item, const _GUID& field, u32 type, const CXString& text);
  // Fills `value` from its text form: the display text in versions 1 and
  // 2, the hexadecimal list pack of names in version 3 (odd length: 51103).
  int setMultipleStringListField(const _GUID& field, CStringEnumFieldValue* value, CItem* item, const CXString& text);

 protected:
  CInterfacePtr<IDataStream> m_stream;
  CInterfacePtr<CItemCollection> m_target;
  int m_keywordMode = 0;
  u64 m_streamSize = 0;
  CInterfacePtr<CVelmoraSession> m_session;
  CInterfacePtr<CCatalog> m_catalog;
  CInterfacePtr<CAsset> m_centralAssetLocation;
  CInterfacePtr<CLayout> m_layout;
  CInterfacePtr<CAppEnv> m_appEnv;
  CXString m_permissionTemplate;
  CInterfacePtr<IProgress> m_progress;
  int m_version = 0;
  int m_utf8 = 0;
  unsigned char** m_token = nullptr;
  CStdVector<tField*> m_columns;

 private:
  int bindCatalog();
  int makeProgress();
  // Reads the line after a "%Fieldnames" or "%FieldUIDs" directive into
  // the columns, by position.
  int readColumnLine(int uids);
  // The column record at `index`, made when missing.
  int columnAt(unsigned index, tField** column);
  int resolveColumns();
  int resolveColumn(tField* column, const CStdSet<unsigned>& languages);
};

// Record lines: each one becomes a new record of the target collection,
// its columns set the resolved fields that may be edited, and the category
// paths after them assign categories, made when the catalog lacks them.
// With a central asset location the record's asset is copied there. Every
// record made is added to the target collection; records are never matched
// against those the catalog already holds. Initialised over a record
// collection, it takes record files only. Error 46071: the asset could not
// be copied, and the new record was deleted again.
class CRecordImporter7 : public CImporter7 {
 public:
  ~CRecordImporter7() override = default;

  // Imports the lines left, up to the first that fails, the stream's end or
  // the user's cancelling (which is success).
  int importItems();
  // Imports one line; `item` (may be null) receives the new record with a
  // reference.
  int importItem(CItem** item);

 private:
  // The field columns of the line; `last` tells whether they ended it.
  int importFields(CItem* item, int* last);
  // The rest of the line, one category path per token.
  int importCategories(CItem* item, int last);
  int copyAssetToCentralLocation(CItem* item);
};

// Keyword lines: the importer rebuilds the file's category tree in the
// catalog, mapping the file's category IDs to the catalog's as it goes. A
// category of the same name (case ignored) below the mapped parent is
// reused, else the line's kind of category is made; the other columns set
// its fields. Related categories whose original comes later are made as
// ordinary ones first and related after the last line; those whose
// original never comes keep a marked name. Error 52011 after a run that
// reused names from elsewhere in a tree of unique names; 51103 for a kind
// of category it cannot make and for a line too long.
class CCategoryImporter7 : public CImporter7 {
 public:
  ~CCategoryImporter7() override = default;

  // The banner must be that of a keyword file.
  int initialize(IDataStream* stream, CCategoryItemCollection* categories, int progress);
  // Imports the lines left, then resolves the related categories.
  int importCategories();
  // Turns the placeholders of `pending` (catalog ID to the file ID of its
  // original) whose original `mapped` holds into related categories and
  // removes them; marks the names of those left.
  int resolveAliasCategories(const CStdMap<int, int>& mapped, CStdMap<int, int>* pending);

 private:
  struct tRun;
  struct tLine;
  int readLine(tRun* run, tLine* line);
  // The catalog ID of the line's category, found or made.
  int findOrCreate(tRun* run, const tLine& line, int* id);
  int createCategory(tRun* run, const tLine& line, CCategoryItem* parent, CCategoryItem** created);
  // The ordinary columns of the line into the category, which is saved.
  int setColumnValues(int id);
  int reportProgress(tRun* run, int always);

  CInterfacePtr<CCategoryItemCollection> m_categories;
  int m_keepNamesUnique = 0;
};

#endif  // C_IMPORTER_7_H
