// The index type of one index kind of a field: which index structure
// stores it and how its keys compare (tSortIndexType, IMasterTable.h). The
// database object answers IMasterTable::getIndexType with it, and the
// table's index files ask it through that operation.
//
// From the field's type code, its global ID, its value interpretation
// ('fVlI' of its additional properties, 0 when absent) and the catalog's
// format version:
//
//   field type            kind 1 (sort)          kinds 2, 10 (contain)  kind 4 (word)
//   0 text                3                      3                      3
//   1 boolean, 4 date     1                      8010                   8010
//   2 integer             2 (version >= 14 and   8010                   8010
//                         interpretation 0), 1
//   3 real                4                      8010                   8010
//   7 string enumeration  2 (version >= 14), 1   2 (version >= 14), 1   8010
//   9 64-bit integer      6 (version >= 14), 5   8010                   8010
//   5 binary              0                      3 for the contained and 8010
//                                                container assets, 8010
//   6, 8, 10              0                      8010                   8010
//
// Any other kind (sort indexes of one language included) is 0.

#ifndef INDEX_TYPES_H
#define INDEX_TYPES_H

#include "CXString.h"
#include "IMasterTable.h"
#include "ITable.h"
#include "OrvanGUID.h"

class CDBMasterTable;

// 1, or 0 with error 8010 for a kind the field type cannot have.
int dbeGetIndexType(const tFieldType& type, const _GUID& field, int valueInterpretation, unsigned version,
                    unsigned kind, tSortIndexType* indexType);

// The index type of field `id` of `table`, its type, global ID and value
// interpretation read from the master table. The categories field
// (0xFFFFFFFF) counts as an integer field with interpretation 0.
int dbeGetFieldIndexType(CDBMasterTable* master, const CXString& table, unsigned id, unsigned kind, unsigned version,
                         tSortIndexType* indexType);

#endif  // INDEX_TYPES_H
