// The master table of a catalog as the catalog database object publishes
// it: the tables of the catalog by name, their fields with external names,
// global identifiers and properties, their index definitions and the
// logical files of their structures, string lists and table properties.
// Every operation but countTables and getIndTableName names its table
// first. IMasterTable2 to IMasterTable5 add the field-properties and lookup
// operations.
//
// Field IDs are unsigned 32-bit; 0xFFFFFFFE ("ID"), 0xFFFFFFFB ("Catalog
// Name") and 0xFFFFFFFF ("Categories") are the special fields every record
// table shows without storing them. Simple-indexing flags: 1 sort index, 2
// content index, 4 word index, 8 no word break, 0x400 custom index.
// Results: 0, or kcomFailure with the error recorded (8024 a table the
// catalog does not have). The slot order below is the interfaces'
// contract.

#ifndef I_MASTER_TABLE_H
#define I_MASTER_TABLE_H

#include "CStdSet.h"
#include "ITable.h"
#include "IUnknown.h"

// Declares the abstract interfaces through which a catalog's tables, fields and index files are
// looked up and changed. A walk starts with countTables and getIndTableName; the table name then
// goes into countFields and getIndField, and the field ID found there is what the per-field calls
// take. IMasterTable gets its methods by expanding the IMASTERTABLE_OPERATIONS list, so a
// forwarding class can expand the same list with a macro of its own and stay in step. The four
// later interfaces are written out by hand and mostly bundle into one call what takes several
// calls on the first.
class CXString;
// A forward declaration is enough for both classes because they appear here only behind pointers
// and references. Code that calls their members has to include their own headers.
class IPack;

// The index structure of one index kind of a field.
enum tSortIndexType : int32 {
  // The explicit int32 base fixes the size of the enum, and the explicit numbers keep a value
  // stable when an enumerator is added.
  kSortIndexNone = 0,
  // The two 32-bit types hold the same bits in a different order: 0xFFFFFFFF is the last key here,
  // but as signed it is -1 and comes before 0. An index sorted one way therefore cannot be
  // searched the other way.
  kSortIndexUnsigned32 = 1,
  kSortIndexSigned32 = 2,
  kSortIndexString = 3,
  // Reals need an order of their own. Compared as plain integers, the bits of the doubles -2.0
  // (0xC000000000000000) and -1.0 (0xBFF0000000000000) would put -2.0 above -1.0, and both above
  // every positive number.
  kSortIndexReal = 4,
  // The 64-bit types are not next to the 32-bit ones, so a range test such as "at most 2" does not
  // catch every integer type. Their keys do not fit a 32-bit index: 0x100000000 and 0 have the
  // same low 32 bits.
  kSortIndexUnsigned64 = 5,
  kSortIndexSigned64 = 6,
};

// {D9294A43-4F0E-11D2-A7F1-0000C000CDD3}
inline constexpr _GUID IID_IMasterTable = {0xD9294A43, 0x4F0E, 0x11D2, {0xA7, 0xF1, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {995A168B-3FFB-409F-AEDA-76D864205D45}
inline constexpr _GUID IID_IMasterTable2 = {
    0x995A168B, 0x3FFB, 0x409F, {0xAE, 0xDA, 0x76, 0xD8, 0x64, 0x20, 0x5D, 0x45}};
// {475ADA63-81EA-4F0A-BD9E-AAADA679201B}
inline constexpr _GUID IID_IMasterTable3 = {
    0x475ADA63, 0x81EA, 0x4F0A, {0xBD, 0x9E, 0xAA, 0xAD, 0xA6, 0x79, 0x20, 0x1B}};
// {6D896101-0B5C-4569-87F6-1556ABE8271E}
inline constexpr _GUID IID_IMasterTable4 = {
    0x6D896101, 0x0B5C, 0x4569, {0x87, 0xF6, 0x15, 0x56, 0xAB, 0xE8, 0x27, 0x1E}};
// {D1C9F377-B9CE-4F4D-96ED-C25D9F655CB9}
inline constexpr _GUID IID_IMasterTable5 = {
    0xD1C9F377, 0xB9CE, 0x4F4D, {0x96, 0xED, 0xC2, 0x5D, 0x9F, 0x65, 0x5C, 0xB9}};

// The operations of IMasterTable as X(name, parameters, arguments), in slot
// order, for classes that declare and forward them in one go.
// clang-format off
#define IMASTERTABLE_OPERATIONS(X)                                                                                   \
  X(createField, (const CXString& table, unsigned id, const CXString& name, const tFieldType& type),                \
    (table, id, name, type))                                                                                         \
  X(deleteField, (const CXString& table, unsigned id), (table, id))                                                 \
  X(getAllFields, (const CXString& table, IPack** fields), (table, fields))                                         \
  X(countFields, (const CXString& table, int* count), (table, count))                                               \
  X(getIndField, (const CXString& table, int index, unsigned* id, CXString* name, tFieldType* type),                \
    (table, index, id, name, type))                                                                                  \
  X(getField, (const CXString& table, unsigned id, CXString* name, tFieldType* type), (table, id, name, type))     \
  X(hasField, (const CXString& table, unsigned id, int* has), (table, id, has))                                     \
  X(makeNewFieldID, (const CXString& table, unsigned* id), (table, id))                                             \
  X(setSimpleIndexing, (const CXString& table, unsigned id, unsigned flags), (table, id, flags))                    \
  X(getSimpleIndexing, (const CXString& table, unsigned id, unsigned* flags), (table, id, flags))                   \
  X(countSimpleIndices, (const CXString& table, int* count), (table, count))                                        \
  X(getIndSimpleIndex, (const CXString& table, int index, unsigned* id, unsigned* flags), (table, index, id, flags)) \
  X(getIndexType, (const CXString& table, unsigned id, unsigned kind, tSortIndexType* type),                        \
    (table, id, kind, type))                                                                                         \
  X(getLogicalFile, (const CXString& table, unsigned kind, int* file, int* found), (table, kind, file, found))      \
  X(setLogicalFile, (const CXString& table, unsigned kind, int file), (table, kind, file))                           \
  X(removeLogicalFile, (const CXString& table, unsigned kind, int* removed), (table, kind, removed))                \
  X(getSimpleIndexFile, (const CXString& table, unsigned id, unsigned kind, int* file, int* found),                  \
    (table, id, kind, file, found))                                                                                  \
  X(setSimpleIndexFile, (const CXString& table, unsigned id, unsigned kind, int file), (table, id, kind, file))     \
  X(getHaveValueFile, (const CXString& table, unsigned id, unsigned kind, int* file, int* found),                   \
    (table, id, kind, file, found))                                                                                  \
  X(setHaveValueFile, (const CXString& table, unsigned id, unsigned kind, int file), (table, id, kind, file))       \
  X(removeSimpleIndexFile, (const CXString& table, unsigned id, unsigned kind, int* removed),                       \
    (table, id, kind, removed))                                                                                      \
  X(getTableType, (const CXString& table, unsigned char* type), (table, type))                                      \
  X(getPlainTableMaxID, (const CXString& table, int* maxID), (table, maxID))                                        \
  X(setPlainTableMaxID, (const CXString& table, int maxID), (table, maxID))                                         \
  X(setExternalName, (const CXString& table, unsigned id, const CXString& name, unsigned language),                 \
    (table, id, name, language))                                                                                     \
  X(getExternalName, (const CXString& table, unsigned id, unsigned language, CXString* name, int* found),           \
    (table, id, language, name, found))                                                                              \
  X(setGlobalID, (const CXString& table, unsigned id, const _GUID& guid), (table, id, guid))                         \
  X(getGlobalID, (const CXString& table, unsigned id, _GUID* guid, int* has), (table, id, guid, has))               \
  X(getByGlobalID, (const CXString& table, const _GUID& guid, unsigned* id, int* found), (table, guid, id, found))  \
  X(getFieldAdditionalProperties, (const CXString& table, unsigned id, IPack** properties), (table, id, properties)) \
  X(setFieldAdditionalProperties, (const CXString& table, unsigned id, IPack* properties), (table, id, properties))  \
  X(getGlobalAdditionalProperties, (const CXString& table, IPack** properties), (table, properties))                \
  X(setGlobalAdditionalProperties, (const CXString& table, IPack* properties), (table, properties))                 \
  X(getStringList, (const CXString& table, IPack** list), (table, list))                                            \
  X(putStringList, (const CXString& table, IPack* list), (table, list))                                             \
  X(getStringListTableMaxID, (const CXString& table, int* maxID), (table, maxID))                                   \
  X(setStringListTableMaxID, (const CXString& table, int maxID), (table, maxID))                                    \
  X(countTables, (int* count), (count))                                                                              \
  X(getIndTableName, (int index, CXString* name), (index, name))                                                    \
  X(removeTableEntry, (const CXString& table), (table))                                                             \
  X(verifyFieldName, (CXString* name, const tFieldType& type), (name, type))                                        \
  X(getSortIndexLanguages, (const CXString& table, unsigned id, unsigned*** languages), (table, id, languages))     \
  X(setSortIndexLanguages, (const CXString& table, unsigned id, unsigned* languages, unsigned count),               \
    (table, id, languages, count))                                                                                   \
  X(setSortIndexFile, (const CXString& table, unsigned id, unsigned language, int file), (table, id, language, file)) \
  X(getSortIndexFile, (const CXString& table, unsigned id, unsigned language, int* file, int* found),               \
    (table, id, language, file, found))
// clang-format on

#define IMASTERTABLE_DECLARE(name, parameters, arguments) virtual tResultCode name parameters = 0;

// The order of the list is the order of the virtual table. An operation inserted in the middle
// would move each later one to another slot, and callers built against the old order would reach
// the wrong method. Further operations therefore belong in a separate interface with its own IID,
// as with IMasterTable2 to IMasterTable5.
class IMasterTable : public IUnknown {
 public:
  // Each entry becomes one pure virtual method: X(deleteField, (const CXString& table, unsigned
  // id), (table, id)) turns into virtual tResultCode deleteField(const CXString& table, unsigned
  // id) = 0, and the third part goes unused. The parentheses around the parameters keep their
  // commas from splitting the macro argument. Take care with setSimpleIndexFile and
  // setSortIndexFile: their parameter types are identical, but the third is an index kind in one
  // and a language in the other, so the compiler does not notice a mix-up.
  IMASTERTABLE_OPERATIONS(IMASTERTABLE_DECLARE)

 protected:
  // Protected and not virtual: deleting through an interface pointer does not compile, so lifetime
  // stays with the IUnknown reference count. A virtual destructor would also add entries to the
  // virtual table.
  ~IMasterTable() = default;
};

#undef IMASTERTABLE_DECLARE

// Derives from IUnknown and not from IMasterTable, so a pointer to one does not convert to the
// other; ask the object for IID_IMasterTable2. One call here gathers what otherwise takes
// getIndField, getGlobalID, getSimpleIndexing, getExternalName and getFieldAdditionalProperties.
class IMasterTable2 : public IUnknown {
 public:
  // Every out-parameter may be null.
  virtual tResultCode getIndFieldProperties(const CXString& table, int index, unsigned* id, int* hasGUID, _GUID* guid,
                                            tFieldType* type, unsigned* indexing, CXString* name, unsigned* language,
                                            CXString* externalName, IPack** externalNames,
                                            IPack** additionalProperties) = 0;
  // The same bundle, with the field chosen by its global identifier instead of its position. The
  // identifier is input here, so the hasGUID and guid outs drop away. Unlike getByGlobalID there
  // is no found flag.
  virtual tResultCode getFieldProperties(const CXString& table, const _GUID& guid, unsigned* id, tFieldType* type,
                                         unsigned* indexing, CXString* name, unsigned* language,
                                         CXString* externalName, IPack** externalNames,
                                         IPack** additionalProperties) = 0;

 protected:
  ~IMasterTable2() = default;
};

// The writing side of IMasterTable2, with the field chosen by its ID.
class IMasterTable3 : public IUnknown {
 public:
  // Neither the field type nor the global identifier is among the parameters; those go through
  // createField and setGlobalID. No parameter marks a value as unchanged, so to alter one
  // property, read the others first and pass them back. The three unsigned parameters id, indexing
  // and language convert freely into each other, so check their order at each call. Indexing flags
  // add up: 5 is sort index (1) plus word index (4).
  virtual tResultCode setFieldProperties(const CXString& table, unsigned id, unsigned indexing, const CXString& name,
                                         unsigned language, const CXString& externalName, IPack* externalNames,
                                         IPack* additionalProperties) = 0;

 protected:
  ~IMasterTable3() = default;
};

// Replaces a loop over countFields and getIndFieldProperties with a single call for the whole
// table.
class IMasterTable4 : public IUnknown {
 public:
  // Every field's pack by field ID, the special fields included.
  virtual tResultCode getFieldsProperties(const CXString& table, IPack** fields) = 0;

 protected:
  ~IMasterTable4() = default;
};

class IMasterTable5 : public IUnknown {
 public:
  // The set belongs to the caller. Its elements are unsigned like all field IDs; held as int,
  // 0xFFFFFFFE would be -2 and sort before the ordinary IDs instead of after them.
  virtual tResultCode getAllFormulaFields(const CXString& table, CStdSet<unsigned>* ids) = 0;
  // Spares the caller a loop over getIndField that compares names. An unknown name can be reported
  // through found, apart from an error in the result, so test both before using the ID. There is
  // no language parameter, unlike in getExternalName.
  virtual tResultCode findFieldByName(const CXString& table, const CXString& name, unsigned* id, int* found) = 0;

 protected:
  ~IMasterTable5() = default;
};

#endif  // I_MASTER_TABLE_H
