// Queries: the data form of a search against one table of a catalog.
//
// IQuery is a table name, a query kind and an ordered list of conditions,
// each joined to those before it by a boolean operator. The query text
// language, the Java bridge and the client classes build queries through it;
// the catalog engine reads them condition by condition to evaluate them.
// IComplexQuery is an ordered list of queries, its parts, each a simple
// query or again a complex one; it answers IQuery as well, showing its first
// part. Both travel between processes as packs (IObjectPack.h); the keys
// of their packs are described in Core/OrvanComponents/doc/query_packs.md.
//
// Queries are made through the components factory (comsComponentsFactory.h:
// createQueryInstance, createComplexQueryInstance,
// createQueryInstanceFromPack), never by class ID. Every operation returns
// 0 on success and kcomFailure on failure, the error recorded
// (OrvanComponents error 11 for misuse, or the pack's own). The slot order
// below is the interfaces' contract.

#ifndef I_QUERY_H
#define I_QUERY_H

#include "IUnknown.h"

class CXString;
template <typename T>
class CStdSet;

// {CE54F3A0-3B43-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IQuery1 = {0xCE54F3A0, 0x3B43, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {B80BFA84-FC82-4F7E-B681-4ACC4CC98F64}
inline constexpr _GUID IID_IComplexQuery = {
    0xB80BFA84, 0xFC82, 0x4F7E, {0xB6, 0x81, 0x4A, 0xCC, 0x4C, 0xC9, 0x8F, 0x64}};

// What a condition compares.
enum tQueryConditionType : int32 {
  kQueryConditionField = 1,
  kQueryConditionCategory = 2,
  // A thumbnail's mean value and standard deviation, held in two fields,
  // against values given with the condition.
  kQueryConditionThumbnail = 3,
  // The same against the values of a reference record.
  kQueryConditionThumbnailReference = 4,
};

// How a condition joins the conditions before it; the first condition's
// operator is also the query's own (getBoolOp, setBoolOp).
enum tQueryBoolOperation : int32 {
  kQueryAnd = 0,  // "&&" in the query text language
  kQueryOr = 1,   // "||"
};

// The comparison of a condition; the comment gives the operator's form in
// the query text language.
enum tQueryFindOperation : int32 {
  kQueryFindBeginsWith = 0,      // "^"
  kQueryFindContains = 1,        // "?"
  kQueryFindNotContains = 2,     // "!?"
  kQueryFindLess = 3,            // "<"
  kQueryFindLessOrEqual = 4,     // "<="
  kQueryFindEqual = 5,           // "=="
  kQueryFindNotEqual = 6,        // "!="
  kQueryFindGreaterOrEqual = 7,  // ">="
  kQueryFindGreater = 8,         // ">"
  kQueryFindSimilar = 9,         // "~", thumbnails
  kQueryFindNotSimilar = 10,     // "!~", thumbnails
  kQueryFindHasNoValue = 11,     // "!*"
  kQueryFindHasValue = 12,       // "*"
};

// The query's kind ("special").
enum tQueryType : int32 {
  kQueryOrdinary = 0,  // evaluated by its conditions; the kind of a new query
  kQueryFindAll = 1,   // every record of the table
  kQueryFindNone = 2,  // no record
};

// A simple query. Every operation holds the query's own lock for its whole
// run, so one query may be shared between threads.
//
// Conditions are kept as record packs and counted from 0; reading one with
// an index not below countConditions fails without an error of its own.
// The table-name rule: a condition's table name is its own, else that of
// the nearest condition before it that has one, else the query's.
class IQuery : public IUnknown {
 public:
  virtual tResultCode setTable(const CXString& name) = 0;
  virtual tResultCode getTable(CXString* name) = 0;
  virtual tResultCode countConditions(unsigned int* count) = 0;
  virtual tResultCode getConditionType(unsigned int index, tQueryConditionType* type) = 0;
  // By the table-name rule.
  virtual tResultCode getConditionTableName(unsigned int index, CXString* name) = 0;

  // The readers of one condition kind each fail with error 11 on a
  // condition of another kind. Out-parameters that are null are skipped,
  // except where a reader says otherwise; a value missing from the
  // condition's record fails the call.

  // A field condition. With `value` null, *valueType and *valueLength
  // receive the value's item type and length in bytes; with a buffer
  // (REQUIRES `valueLength`, else error 11), *valueLength is its capacity,
  // at most that many bytes are copied and *valueLength then receives the
  // full length. A condition without a value gives length 0.
  virtual tResultCode getCondition(unsigned int index, tQueryBoolOperation* boolOp, unsigned int* fieldID,
                                   CXString* tableName, tQueryFindOperation* findOp, unsigned int* valueType,
                                   unsigned char* value, unsigned int* valueLength, unsigned int* options) = 0;
  virtual tResultCode getThumbnailCondition(unsigned int index, tQueryBoolOperation* boolOp, unsigned int* meanFieldID,
                                            unsigned int* deviationFieldID, CXString* tableName,
                                            tQueryFindOperation* findOp, int* meanValue, int* deviationValue,
                                            int* meanRange, int* deviationRange, unsigned int* options) = 0;
  // `referenceName` is empty when the condition names no reference.
  virtual tResultCode getThumbnailCondition_RecordReference(unsigned int index, tQueryBoolOperation* boolOp,
                                                            unsigned int* meanFieldID, unsigned int* deviationFieldID,
                                                            CXString* tableName, tQueryFindOperation* findOp,
                                                            int* referenceRecordID, CXString* referenceName,
                                                            unsigned int* referenceNameFieldID, int* meanRange,
                                                            int* deviationRange, unsigned int* options) = 0;
  // *subQuery receives a new query read from the condition's sub-query
  // (a complex query when the sub-query was one; one reference for the
  // caller), or null when it has none;
  // `categoryIDs` the category IDs (a stored set of only -1 reads as
  // empty) and `categoryText` the category text, or empty.
  virtual tResultCode getCategoryCondition(unsigned int index, tQueryBoolOperation* boolOp, CXString* tableName,
                                           CXString* categoryTableName, CXString* relationTableName,
                                           tQueryFindOperation* findOp, IQuery** subQuery, CStdSet<int>* categoryIDs,
                                           CXString* categoryText, unsigned int* options) = 0;

  // The appends add one condition at the end. The query must have a table
  // name (error 11 otherwise, and nothing is appended); a null
  // `tableName` stands for the query's own.

  // A field condition without options.
  virtual tResultCode appendCondition(tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName,
                                      tQueryFindOperation findOp, unsigned int valueType, unsigned char* value,
                                      unsigned int valueLength) = 0;
  // A field condition on a text, stored as a 'UChr' value (UTF-16 units in
  // host order), without options.
  virtual tResultCode appendCondition(tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName,
                                      tQueryFindOperation findOp, const CXString& text) = 0;
  // `value` holds `valueLength` bytes of the pack item type `valueType`.
  virtual tResultCode appendCondition_Options(tQueryBoolOperation boolOp, unsigned int fieldID,
                                              const CXString* tableName, tQueryFindOperation findOp,
                                              unsigned int valueType, unsigned char* value, unsigned int valueLength,
                                              unsigned int options) = 0;
  virtual tResultCode appendThumbnailCondition(tQueryBoolOperation boolOp, unsigned int meanFieldID,
                                               unsigned int deviationFieldID, const CXString& tableName,
                                               tQueryFindOperation findOp, int meanValue, int deviationValue,
                                               int meanRange, int deviationRange, unsigned int options) = 0;
  // `referenceName` may be null.
  virtual tResultCode appendThumbnailCondition_RecordReference(tQueryBoolOperation boolOp, unsigned int meanFieldID,
                                                               unsigned int deviationFieldID, const CXString& tableName,
                                                               tQueryFindOperation findOp, int referenceRecordID,
                                                               const CXString* referenceName,
                                                               unsigned int referenceNameFieldID, int meanRange,
                                                               int deviationRange, unsigned int options) = 0;
  // `categoryText` may be null.
  virtual tResultCode appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName,
                                              const CXString& categoryTableName, const CXString& relationTableName,
                                              tQueryFindOperation findOp, const CStdSet<int>& categoryIDs,
                                              const CXString* categoryText, unsigned int options) = 0;
  // The sub-query must answer IObjectPack (error 11 otherwise); its pack is
  // stored with the condition, so later changes to it are not seen.
  virtual tResultCode appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName,
                                              const CXString& categoryTableName, const CXString& relationTableName,
                                              tQueryFindOperation findOp, IQuery* subQuery, unsigned int options) = 0;

  // Removes every condition, empties the table name and makes the query
  // ordinary.
  virtual tResultCode reset() = 0;
  virtual tResultCode getSpecial(tQueryType* kind) = 0;
  virtual tResultCode setSpecial(tQueryType kind) = 0;
  // The first condition's operator; kQueryOr for a query without
  // conditions.
  virtual tResultCode getBoolOp(tQueryBoolOperation* boolOp) = 0;
  // Sets the first condition's operator; does nothing on a query without
  // conditions.
  virtual tResultCode setBoolOp(tQueryBoolOperation boolOp) = 0;

 protected:
  ~IQuery() = default;
};

// A complex query: its parts, each seen as IQuery. Through its own IQuery
// it forwards every operation but the field, thumbnail and category-set
// appends to its first part (failing, without an error of its own, while
// it has none). Those appends go to its only part when it has exactly one;
// otherwise they make a new simple query with the first part's table name,
// which holds the condition and becomes the last part.
class IComplexQuery : public IUnknown {
 public:
  virtual tResultCode countQueries(unsigned int* count) = 0;
  // The part itself (not a copy), with one reference for the caller.
  virtual tResultCode getIndQuery(unsigned int index, IQuery** query) = 0;
  // Keeps `query` itself as the last part; later changes to it are seen.
  virtual tResultCode appendQuery(IQuery* query) = 0;

 protected:
  ~IComplexQuery() = default;
};

#endif  // I_QUERY_H
