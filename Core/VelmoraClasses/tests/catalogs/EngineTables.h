// The engine behind a local catalog, for tests that change the catalog's
// fields beneath the class library: the engine's database and its tables,
// and fields added or changed through a table, each change announced by the
// engine to the table's layout listeners.

#ifndef VELMORA_CLASSES_TESTS_ENGINE_TABLES_H
#define VELMORA_CLASSES_TESTS_ENGINE_TABLES_H

#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "IDatabase.h"
#include "IDatabaseClient.h"
#include "IPack.h"
#include "ITable.h"
#include "OrvanGUID.h"

// The engine's database of the local catalog `client`, and its table
// `name`.
CInterfacePtr<IDatabase> engineDatabase(IDatabaseClient* client);
CInterfacePtr<ITable> engineTable(IDatabaseClient* client, const char* name = "AssetRecords");

// A new field with a GUID (a field without one is in no layout), of type
// text unless `type` says otherwise, and new options of a field.
unsigned addEngineField(ITable* table, const _GUID& guid, const tFieldType& type = {});
void setEngineFieldOptions(ITable* table, unsigned id, IPack* options);
// The fields of `fields` (GUID and type) that the records of the local
// catalog `client` lack, added as by addEngineField, for the end-to-end
// runs whose filters fill fields the photo layout has not got.
void addMissingEngineFields(IDatabaseClient* client, const std::vector<std::pair<_GUID, u32>>& fields);

// A text field `guid` of the records that saving fills with the value of
// the matching field of whoever supplies metadata (a pixel converter, a
// filter): editable, linked on save, linked to all matching fields.
void addLinkedTextField(IDatabaseClient* client, const _GUID& guid);

#endif  // VELMORA_CLASSES_TESTS_ENGINE_TABLES_H
