// The item, field and statistics messages of the multi-catalog
// collection's server sink (SuperCollectionServer.h): ranges and positions
// of the list, items added, removed and moved, the field information kept
// for older clients, field values, daily counts and field statistics.

#include <new>
#include <vector>

#include "IProgress.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SinkRequestItems.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionServer.h"
#include "tables/ProgressHelpers.h"

namespace {

// Dates are 32-bit seconds since 1970: no range of days is longer.
constexpr int kMostDays = int(0xFFFFFFFFu / 86400u) + 1;
// Bit 0 of the flags that getFieldInfo_deprecatedIn8 fills in; the other bits are masked off, so
// flags of 5 read as sortable and flags of 4 do not.
constexpr unsigned kSortableFlag = 1;

// A list pack of `results` in their order, as the whole reply.
int replyList(const CStdPtrVector<IPack*>& results, IPack** reply) {
  CInterfacePtr<IPack> list;
  if (!reply) return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(createListPackInstance(&list))) return 0;
  // The reply is set only after the last append, so a failure midway leaves *reply as it was and
  // the half-built list is released on return. With no results the client gets an empty list, not
  // an error.
  for (unsigned index = 0; index < results.size(); ++index) {
    CInterfacePtr<IPack> result;
    if (!results.get(index, &result) || !succeeded(list->appendPack(result))) return 0;
  }
  *reply = list.detach();
  return 1;
}

}  // namespace

// Common reply of adding and removing one item. The count is read after the change, so it already
// includes it, and it is read before the reply is made, so a failed count creates no pack. The
// index goes out as given, -1 included.
int CSuperCollectionServer::replyIndex(int index, IPack** reply) {
  unsigned count = 0;
  return countItems(&count) && scNewReply(reply) && succeeded((*reply)->putLong(kscIndexKey, index)) &&
         succeeded((*reply)->putLong(kscNewCountKey, int(count)));
}

// ---- The list

int CSuperCollectionServer::serveGetIdentifiers(const tMessage& message) {
  int first = 0, number = 0;
  CStdVector<tItemIdentifier> items;
  return scLongOf(message.request, kscIndexKey, &first) && scLongOf(message.request, kscCountKey, &number) &&
         getItemIdentifiers(unsigned(first), unsigned(number), &items) && scNewReply(message.reply) &&
         scPutIdentifierBytes(*message.reply, items);
}

int CSuperCollectionServer::serveGetPosition(const tMessage& message) {
  // Starts at -1, the value that the final test takes for an absent item.
  int catalogID = 0, recordID = 0, index = -1;
  if (!scLongOf(message.request, kscCatalogKey, &catalogID) || !scLongOf(message.request, kscRecordKey, &recordID) ||
      !getItemIndex_deprecatedIn8(catalogID, recordID, &index) || !scNewReply(message.reply) ||
      !succeeded((*message.reply)->putLong(kscIndexKey, index))) {
    // Reached when a key cannot be read, the lookup fails or the reply cannot be built; an item
    // that is merely absent passes this test and is answered below.
    return 0;
  }
  // Older clients read the position of an absent item from the reply of
  // the failure.
  return index >= 0 || uerNoError(kgdbErrInvalidArgument);
}

int CSuperCollectionServer::serveAddItem(const tMessage& message) {
  int catalogID = 0, recordID = 0;
  // Left alone when the record was an item already.
  unsigned index = 0xFFFFFFFFu;
  // An untouched index of 0xFFFFFFFF becomes -1 in the cast to int, so for a record that was an
  // item already the client reads index -1 together with the unchanged count.
  return scLongOf(message.request, kscCatalogKey, &catalogID) && scLongOf(message.request, kscRecordKey, &recordID) &&
         addItem(catalogID, recordID, &index) && replyIndex(int(index), message.reply);
}

// Reports how many items were really gained, taken from the counts around the call and not from
// the length of the request: a list that grows from 10 to 12 is answered with 2 and 12, however
// many pairs were sent.
int CSuperCollectionServer::serveAddItems(const tMessage& message) {
  if (!message.request) return uerNoError(kgdbErrNoTable);
  CStdVector<tItemIdentifier> items;
  if (!scIdentifierPairsOf(message.request, kscIdentifierPairsKey, &items)) return 0;
  CInterfacePtr<IProgress> progress;
  // Progress is optional: without a caller the pointer stays null and is passed on as such, but
  // when there is a caller, failing to create its progress ends the request before anything is
  // added.
  if (message.caller && !createProgressServerForTarget(message.caller, &progress)) return 0;
  unsigned before = 0, after = 0;
  // The comparison keeps the unsigned difference from wrapping round to a huge number when the
  // list is no longer than before; the client then reads 0.
  return countItems(&before) && addItems(items, progress) && countItems(&after) && scNewReply(message.reply) &&
         succeeded((*message.reply)->putLong(kscCountKey, after > before ? int(after - before) : 0)) &&
         succeeded((*message.reply)->putLong(kscNewCountKey, int(after)));
}

int CSuperCollectionServer::serveRemoveItem(const tMessage& message) {
  int catalogID = 0, recordID = 0, index = -1;
  // The index comes from removeItem, since the record can no longer be looked up in the list
  // afterwards; it stays -1 when removeItem does not set it.
  return scLongOf(message.request, kscCatalogKey, &catalogID) && scLongOf(message.request, kscRecordKey, &recordID) &&
         removeItem(catalogID, recordID, &index) && replyIndex(index, message.reply);
}

int CSuperCollectionServer::serveRemoveItems(const tMessage& message) {
  CStdVector<tItemIdentifier> items;
  unsigned count = 0;
  // Many items have no single index to report, so this reply holds the new count alone and does
  // not go through replyIndex.
  return scIdentifierPairsOf(message.request, kscIdentifierPairsKey, &items) && removeItems(items) &&
         countItems(&count) && scNewReply(message.reply) &&
         succeeded((*message.reply)->putLong(kscNewCountKey, int(count)));
}

int CSuperCollectionServer::serveMoveItem(const tMessage& message) {
  int from = 0, to = 0;
  // No reply pack is made here: success or failure of the move is the whole answer.
  return scLongOf(message.request, kscMoveFromKey, &from) && scLongOf(message.request, kscMoveToKey, &to) &&
         moveItem(unsigned(from), unsigned(to));
}

// ---- Field information of older clients

int CSuperCollectionServer::serveCountFields(const tMessage& message) {
  CStdVector<_GUID> fields;
  // A missing place for the reply is refused before the fields are gathered, as in the other field
  // messages below.
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && getFieldUIDs_deprecatedIn8(&fields) &&
         scNewReply(message.reply) && succeeded((*message.reply)->putLong(kscCountKey, int(fields.size())));
}

// The index refers to the field list as it is fetched for this very call, so it matches a count
// from serveCountFields only while the fields stay the same. With 4 fields, 0 to 3 are valid; 4 or
// -1 fails with kgdbErrClientIndexOutOfRange.
int CSuperCollectionServer::serveFieldAtIndex(const tMessage& message) {
  int index = 0;
  CStdVector<_GUID> fields;
  _GUID field = NULL_GUID;
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && scLongOf(message.request, kscIndexKey, &index) &&
         getFieldUIDs_deprecatedIn8(&fields) &&
         ((index >= 0 && unsigned(index) < fields.size()) || uerNoError(kgdbErrClientIndexOutOfRange)) &&
         fields.get(unsigned(index), &field) &&
         scNewReply(message.reply) && succeeded((*message.reply)->putGUID(kscFieldKey, field));
}

// First half of the three single-field messages: it reads the field from the request, looks it up
// and creates the empty reply. Callers pass null for what they do not want, and may use
// *message.reply only after success.
int CSuperCollectionServer::fieldInfoOf(const tMessage& message, unsigned* type, unsigned* flags, CXString* name) {
  _GUID field = NULL_GUID;
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && scGUIDOf(message.request, kscFieldKey, &field) &&
         getFieldInfo_deprecatedIn8(field, type, flags, name, nullptr) && scNewReply(message.reply);
}

int CSuperCollectionServer::serveFieldType(const tMessage& message) {
  unsigned type = 0;
  return fieldInfoOf(message, &type, nullptr, nullptr) &&
         succeeded((*message.reply)->putLong(kscFieldTypeKey, int(type)));
}

int CSuperCollectionServer::serveFieldSortable(const tMessage& message) {
  unsigned flags = 0;
  return fieldInfoOf(message, nullptr, &flags, nullptr) &&
         succeeded((*message.reply)->putBool(kscSortableKey, (flags & kSortableFlag) != 0));
}

int CSuperCollectionServer::serveFieldName(const tMessage& message) {
  CXString name;
  // The has-name value is put as 1 whenever the lookup succeeded; an unknown field is reported by
  // the failure, not by a 0 here.
  return fieldInfoOf(message, nullptr, nullptr, &name) &&
         succeeded((*message.reply)->putString(kscFieldNameKey, name)) &&
         succeeded((*message.reply)->putBool(kscHasNameKey, 1));
}

// Gives in one reply what the single-field messages give one by one. One field that cannot be read
// fails the whole message, so the client never gets a shortened list that looks complete.
int CSuperCollectionServer::serveFieldDescriptions(const tMessage& message) {
  CStdVector<_GUID> fields;
  CInterfacePtr<IPack> list;
  if (!(message.reply || uerNoError(kgdbErrInvalidArgument)) || !getFieldUIDs_deprecatedIn8(&fields) ||
      !succeeded(createListPackInstance(&list))) {
    return 0;
  }
  for (unsigned index = 0; index < fields.size(); ++index) {
    // Declared inside the loop so that no field inherits the flags or name of the one before it.
    _GUID field = NULL_GUID;
    unsigned flags = 0;
    CXString name;
    int flagBit10 = 0;
    CInterfacePtr<IPack> description;
    if (!fields.get(index, &field) || !getFieldInfo_deprecatedIn8(field, nullptr, &flags, &name, &flagBit10) ||
        !succeeded(createRecPackInstance(&description)) ||
        !succeeded(description->putGUID(kscDescribedFieldKey, field)) ||
        !succeeded(description->putBool(kscDescribedSortableKey, (flags & kSortableFlag) != 0)) ||
        !succeeded(description->putString(kscDescribedNameKey, name)) ||
        !succeeded(description->putBool(kscDescribedFlagKey, flagBit10 != 0)) ||
        !succeeded(list->appendPack(description))) {
      return 0;
    }
  }
  return scNewReply(message.reply) && succeeded((*message.reply)->putPack(kscFieldDescriptionsKey, list));
}

// ---- Field values and statistics

int CSuperCollectionServer::serveGetFieldValues(const tMessage& message) {
  CStdSet<_GUID> fields;
  CStdVector<tItemIdentifier> items;
  if (!(message.reply || uerNoError(kgdbErrInvalidArgument)) || !scGUIDsOf(message.request, kscFieldsKey, &fields)) {
    return 0;
  }
  // A request without the record key differs from one with an empty list: the first passes null to
  // getItemFieldValues, the second a vector with no entries.
  const int listed = scHasItem(message.request, kscRecordKey);
  return (!listed || scIdentifierPairsOf(message.request, kscRecordKey, &items)) &&
         getItemFieldValues(listed ? &items : nullptr, fields, message.reply);
}

int CSuperCollectionServer::serveDailyStatistics(const tMessage& message) {
  _GUID field = NULL_GUID;
  int first = 0, days = 0;
  if (!scGUIDOf(message.request, kscDateFieldKey, &field) || !scLongOf(message.request, kscFirstDayKey, &first) ||
      !scLongOf(message.request, kscDaysKey, &days)) {
    return 0;
  }
  // Must come before the allocation: a negative number would turn into an enormous size_t. The
  // upper bound is 4294967295 / 86400 = 49710 full days, plus 1 for the part day that remains, so
  // 49711 days pass and 49712 are refused.
  if (days < 0 || days > kMostDays) return uerNoError(kgdbErrInvalidArgument);
  std::vector<unsigned> counts(size_t(days), 0);
  // The pack takes signed longs, so the unsigned counts travel as the same 32 bits; the cast
  // copies nothing. The vector was filled with zeros, so days that are not written read as 0.
  return getDailyStatistics(field, unsigned(first), counts.data(), unsigned(days)) && scNewReply(message.reply) &&
         succeeded((*message.reply)
                       ->putLongArray(kscDayCountsKey, reinterpret_cast<int*>(counts.data()), unsigned(counts.size())));
}

int CSuperCollectionServer::serveFieldsWithStatistics(const tMessage& message) {
  CXString locale;
  CStdSet<_GUID> fields;
  CStdPtrVector<IPack*> results;
  // replyList tests the reply pointer too, but only after the statistics are made; testing it
  // first spares that work.
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && scStringOf(message.request, kscLocaleKey, &locale) &&
         scGUIDsOf(message.request, kscFieldsKey, &fields) && getItemFieldsWithStatistics(fields, locale, &results) &&
         replyList(results, message.reply);
}

int CSuperCollectionServer::serveFieldStatistics(const tMessage& message) {
  CStdPtrVector<IPack*> results;
  // The request pack itself is handed on as the description of what to compute, so no keys are
  // read here.
  return (message.reply || uerNoError(kgdbErrInvalidArgument)) && (message.request || uerNoError(kgdbErrNoTable)) &&
         getItemFieldStatistics(message.request, &results) && replyList(results, message.reply);
}
