// CSingleCondition: one condition of a query, read out of the query object
// into the form that the index lookups of a record table's search work
// with: the table and field it tests, its find operation in a positive form
// plus a negation flag, its boolean operation towards the conditions before
// it, and its value converted to the value kind that the field's type
// demands.
//
// Text values on text and date fields may be placeholders ("${formula}"),
// evaluated when the condition is read with the formula functions
// "userfieldvalue" and "userfieldhasvalue", which read fields of the
// current user's user record. Date values are converted between the
// catalog's time base (local time below format version 12, else UTC) and
// the client's (local time below release 7.0).
//
// The same class serves category conditions, thumbnail similarity
// conditions and the one-word conditions that a multi-word text search
// derives from a text condition. A condition lives on the caller's stack
// for one search on one thread. Operations return 1 on success and 0 with
// the error raised.
//
// Source files: SingleCondition.cpp (reading the query, keys, words,
// thumbnails), SingleConditionValues.cpp (field types and value kinds,
// dates, placeholders and the user-field functions).

#ifndef SINGLE_CONDITION_H
#define SINGLE_CONDITION_H

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ExpressionParser.h"
#include "IIDList.h"
#include "IQuery.h"
#include "ITable.h"
#include "ITempFile.h"
#include "OrvanGUID.h"
#include "database/VleDatabase.h"

struct uisString255;

class CSingleCondition {
 public:
  // What the condition's value holds.
  enum tValueKind : int32 {
    kValueNone = -1,
    kValueInteger = 0,  // dates as unsigned seconds since 1970
    kValueBoolean = 1,  // in the integer value, 0 or 1
    kValueText = 2,
    kValueReal = 3,
    kValueBinary = 4,  // a memory handle owned by the condition
    kValueIDList = 5,  // category IDs
    kValueInt64 = 6,
    kValueGUID = 7,
  };

  // The pseudo-fields of a record table.
  static constexpr unsigned kCategoriesField = 0xFFFFFFFF;
  static constexpr unsigned kRecordIDField = 0xFFFFFFFE;
  static constexpr unsigned kViewPermissionField = 0xFFFFFFFC;
  static constexpr unsigned kCatalogNameField = 0xFFFFFFFB;

  // Condition flags. A date condition compares date and time with
  // kFlagDateAndTime, else whole days.
  static constexpr unsigned kFlagDateAndTime = 1;
  // Category conditions: add the categories above each category, those
  // below it, count related categories below as the categories they stand
  // for (with kFlagCategoriesBelow), categories from a sub-query.
  static constexpr unsigned kFlagCategoriesAbove = 2;
  static constexpr unsigned kFlagCategoriesBelow = 4;
  static constexpr unsigned kFlagRelatedAsOriginals = 8;
  static constexpr unsigned kFlagFromSubQuery = 16;

  // The first read of a value takes up to this many bytes; a value of this
  // size or more is read again into a buffer of its own.
  static constexpr unsigned kValueBufferSize = 124;

  // No value, nothing referenced.
  CSingleCondition();
  virtual ~CSingleCondition();
  CSingleCondition(const CSingleCondition&) = delete;
  CSingleCondition& operator=(const CSingleCondition&) = delete;

  // Reads condition `index` of `query`, to be evaluated on `table` with ID
  // lists made in `tempFile`. Unknown condition types are 8010. The find
  // operation is made positive (mapFindOperation) also after a failed read.
  int init(CVleDatabase* database, ITableBrowsing* table, ITempFile* tempFile, IQuery* query, int index);
  // Not-contains, less, not-equal, greater and not-similar become contains,
  // greater-or-equal, equal, less-or-equal and similar, negated.
  void mapFindOperation();
  // A one-word condition of `source`'s field and kind: AND, not negated,
  // `word` as its text. Always succeeds.
  int initFromMultiWord(const CSingleCondition& source, const CXString& word);

  // ---- Keys of the index lookups. A date-only range ends at the last
  // second of its day (never wrapping past 0xFFFFFFFF).
  int getGreaterEqualIntegerKey(int* key);
  int getLessEqualIntegerKey(int* key);
  int getGreaterEqualInt64Key(long long* key);
  int getLessEqualInt64Key(long long* key);
  int getGreaterEqualRealKey(double* key);
  int getLessEqualRealKey(double* key);
  // The text (a GUID in its text form) cut to `size` bytes of counted
  // string (at most a whole uisString255); the less-or-equal key of
  // begins-with and contains is padded with U+FFFF units to the size, so
  // that the range covers every key that begins with the text. Nothing is
  // written below 4 bytes.
  void getGreaterEqualKeyStr(uisString255* key, int size);
  void getLessEqualKeyStr(uisString255* key, int size);

  // The number of words of the text value as the string index cuts them;
  // `indexKind` is not used.
  int numQueryWords(unsigned indexKind);

  // The mean and deviation to compare with: the condition's own, or those
  // of the reference record (by name when the condition names one, else
  // by ID). *found is 0 when no record has the reference name.
  int getThumbnailReferenceValues(int* mean, int* deviation, int* found);
  int checkThumbnailFields() { return 1; }
  // The fields of a thumbnail condition's mean and deviation values and the
  // widths of the ranges around them.
  unsigned meanFieldID() const { return m_meanFieldID; }
  unsigned deviationFieldID() const { return m_deviationFieldID; }
  int meanRange() const { return m_meanRange; }
  int deviationRange() const { return m_deviationRange; }

  // ---- What the condition holds
  // A contains condition bound to the word index looks up the word
  // without the quotes that asked for it.
  void setTextValue(const CXString& text) { m_textValue = text; }
  tQueryBoolOperation boolOperation() const { return m_boolOperation; }
  unsigned fieldID() const { return m_fieldID; }
  unsigned fieldType() const { return m_fieldType; }
  const CXString& tableName() const { return m_tableName; }
  tQueryFindOperation findOperation() const { return m_findOperation; }
  unsigned flags() const { return m_flags; }
  int negated() const { return m_negated; }
  int integerValue() const { return m_integerValue; }
  double realValue() const { return m_realValue; }
  const CXString& textValue() const { return m_textValue; }
  unsigned char** binaryValue() const { return m_binaryValue; }
  tValueKind valueKind() const { return m_valueKind; }
  tQueryConditionType conditionType() const { return m_conditionType; }
  const CXString& categoryTableName() const { return m_categoryTableName; }
  const CXString& relationTableName() const { return m_relationTableName; }
  int dateOnly() const { return m_dateOnly; }
  IIDList* categoryIDs() const { return m_categoryIDs; }
  long long int64Value() const { return m_int64Value; }
  const _GUID& guidValue() const { return m_guidValue; }

  // ---- The formula functions "userfieldvalue" and "userfieldhasvalue":
  // a field of the current user's user record, named by its GUID text or
  // its name. Null without a user context; never an error of the thread.
  static void userFieldValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                                 void* userData);
  static void userFieldHasValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                                    void* userData);

 private:
  int readPlainCondition(int index, IQuery* query);
  int readCategoryCondition(int index, IQuery* query);
  int readThumbnailCondition(int index, IQuery* query);
  int readThumbnailCondition_RR(int index, IQuery* query);
  // The value kind from the value item's bytes; 8010 for an unknown item
  // type or too few bytes for it.
  int takeValue(unsigned itemType, const unsigned char* bytes, unsigned size);
  // An empty ID list in the temporary file.
  int newIDList(IIDList** list);
  // The category IDs of a sub-query, found on its table.
  int searchSubQuery(IQuery* subQuery);
  int checkQueryValueType();
  // The field type of the condition's field; the pseudo-fields of view
  // permissions and record IDs are text and integer.
  int readFieldType();
  // The value kind that a condition without a value takes on the field.
  int takeKindOfField();
  int valueFitsField() const;
  // A date value between the catalog's and the client's time base.
  int convertDateValue();
  int resolveStringPlaceholder();
  int resolveDatePlaceholder();
  // The text key (without padding).
  void writeKeyStr(uisString255* key, u32 size) const;

  CInterfacePtr<ITableBrowsing> m_table;
  CInterfacePtr<ITempFile> m_tempFile;
  CVleDatabase* m_database = nullptr;
  tQueryBoolOperation m_boolOperation = kQueryOr;
  unsigned m_fieldID = 0;
  unsigned m_fieldType = 0;
  CXString m_tableName;
  tQueryFindOperation m_findOperation = kQueryFindEqual;
  unsigned m_flags = 0;
  int m_negated = 0;
  int m_integerValue = 0;
  double m_realValue = 0;
  CXString m_textValue;
  unsigned char** m_binaryValue = nullptr;
  tValueKind m_valueKind = kValueNone;
  tQueryConditionType m_conditionType = kQueryConditionField;
  CXString m_categoryTableName;
  CXString m_relationTableName;
  unsigned m_meanFieldID = 0;
  unsigned m_deviationFieldID = 0;
  int m_meanValue = 0;
  int m_deviationValue = 0;
  int m_meanRange = 0;
  int m_deviationRange = 0;
  int m_referenceRecordID = 0;
  CXString m_referenceName;
  unsigned m_referenceNameFieldID = 0;
  int m_dateOnly = 0;
  CInterfacePtr<IIDList> m_categoryIDs;
  long long m_int64Value = 0;
  _GUID m_guidValue = {};
};

#endif  // SINGLE_CONDITION_H
