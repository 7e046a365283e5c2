// The sorting pack and the sorting request of the collection messages
// (CollectionPacks.h).

#include "remotecatalogs/CollectionPacks.h"

#include "CInterfacePtr.h"
#include "OrvanGUID.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

// One descriptor as a record pack {'FUID', 'SDir'}.
int appendField(IPack* list, const tSortFieldDescriptor& field) {
  tPackRef element;
  return succeeded(createRecPackInstance(&element)) && succeeded(element->putGUID(kgdbSortFieldKey, field.field)) &&
         succeeded(element->putLong(kgdbSortDirectionKey, field.direction)) && succeeded(list->appendPack(element));
}

int putAllFields(int direction, const CStdVector<tSortFieldDescriptor>& fields, IPack* pack) {
  return succeeded(pack->putLong(kgdbSortDirectionKey, direction)) && gdbPutSortFieldList(fields, pack);
}

// The one descriptor that clients before 8.1 know: a field sorting's first
// field, otherwise no field with the collection's direction.
int singleField(int kind, int direction, const CStdVector<tSortFieldDescriptor>& fields,
                tSortFieldDescriptor* field) {
  if (kind == kgdbSortedByFields) return fields.get(0, field);
  *field = {NULL_GUID, direction};
  return 1;
}

int putSingleField(unsigned release, IFieldProperties* properties, const tSortFieldDescriptor& field, IPack* pack) {
  if (release >= kgdbRelease80) {
    if (!succeeded(pack->putGUID(kgdbSortFieldKey, field.field))) return 0;
  } else {
    unsigned fieldID = 0;
    int found = 0;
    if (!properties || !succeeded(properties->getByGlobalID(field.field, &fieldID, nullptr, nullptr, nullptr, &found)) ||
        !succeeded(pack->putLong(kgdbSortFieldIDKey, int(fieldID)))) {
      return 0;
    }
  }
  return succeeded(pack->putLong(kgdbSortDirectionKey, field.direction));
}

}  // namespace

int gdbPutSortFieldList(const CStdVector<tSortFieldDescriptor>& fields, IPack* pack) {
  tPackRef list;
  if (!succeeded(createListPackInstance(&list))) return 0;
  for (unsigned index = 0; index < fields.size(); ++index) {
    tSortFieldDescriptor field{};
    if (!fields.get(index, &field) || !appendField(list, field)) return 0;
  }
  return succeeded(pack->putPack(kgdbSortFieldsKey, list));
}

int gdbSortFieldListOf(IPack* pack, CStdVector<tSortFieldDescriptor>* fields) {
  tPackRef list;
  unsigned count = 0;
  if (!succeeded(pack->getPack(kgdbSortFieldsKey, &list)) || !succeeded(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    tPackRef element;
    tSortFieldDescriptor field{};
    if (!succeeded(list->getIndPack(index, &element)) || !succeeded(element->getGUID(kgdbSortFieldKey, &field.field)) ||
        !succeeded(element->getLong(kgdbSortDirectionKey, &field.direction)) || !fields->add(field)) {
      return 0;
    }
  }
  return 1;
}

int gdbPutSortingItems(unsigned release, IFieldProperties* properties, int kind, int direction,
                       const CStdVector<tSortFieldDescriptor>& fields, IPack* pack) {
  if (!succeeded(pack->putLong(kgdbSortKindKey, kind))) return 0;
  if (release >= kgdbRelease81) return putAllFields(direction, fields, pack);
  tSortFieldDescriptor field{};
  return singleField(kind, direction, fields, &field) && putSingleField(release, properties, field, pack);
}

int gdbCreateSortingPack(unsigned release, IFieldProperties* properties, int kind, int direction,
                         const CStdVector<tSortFieldDescriptor>& fields, IPack** pack) {
  tPackRef made;
  if (!succeeded(createRecPackInstance(&made)) || !gdbPutSortingItems(release, properties, kind, direction, fields, made))
    return 0;
  *pack = made.detach();
  return 1;
}

namespace {

int hasKey(IPack* pack, u32 key) {
  int has = 0;
  return succeeded(pack->hasKey(key, &has)) && has;
}

}  // namespace

int gdbSortingOfRequest(IPack* request, IFieldProperties* properties, CStdVector<tSortFieldDescriptor>* fields) {
  if (hasKey(request, kgdbSortFieldsKey)) return gdbSortFieldListOf(request, fields);
  tSortFieldDescriptor field{};
  if (hasKey(request, kgdbSortFieldIDKey)) {
    int fieldID = 0;
    int found = 0;
    if (!properties || !succeeded(request->getLong(kgdbSortFieldIDKey, &fieldID)) ||
        !succeeded(properties->getGlobalID(unsigned(fieldID), &field.field, &found))) {
      return 0;
    }
  } else if (!succeeded(request->getGUID(kgdbSortFieldKey, &field.field))) {
    return 0;
  }
  return fields->add(field);
}
