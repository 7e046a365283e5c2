// The operations of IQuery (IQuery.h) as X(name, parameters, arguments), in
// the two groups that a complex query treats differently: those it forwards
// to its first part, and the appends that go to a part chosen by the
// complex query. The simple query implements both groups alike. The
// category condition on a sub-query is in neither: each query class writes
// it out (the complex query forwards it to its first part).

#ifndef QUERY_OPERATIONS_H
#define QUERY_OPERATIONS_H

#include "IQuery.h"

// clang-format off
#define QUERY_FIRST_PART_OPERATIONS(X)                                                                              \
  X(setTable, (const CXString& name), (name))                                                                       \
  X(getTable, (CXString* name), (name))                                                                             \
  X(countConditions, (unsigned int* count), (count))                                                                \
  X(getConditionType, (unsigned int index, tQueryConditionType* type), (index, type))                               \
  X(getConditionTableName, (unsigned int index, CXString* name), (index, name))                                     \
  X(getCondition,                                                                                                   \
    (unsigned int index, tQueryBoolOperation* boolOp, unsigned int* fieldID, CXString* tableName,                   \
     tQueryFindOperation* findOp, unsigned int* valueType, unsigned char* value, unsigned int* valueLength,         \
     unsigned int* options),                                                                                        \
    (index, boolOp, fieldID, tableName, findOp, valueType, value, valueLength, options))                            \
  X(getThumbnailCondition,                                                                                          \
    (unsigned int index, tQueryBoolOperation* boolOp, unsigned int* meanFieldID, unsigned int* deviationFieldID,    \
     CXString* tableName, tQueryFindOperation* findOp, int* meanValue, int* deviationValue, int* meanRange,         \
     int* deviationRange, unsigned int* options),                                                                   \
    (index, boolOp, meanFieldID, deviationFieldID, tableName, findOp, meanValue, deviationValue, meanRange,         \
     deviationRange, options))                                                                                      \
  X(getThumbnailCondition_RecordReference,                                                                          \
    (unsigned int index, tQueryBoolOperation* boolOp, unsigned int* meanFieldID, unsigned int* deviationFieldID,    \
     CXString* tableName, tQueryFindOperation* findOp, int* referenceRecordID, CXString* referenceName,             \
     unsigned int* referenceNameFieldID, int* meanRange, int* deviationRange, unsigned int* options),               \
    (index, boolOp, meanFieldID, deviationFieldID, tableName, findOp, referenceRecordID, referenceName,             \
     referenceNameFieldID, meanRange, deviationRange, options))                                                     \
  X(getCategoryCondition,                                                                                           \
    (unsigned int index, tQueryBoolOperation* boolOp, CXString* tableName, CXString* categoryTableName,             \
     CXString* relationTableName, tQueryFindOperation* findOp, IQuery** subQuery, CStdSet<int>* categoryIDs,        \
     CXString* categoryText, unsigned int* options),                                                                \
    (index, boolOp, tableName, categoryTableName, relationTableName, findOp, subQuery, categoryIDs, categoryText,   \
     options))                                                                                                      \
  X(reset, (), ())                                                                                                  \
  X(getSpecial, (tQueryType* kind), (kind))                                                                         \
  X(setSpecial, (tQueryType kind), (kind))                                                                          \
  X(getBoolOp, (tQueryBoolOperation* boolOp), (boolOp))                                                             \
  X(setBoolOp, (tQueryBoolOperation boolOp), (boolOp))

#define QUERY_APPEND_OPERATIONS(X)                                                                                  \
  X(appendCondition,                                                                                                \
    (tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName, tQueryFindOperation findOp,       \
     unsigned int valueType, unsigned char* value, unsigned int valueLength),                                       \
    (boolOp, fieldID, tableName, findOp, valueType, value, valueLength))                                            \
  X(appendCondition,                                                                                                \
    (tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName, tQueryFindOperation findOp,       \
     const CXString& text),                                                                                         \
    (boolOp, fieldID, tableName, findOp, text))                                                                     \
  X(appendCondition_Options,                                                                                        \
    (tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName, tQueryFindOperation findOp,       \
     unsigned int valueType, unsigned char* value, unsigned int valueLength, unsigned int options),                 \
    (boolOp, fieldID, tableName, findOp, valueType, value, valueLength, options))                                   \
  X(appendThumbnailCondition,                                                                                       \
    (tQueryBoolOperation boolOp, unsigned int meanFieldID, unsigned int deviationFieldID,                           \
     const CXString& tableName, tQueryFindOperation findOp, int meanValue, int deviationValue, int meanRange,       \
     int deviationRange, unsigned int options),                                                                     \
    (boolOp, meanFieldID, deviationFieldID, tableName, findOp, meanValue, deviationValue, meanRange,                \
     deviationRange, options))                                                                                      \
  X(appendThumbnailCondition_RecordReference,                                                                       \
    (tQueryBoolOperation boolOp, unsigned int meanFieldID, unsigned int deviationFieldID,                           \
     const CXString& tableName, tQueryFindOperation findOp, int referenceRecordID, const CXString* referenceName,    \
     unsigned int referenceNameFieldID, int meanRange, int deviationRange, unsigned int options),                   \
    (boolOp, meanFieldID, deviationFieldID, tableName, findOp, referenceRecordID, referenceName,                    \
     referenceNameFieldID, meanRange, deviationRange, options))                                                     \
  X(appendCategoryCondition,                                                                                        \
    (tQueryBoolOperation boolOp, const CXString& tableName, const CXString& categoryTableName,                      \
     const CXString& relationTableName, tQueryFindOperation findOp, const CStdSet<int>& categoryIDs,                \
     const CXString* categoryText, unsigned int options),                                                           \
    (boolOp, tableName, categoryTableName, relationTableName, findOp, categoryIDs, categoryText, options))
// clang-format on

// In the body of an IQuery part: every operation of IQuery, declared as an
// override.
#define QUERY_DECLARE_OVERRIDE(name, parameters, arguments) tResultCode name parameters override;
#define QUERY_DECLARE_INTERFACE_OPERATIONS()                                                                \
  QUERY_FIRST_PART_OPERATIONS(QUERY_DECLARE_OVERRIDE)                                                       \
  QUERY_APPEND_OPERATIONS(QUERY_DECLARE_OVERRIDE)                                                           \
  tResultCode appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName,                \
                                      const CXString& categoryTableName, const CXString& relationTableName, \
                                      tQueryFindOperation findOp, IQuery* subQuery, unsigned int options) override;

#endif  // QUERY_OPERATIONS_H
