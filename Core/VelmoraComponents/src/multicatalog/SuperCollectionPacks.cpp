// The list items of the multi-catalog collection messages
// (SuperCollectionPacks.h).

#include "multicatalog/SuperCollectionPacks.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "CInterfacePtr.h"
#include "IObjectPack.h"
#include "OrvanGUID.h"
#include "ValueHelpers.h"
#include "common/ComponentCalls.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

// 'Krcs' is big-endian on the wire; the pack does not reorder byte items.
void toOrFromBigEndian(std::vector<int>* values) {
  // Swaps on a little-endian host and does nothing on a big-endian one. The swap is its own
  // inverse, so writer and reader share it; record ID 1 travels as the bytes 0, 0, 0, 1.
  if constexpr (std::endian::native == std::endian::little) swap32Array(values->data(), int(values->size()));
}

// The identifiers as the 2n values catalog, record, catalog, record...
std::vector<int> flattened(const CStdVector<tItemIdentifier>& items) {
  std::vector<int> values;
  values.reserve(size_t(items.size()) * 2);
  for (unsigned index = 0; index < items.size(); ++index) {
    tItemIdentifier item{};
    items.get(index, &item);
    values.push_back(item.catalogID);
    values.push_back(item.recordID);
  }
  return values;
}

int replaceWithPairs(const std::vector<int>& values, CStdVector<tItemIdentifier>* items) {
  // The old content goes first, so a failing add leaves the pairs added up to then. Both callers
  // pass an even number of values.
  if (!items->clear()) return 0;
  for (size_t index = 0; index + 1 < values.size(); index += 2) {
    if (!items->add(tItemIdentifier{values[index], values[index + 1]})) return 0;
  }
  return 1;
}

int appendSortField(IPack* list, const tSortFieldDescriptor& field) {
  tPackRef entry;
  return succeeded(createRecPackInstance(&entry)) && succeeded(entry->putGUID(kscFieldKey, field.field)) &&
         succeeded(entry->putLong(kscDirectionKey, field.direction)) && succeeded(list->appendPack(entry));
}

// The one field that clients before 8.1 read.
int putFirstSortField(int sortMode, int direction, const CStdVector<tSortFieldDescriptor>& fields, IPack* pack) {
  tSortFieldDescriptor first{NULL_GUID, direction};
  // Sort mode 1 needs a first field, so an empty list fails, and that field's own direction
  // replaces the argument. Other modes send NULL_GUID with the argument.
  if (sortMode == 1 && !fields.get(0, &first)) return uerNoError(kgdbErrInvalidArgument);
  return succeeded(pack->putGUID(kscFieldKey, first.field)) && succeeded(pack->putLong(kscDirectionKey, first.direction));
}

int queryPackOf(IQuery* query, IPack** pack) {
  CInterfacePtr<IObjectPack> form;
  // A query that does not offer IObjectPack fails as an invalid argument; uerNoError yields 0
  // here, which keeps getPack from running on an empty form.
  return (interfaceOf(query, IID_IObjectPack, &form) || uerNoError(kgdbErrInvalidArgument)) &&
         succeeded(form->getPack(pack));
}

}  // namespace

int scPutIdentifierPairs(IPack* pack, u32 key, const CStdVector<tItemIdentifier>& items) {
  std::vector<int> values = flattened(items);
  return succeeded(pack->putLongArray(key, values.data(), unsigned(values.size())));
}

int scIdentifierPairsOf(IPack* pack, u32 key, CStdVector<tItemIdentifier>* items) {
  std::vector<int> values;
  if (!gdbNeedsItem(pack, key) || !gdbLongArrayOf(pack, key, &values)) return 0;
  // The parity check comes before replaceWithPairs clears the list, so a malformed array leaves
  // the caller's items as they were.
  if (values.size() % 2) return uerNoError(kgdbErrInvalidArgument);
  return replaceWithPairs(values, items);
}

int scPutIdentifierBytes(IPack* pack, const CStdVector<tItemIdentifier>& items) {
  std::vector<int> values = flattened(items);
  // The swap works on the flattened copy, so the caller's identifiers keep host order. The length
  // put below is in bytes, eight per item.
  toOrFromBigEndian(&values);
  return succeeded(pack->putByteArray(kscIdentifierBytesKey, reinterpret_cast<unsigned char*>(values.data()),
                                      unsigned(values.size() * sizeof(int))));
}

int scIdentifierBytesOf(IPack* pack, CStdVector<tItemIdentifier>* items) {
  unsigned size = 0;
  // Reads in two calls: a null buffer asks for the size, then the bytes are fetched. An empty item
  // skips the second call and ends as an empty list.
  if (!gdbNeedsItem(pack, kscIdentifierBytesKey) ||
      !succeeded(pack->getByteArray(kscIdentifierBytesKey, nullptr, &size))) {
    return 0;
  }
  std::vector<unsigned char> bytes(size);
  if (size && !succeeded(pack->getByteArray(kscIdentifierBytesKey, bytes.data(), &size))) return 0;
  // Dividing first drops a trailing part: 20 bytes give 20 / 8 * 2 = 4 values, two pairs, and the
  // last 4 bytes are ignored. Copying into ints also gives the swap aligned storage.
  std::vector<int> values(size / 8 * 2);
  std::copy(bytes.begin(), bytes.begin() + ptrdiff_t(values.size() * sizeof(int)),
            reinterpret_cast<unsigned char*>(values.data()));
  toOrFromBigEndian(&values);
  return replaceWithPairs(values, items);
}

int scPutGUIDs(IPack* pack, u32 key, const CStdSet<_GUID>& guids) {
  CStdArray<_GUID> listed;
  // The GUIDs are handed over as their bytes in memory, with no swap here, unlike the identifier
  // bytes.
  return guids.toArray(&listed) &&
         succeeded(pack->putItemPtr(key, kscGUIDItemType, reinterpret_cast<const unsigned char*>(listed.elements),
                                    unsigned(listed.count * sizeof(_GUID))));
}

int scGUIDsOf(IPack* pack, u32 key, CStdSet<_GUID>* guids) {
  unsigned type = 0, size = 0;
  if (!gdbNeedsItem(pack, key) || !succeeded(pack->getItemInfo(key, &type, &size))) return 0;
  // Checked before the buffer is sized, so the item fills whole GUIDs exactly. The set is cleared
  // after the read has succeeded, so a failure up to then keeps its old content.
  if (type != kscGUIDItemType || size % sizeof(_GUID)) return uerNoError(kgdbErrInvalidArgument);
  std::vector<_GUID> listed(size / sizeof(_GUID));
  unsigned read = size;
  if (size && !succeeded(pack->getItemPtr(key, &type, reinterpret_cast<unsigned char*>(listed.data()), &read))) {
    return 0;
  }
  return guids->clear() && guids->addAll(listed.data(), unsigned(listed.size()));
}

int scPutSortFields(IPack* pack, const CStdVector<tSortFieldDescriptor>& fields) {
  tPackRef list;
  if (!succeeded(createListPackInstance(&list))) return 0;
  for (unsigned index = 0; index < fields.size(); ++index) {
    tSortFieldDescriptor field{};
    if (!fields.get(index, &field) || !appendSortField(list, field)) return 0;
  }
  // The list goes into the pack last, so a failing entry leaves no partial list there.
  return succeeded(pack->putPack(kscSortFieldsKey, list));
}

int scSortFieldsOf(IPack* pack, CStdVector<tSortFieldDescriptor>* fields) {
  tPackRef list;
  unsigned count = 0;
  if (!gdbNeedsItem(pack, kscSortFieldsKey) || !succeeded(pack->getPack(kscSortFieldsKey, &list)) ||
      !succeeded(list->countItems(&count))) {
    return 0;
  }
  for (unsigned index = 0; index < count; ++index) {
    tPackRef entry;
    tSortFieldDescriptor field{};
    if (!succeeded(list->getIndPack(index, &entry)) || !succeeded(entry->getGUID(kscFieldKey, &field.field)) ||
        !succeeded(entry->getLong(kscDirectionKey, &field.direction)) || !fields->add(field)) {
      return 0;
    }
  }
  return 1;
}

int createSortingPack(int sortMode, int direction, const CStdVector<tSortFieldDescriptor>& fields, IPack** pack) {
  tPackRef made;
  if (!succeeded(createRecPackInstance(&made)) || !succeeded(made->putLong(kscSortModeKey, sortMode))) return 0;
  // kscDirectionKey differs between the two forms: the newer one carries the overall direction,
  // the older one the first field's own direction when the sort mode is 1.
  const int filled = scGetCurrentClientVersion() >= kscRelease81
                         ? succeeded(made->putLong(kscDirectionKey, direction)) && scPutSortFields(made, fields)
                         : putFirstSortField(sortMode, direction, fields, made);
  // The caller's pointer is written after everything has been put, so a failure leaves it
  // untouched.
  if (!filled) return 0;
  *pack = made.detach();
  return 1;
}

int putMultiQuery(const CStdPtrMap<int, IQuery*>& queries, IPack* pack) {
  tPackRef list;
  if (!succeeded(createListPackInstance(&list))) return 0;
  CStdPtrMap<int, IQuery*>::CIterator it;
  queries.iterator(&it);
  int catalogID = 0;
  CInterfacePtr<IQuery> query;
  // An empty map runs no pass and still puts an empty list, which getMultiQuery reads back as an
  // empty map.
  while (it.next(&catalogID, &query)) {
    tPackRef entry, form;
    if (!succeeded(createRecPackInstance(&entry)) || !queryPackOf(query, &form) ||
        !succeeded(entry->putPack(kscQueryKey, form)) || !succeeded(entry->putLong(kscCatalogKey, catalogID)) ||
        !succeeded(list->appendPack(entry))) {
      return 0;
    }
  }
  return succeeded(pack->putPack(kscQueriesKey, list));
}

int getMultiQuery(IPack* pack, CStdPtrMap<int, IQuery*>* queries) {
  int has = 0;
  // Cleared before the pack is looked at, so a null pack fails with an empty map instead of the
  // old queries. An entry that fails later returns 0 with the queries read before it still in the
  // map.
  if (!queries->clear()) return 0;
  if (!pack || !succeeded(pack->hasKey(kscQueriesKey, &has))) return 0;
  if (!has) return 1;
  tPackRef list;
  unsigned count = 0;
  if (!succeeded(pack->getPack(kscQueriesKey, &list)) || !succeeded(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    tPackRef entry, form;
    int catalogID = 0;
    CInterfacePtr<IQuery> query;
    if (!succeeded(list->getIndPack(index, &entry)) || !succeeded(entry->getLong(kscCatalogKey, &catalogID)) ||
        !succeeded(entry->getPack(kscQueryKey, &form)) || !succeeded(createQueryInstanceFromPack(form, &query)) ||
        !queries->put(catalogID, query)) {
      return 0;
    }
  }
  return 1;
}
