// The usage log of the engine's collection (VleCollection.h): a use of a
// record stamps its last-usage date and adds one entry to the catalog's
// usage-history table, the table that the record table's usage-history
// field names. Fields a table lacks are skipped; a thread without user
// information logs without a user. Any other failing step fails the log,
// so a caller learns when a use went unrecorded.

#include "FieldIdentifiers.h"
#include "common/ResultFlags.h"
#include "IRecord.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "common/UncheckedChangeScope.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

int fieldPropertiesOf(ITable* table, IFieldProperties** fields) {
  *fields = nullptr;
  return (ok(table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(fields))) && *fields) ||
         uerNoError(kdbeErrNoInterface);
}

// The ID of the field `guid` of `fields` (*found 0 when it has none) and,
// when asked, its type.
int fieldOf(IFieldProperties* fields, const _GUID& guid, unsigned* id, int* found, tFieldType* type = nullptr) {
  return ok(fields->getByGlobalID(guid, id, nullptr, type, nullptr, found));
}

int putIntegerIfPresent(IFieldProperties* fields, IRecord* record, const _GUID& guid, int value) {
  unsigned id = 0;
  int found = 0;
  return fieldOf(fields, guid, &id, &found) && (!found || ok(record->putInteger(id, value)));
}

int putStringIfPresent(IFieldProperties* fields, IRecord* record, const _GUID& guid, const CXString& value) {
  unsigned id = 0;
  int found = 0;
  return fieldOf(fields, guid, &id, &found) && (!found || ok(record->putString(id, value)));
}

// The entry's user: none without user information on the thread; user
// information without a user context cannot name one.
int putCurrentUser(IFieldProperties* fields, IRecord* record) {
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user) || !user) return 1;
  CInterfacePtr<IUserContext> context;
  CXString uid;
  if (!ok(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context))) || !context) {
    return uerNoError(kdbeErrNoInterface);
  }
  return ok(context->getUniqueUserID(&uid)) && putStringIfPresent(fields, record, g_fidUserUniqueIdentifier, uid);
}

}  // namespace

int CVleCollection::logUsage(int32 recordID, tAssetUsage usage, const CXString* comment) {
  if (!checkAccessible()) return 0;
  // A use is logged for whoever used the record, whatever they may change.
  const CUncheckedChangeScope usersOwnUse;
  const int now = int(oiuCurrentTime());
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties> fields;
  unsigned field = 0;
  int found = 0;
  if (!getITable(&table) || !fieldPropertiesOf(table, &fields) ||
      !fieldOf(fields, g_fidAssetLastUsageDate, &field, &found)) {
    return 0;
  }
  if (found) {
    CInterfacePtr<IRecord> stamp;
    if (!ok(createRecordInstance(&stamp)) || !ok(stamp->putInteger(field, now)) ||
        !ok(table->updateRecord(recordID, stamp, nullptr))) {
      return 0;
    }
  }
  tFieldType history;
  if (!fieldOf(fields, g_fidAssetUsageHistory, &field, &found, &history)) return 0;
  if (!found) return 1;
  CInterfacePtr<ITable> historyTable;
  CInterfacePtr<IFieldProperties> historyFields;
  CInterfacePtr<IRecord> entry;
  return m_database->getTable(history.qualifier, &historyTable) && fieldPropertiesOf(historyTable, &historyFields) &&
         ok(createRecordInstance(&entry)) && putIntegerIfPresent(historyFields, entry, g_fidHostItemID, recordID) &&
         putIntegerIfPresent(historyFields, entry, g_fidDate, now) &&
         putIntegerIfPresent(historyFields, entry, g_fidAssetUsage, int(usage)) &&
         (!comment || putStringIfPresent(historyFields, entry, g_fidAssetUsageAdditionalInformation, *comment)) &&
         putCurrentUser(historyFields, entry) && ok(historyTable->addRecord(entry, nullptr, nullptr));
}
