// CParser: turns one query text into query objects (IQuery.h) for one table
// of a catalog. It reads through CParseInput and matches words and field
// names through CParserLanguages; the vocabulary is QueryVocabulary.h.
//
// Free form: query = term, then any number of (boolean operator, term);
// term = "(" query ")" or condition; condition = field, comparison, value.
// Terms are combined strictly left to right, without precedence: a group
// after a first term becomes a further part of a complex query. Groups and
// categories queries nest at most kqoMaxNesting deep, so that no text can
// exhaust the stack of the thread that parses it.
//
// Tab form: one condition a line (field, tab, comparison, tab, value, then
// a carriage return), later lines beginning with the operator and a tab;
// every condition goes into one flat query.
//
// Only fields that are indexed, and table fields, are searchable; each gets
// a descriptor for the length of one parse.

#ifndef C_PARSER_H
#define C_PARSER_H

#include <memory>
#include <vector>

#include "CDateFormat.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IQuery.h"
#include "OrvanGUID.h"
#include "QueryUtils.h"

class CCatalog;
class CParseInput;
class CVelmoraSession;
class CParserLanguages;

// The user's category search flags; 0 when they cannot be read.
int readUserCategorySearchFlags(CVelmoraSession* session, unsigned* flags);

struct tFieldType {
  u32 type = 0;
  // The value table name of a string-enumeration field, else empty.
  CXString qualifier;
};

// One searchable field of the table being searched or of a sub-table.
struct tFieldDesc {
  _GUID fieldID = {};
  u32 shortID = 0;
  tFieldType fieldType;
  u32 valueInterpretation = 0;
  u32 indexing = 0;
  CXString tableName;
  // Languages whose name has been looked up, and the names found.
  CStdSet<unsigned> namedLanguages;
  CStdMap<unsigned, CXString> names;
  // Null for the thumbnail field's descriptor, which has no definition of
  // its own.
  CInterfacePtr<CFieldDefinition> definition;
};

// The descriptors of one parse, in the layout's order: of two fields with
// one name, the first wins.
typedef std::vector<std::unique_ptr<tFieldDesc>> tFieldList;

class CParser {
 public:
  CParser(CParserLanguages& languages, CParseInput& input, CCatalog* catalog, const CXString& table, unsigned options);
  virtual ~CParser();
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  // Parses the whole text. A text without conditions, or one that named an
  // unknown field under kqoUnknownFieldFindsNothing, gives the find-nothing
  // query of the table.
  int queryFromString(IQuery** out);
  // The grammar; `nested` inside a group or a categories query.
  int parseQueryString(const CXString& table, tFieldList& fields, tQueryBoolOperation operation, int nested,
                       IQuery** out);
  // Reads one condition and appends it to `query`.
  int addConditionFromString(const CXString& table, tFieldList& fields, tQueryBoolOperation operation,
                             IQuery* query);

  int buildFieldList(const CXString& table, tFieldList* fields);
  int addFieldDesc(const CXString& table, const _GUID& field, u32 shortID, u32 type, u32 valueInterpretation,
                   const CXString& valueTable, u32 indexing, CFieldDefinition* definition, tFieldList* fields);
  void disposeFieldList(tFieldList* fields) { fields->clear(); }
  int fieldFromString(const CXString& table, const CXString& text, tFieldList& fields, tFieldDesc** out);

  int comparisonFromString(const CXString& text, const tFieldDesc& field, tQueryFindOperation* out);
  int combineFromString(const CXString& text, tQueryBoolOperation* out);
  int boolValueFromString(const CXString& text, unsigned char* out);
  int stringEnumValueFromString(const CXString& text, const tFieldDesc& field, int* out);
  int findStringEnumValue(CFieldDefinition* definition, const CStdVector<int>& ids, const CXString& text, int* found,
                          int* id);
  int getCategoriesComparisonValue(const CXString& value, unsigned* flags, CStdSet<int>* categoryIDs,
                                   CXString* path);
  int getThumbnailComparisonValues(const CXString& value, unsigned* mean, unsigned* deviation);

 private:
  // A condition's value converted by the field's type: a pack item type,
  // its bytes, and the options of a date value.
  struct tConditionValue {
    u32 type = 0;
    std::vector<unsigned char> bytes;
    unsigned options = 0;
  };

  // One term of the free form: a group or a condition, joined to `current`.
  int parseTerm(const CXString& table, tFieldList& fields, tQueryBoolOperation operation,
                CInterfacePtr<IQuery>& current, CInterfacePtr<IComplexQuery>& complex);
  int parseGroup(const CXString& table, tFieldList& fields, tQueryBoolOperation operation,
                 CInterfacePtr<IQuery>& current, CInterfacePtr<IComplexQuery>& complex);
  int parseTabForm(const CXString& table, tFieldList& fields, IQuery* query);
  int readTabOperator(tQueryBoolOperation* operation);
  // Counts one more level of nesting; error 45215 beyond the bound.
  int enterNesting();
  int newTableQuery(const CXString& table, IQuery** query);

  // The descriptors of `table` and, through its table fields, of its
  // sub-tables.
  int addFieldsOfTable(const CXString& table, tFieldList* fields);
  int addField(const CXString& table, CFieldDefinition* definition, tFieldList* fields);
  // The descriptor that a path names, null when it names none.
  tFieldDesc* resolvePath(const CXString& table, const CXString& text, tFieldList& fields);
  tFieldDesc* findInSegment(const CXString& table, const CXString& segment, tFieldList& fields);
  tFieldDesc* findByGUID(const CXString& table, const _GUID& uid, tFieldList& fields);
  tFieldDesc* findByName(const CXString& table, const CXString& name, tFieldList& fields);
  // The descriptor of a field of the queried table that `text` names by its
  // GUID alone, read from the layout without the whole list; null when the
  // list must answer (a table, picture or unindexed field, a name, a path).
  tFieldDesc* directField(const CXString& table, const CXString& text);
  // Whether the field's name in `language` is `name`, ignoring case; each
  // name is read from the definition once.
  bool hasName(tFieldDesc* field, unsigned language, const CXString& name);
  int unknownField(const CXString& table, const CXString& text, tFieldList& fields, tFieldDesc** out);

  int readValue(const tFieldDesc& field, const CXString& item, tConditionValue* value);
  int addValueCondition(tQueryBoolOperation operation, const tFieldDesc& field, tQueryFindOperation find,
                        const CXString& item, IQuery* query);
  int readInt32(const tFieldDesc& field, const CXString& item, tConditionValue* value);
  // A decimal number of the item as a whole (sign, digits, for a real a
  // fraction after "." or ","), as the base library's decimal reader takes
  // it; error 45257 when the item is none, 45258 when the integer lies
  // outside [lowest, highest] or the real is not finite.
  static int readInteger(const CXString& item, long long lowest, long long highest, long long* number);
  static int readReal(const CXString& item, double* number);
  int readDataSize(const CXString& item, unsigned long long* size);
  int readDateOnly(const CXString& item, tConditionValue* value);
  int readDate(const CXString& item, tConditionValue* value);
  int addCategoriesCondition(tQueryBoolOperation operation, tQueryFindOperation find, const CXString& item,
                             IQuery* query);
  int addThumbnailCondition(tQueryBoolOperation operation, tQueryFindOperation find, const CXString& item,
                            IQuery* query);
  static bool isEnumID(const CStdVector<int>& ids, const CXString& text, int* id);
  int userCategoryFlags(unsigned* flags);
  int readCategoryOptions(const CXString& options, unsigned* flags, CStdSet<int>* categoryIDs);

  CParserLanguages& m_languages;
  CParseInput& m_input;
  CInterfacePtr<CCatalog> m_catalog;
  CXString m_table;
  unsigned m_options;
  int m_tabForm;
  u32 m_thumbnailMeanShortID = 0;
  u32 m_thumbnailDeviationShortID = 0;
  // The list of queryFromString, built by the first lookup that needs it:
  // the queries the cataloger writes name their fields by GUID, and
  // reading every definition of the layout was most of their parse.
  tFieldList* m_pendingFields = nullptr;
  tFieldList m_directFields;
  int m_findNothing = 0;
  int m_allOperations = 0;
  // Conditions read so far; a text without any finds nothing.
  unsigned m_conditions = 0;
  tDateFormatCache m_dateFormats;
  unsigned m_depth = 0;
  // The tables whose descriptors are being added, outermost first.
  std::vector<CXString> m_tablesInProgress;
};

#endif  // C_PARSER_H
