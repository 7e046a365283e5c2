// The multi-catalog collection proxy's item operations, field values,
// statistics, saved lists, copy of another list and record-filter search
// (SuperCollectionClient.h): each one message to the server sink, whose
// reply fills the caller's outputs. An operation whose reply lacks an item
// it reads fails, although the server has done it.

#include <algorithm>
#include <vector>

#include "CInterfacePtr.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionClient.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "tables/ProgressHelpers.h"

namespace {

// Each operation fills a request pack, sends it under its own message code and reads what the
// caller wants out of the reply by key. The steps form one chain that ends at the first failure
// with 0, so nothing is sent unless the whole request could be built. Single items go through
// sendForPosition and batches through sendItems, and both pass the reply to takeCount before they
// report success.
typedef CInterfacePtr<IPack> tPackRef;

// Turns the factory's status into a truth value, so that making a pack can stand in the same
// conditions as the other steps.
int newPack(IPack** pack) { return succeeded(createRecPackInstance(pack)); }

}  // namespace

// ---- Sending

int CSuperCollectionClient::sendWithProgress(unsigned code, IPack* request, IPack** reply, IProgress* progress,
                                             int longTask) {
  CInterfacePtr<IMessageSink> progressSink;
  // Without a progress client the message goes out with a null sink. With one, failing to get its
  // sink fails the call before anything is sent.
  return bound() && (!progress || getMessageSinkFromProgressClient(progress, &progressSink)) &&
         send(code, request, reply, progressSink, longTask);
}

int CSuperCollectionClient::sendForPosition(unsigned code, int catalogID, int recordID, int* position) {
  tPackRef request, reply;
  int index = -1;
  if (!newPack(&request) || !succeeded(request->putLong(kscCatalogKey, catalogID)) ||
      !succeeded(request->putLong(kscRecordKey, recordID)) || !send(code, request, &reply) ||
      !takeCount(reply, 0, nullptr)) {
    return 0;
  }
  // The index is demanded of the reply only when the caller asks for it. It is read into a local
  // first, so a failed call leaves the caller's position untouched, though takeCount has already
  // run by then.
  if (position && (!gdbNeedsItem(reply, kscIndexKey) || !succeeded(reply->getLong(kscIndexKey, &index)))) return 0;
  if (position) *position = index;
  return 1;
}

int CSuperCollectionClient::sendItems(unsigned code, const CStdVector<tItemIdentifier>& items, IProgress* progress) {
  tPackRef request, reply;
  // An empty batch is not cut short: it goes to the server like any other.
  return newPack(&request) && scPutIdentifierPairs(request, kscIdentifierPairsKey, items) &&
         sendWithProgress(code, request, &reply, progress, 0) && takeCount(reply, 0, nullptr);
}

// Appends without clearing, so emptying the list is up to the caller. If the third pack of a reply
// fails, the first two stay in the results.
int CSuperCollectionClient::appendListOf(IPack* reply, CStdPtrVector<IPack*>* results) {
  unsigned count = 0;
  if (!succeeded(reply->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    tPackRef result;
    if (!succeeded(reply->getIndPack(index, &result)) || !results->add(result)) return 0;
  }
  return 1;
}

// ---- Items

int CSuperCollectionClient::moveItem(unsigned from, unsigned to) {
  tPackRef request;
  return newPack(&request) && succeeded(request->putLong(kscMoveFromKey, int(from))) &&
         succeeded(request->putLong(kscMoveToKey, int(to))) && send(kscMoveItem, request, nullptr);
}

int CSuperCollectionClient::addItem(int catalogID, int itemID, unsigned* position) {
  int index = -1;
  // Passing null on when no position is wanted keeps a reply without an index from failing the
  // add. An index of -1 would reach the caller as 4294967295, because the position is unsigned
  // here.
  if (!sendForPosition(kscAddItem, catalogID, itemID, position ? &index : nullptr)) return 0;
  if (position) *position = unsigned(index);
  return 1;
}

// Position may be null here, whereas the in-process removeItem refuses null.
int CSuperCollectionClient::removeItem(int catalogID, int itemID, int* position) {
  return sendForPosition(kscRemoveItem, catalogID, itemID, position);
}

// The vector is only read and comes back unchanged. The in-process addItems, by contrast, drops
// listed, repeated and foreign items from the vector it is given.
int CSuperCollectionClient::addItems(CStdVector<tItemIdentifier>& identifiers, IProgress* progress) {
  return sendItems(kscAddItems, identifiers, progress);
}

int CSuperCollectionClient::removeItems(const CStdVector<tItemIdentifier>& identifiers) {
  return sendItems(kscRemoveItems, identifiers, nullptr);
}

int CSuperCollectionClient::cloneItemIDs(ISuperCollectionClient* source) {
  int targetID = 0;
  tPackRef request;
  // Only the target ID of the source goes out, not its items, so the source must be one for which
  // peerTargetIDOf can supply an ID.
  return bound() && (source || uerNoError(kgdbErrInvalidArgument)) && peerTargetIDOf(source, &targetID) &&
         newPack(&request) && succeeded(request->putLong(kscTargetIDKey, targetID)) &&
         sendForCount(kscCloneItems, request, 1);
}

// ---- Field values and statistics

int CSuperCollectionClient::getItemFieldValues(CStdVector<tItemIdentifier>* identifiers, const CStdSet<_GUID>& fields,
                                               IPack** values) {
  tPackRef request;
  return bound() && (values || uerNoError(kgdbErrInvalidArgument)) && newPack(&request) &&
         scPutGUIDs(request, kscFieldsKey, fields) &&
         (!identifiers || scPutIdentifierPairs(request, kscRecordKey, *identifiers)) &&
         send(kscFieldValues, request, values);
}

int CSuperCollectionClient::getDailyStatistics(const _GUID& field, unsigned start, unsigned* counts,
                                               unsigned dayCount) {
  tPackRef request, reply;
  // Null counts are accepted only together with a dayCount of 0. Such a call still sends its
  // request, then succeeds without reading the reply's day counts.
  if (!bound() || (dayCount && !counts && !uerNoError(kgdbErrInvalidArgument)) || !newPack(&request) ||
      !succeeded(request->putGUID(kscDateFieldKey, field)) ||
      !succeeded(request->putLong(kscFirstDayKey, int(start))) ||
      !succeeded(request->putLong(kscDaysKey, int(dayCount))) || !send(kscDailyStatistics, request, &reply)) {
    return 0;
  }
  if (dayCount == 0) return 1;
  // Never more than the caller has room for, whatever the reply holds.
  std::vector<int> values;
  if (!gdbNeedsItem(reply, kscDayCountsKey) || !gdbLongArrayOf(reply, kscDayCountsKey, &values)) return 0;
  // Zeroing first covers a short reply: with a dayCount of 5 and 3 values, the last two days read
  // 0. With 8 values, only the first 5 are copied.
  std::fill(counts, counts + dayCount, 0u);
  std::copy_n(values.begin(), std::min<size_t>(values.size(), dayCount), counts);
  return 1;
}

int CSuperCollectionClient::getItemFieldsWithStatistics(const CStdSet<_GUID>& fields, const CXString& locale,
                                                        CStdPtrVector<IPack*>* ranges) {
  tPackRef request, reply;
  return bound() && (ranges || uerNoError(kgdbErrInvalidArgument)) && newPack(&request) &&
         succeeded(request->putString(kscLocaleKey, locale)) && scPutGUIDs(request, kscFieldsKey, fields) &&
         send(kscFieldsWithStatistics, request, &reply) && ranges->clear() && appendListOf(reply, ranges);
}

// The caller's range pack is itself the request. Unlike getItemFieldsWithStatistics, this keeps
// what the list already holds and adds the new ranges behind it.
int CSuperCollectionClient::getItemFieldStatistics(IPack* range, CStdPtrVector<IPack*>* ranges) {
  tPackRef reply;
  return bound() && (ranges || uerNoError(kgdbErrInvalidArgument)) && send(kscFieldStatistics, range, &reply) &&
         appendListOf(reply, ranges);
}

// ---- Saved lists

int CSuperCollectionClient::save(const CXString& name, int shared, unsigned flags, IPack** setPack) {
  tPackRef request, reply;
  // The check for a null setPack comes before the send, so a call that could not return its result
  // saves nothing.
  return bound() && (setPack || uerNoError(kgdbErrInvalidArgument)) && newPack(&request) &&
         succeeded(request->putString(kscSetNameKey, name)) && succeeded(request->putBool(kscSharedKey, shared)) &&
         succeeded(request->putLong(kscFlagKey, int(flags))) && send(kscSave, request, &reply) &&
         gdbNeedsItem(reply, kscSetPackKey) && succeeded(reply->getPack(kscSetPackKey, setPack));
}

int CSuperCollectionClient::load(const CXString& name) {
  tPackRef request;
  return newPack(&request) && succeeded(request->putString(kscSetNameKey, name)) && sendForCount(kscLoad, request);
}

// ---- The record-filter search

int CSuperCollectionClient::find(const CXString& sourceTable, const CStdVector<tItemIdentifier>& sourceItems,
                                 const CXString& recordFilterName, const CStdPtrMap<int, IQuery*>& queries) {
  tPackRef request;
  // No reply is requested, so success says nothing about what was found. The last argument marks
  // the search as a long task, and no progress sink goes with it.
  return bound() && newPack(&request) && scPutIdentifierPairs(request, kscRecordKey, sourceItems) &&
         succeeded(request->putString(kscSourceTableKey, sourceTable)) &&
         succeeded(request->putString(kscFilterSetKey, recordFilterName)) && putMultiQuery(queries, request) &&
         send(kscFilter, request, nullptr, nullptr, 1);
}
