// The field-definition forms of the table protocol (TableProtocol.h).

#include "tables/TableProtocol.h"

#include <algorithm>
#include <vector>

#include "CInterfacePtr.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

int hasKey(IPack* pack, u32 key, int* has) { return succeeded(pack->hasKey(key, has)); }

// Whether an item of the 'VRLs' list is one of the view keys.
int listNamesViewKey(const CStdSet<CXString>& viewKeys, IPack* list, int* named) {
  unsigned count = 0;
  *named = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count && !*named; ++index) {
    CXString id;
    if (!succeeded(list->getIndString(index, &id))) return 0;
    *named = viewKeys.contains(id);
  }
  return 1;
}

}  // namespace

int gdbReadRecordIDs(IPack* pack, u32 key, CStdSet<int>* ids) {
  unsigned count = 0;
  if (!succeeded(pack->getLongArray(key, nullptr, &count))) return 0;
  std::vector<int> read(count);
  if (count > 0 && !succeeded(pack->getLongArray(key, read.data(), &count))) return 0;
  return ids->addAll(read.data(), unsigned(std::min<size_t>(count, read.size())));
}

int gdbPutRecordIDs(IPack* pack, u32 key, const CStdSet<int>& ids) {
  CStdArray<int> all;
  return ids.toArray(&all) && succeeded(pack->putLongArray(key, all.elements, all.count));
}

int gdbPatchFieldDefinitionForClient(IPack* definition, u32 clientVersion, int* patched) {
  int flags = 0;
  *patched = 0;
  if (clientVersion >= kgdbTPVersion81) return 1;
  if (!succeeded(definition->getLong(kgdbTPIndexingKey, &flags))) return 0;
  if (!(u32(flags) & kgdbTPFieldFlagNewInVersion81)) return 1;
  *patched = 1;
  return succeeded(definition->putLong(kgdbTPIndexingKey, int(u32(flags) & ~kgdbTPFieldFlagNewInVersion81)));
}

int gdbIsVisibleField(const CStdSet<CXString>& viewKeys, IPack* definition, int* visible) {
  tPackRef properties;
  tPackRef allowed;
  int has = 0;
  int flags = 0;
  *visible = 1;
  if (!succeeded(definition->getPack(kgdbTPAdditionalPropertiesKey, &properties))) return 0;
  if (!hasKey(properties, kgdbTPPropertyFlagsKey, &has)) return 0;
  if (!has) return 1;
  if (!succeeded(properties->getLong(kgdbTPPropertyFlagsKey, &flags))) return 0;
  if (!(u32(flags) & kgdbTPRestrictedVisibility)) return 1;
  *visible = 0;
  if (!hasKey(properties, kgdbTPVisibleToKey, &has)) return 0;
  if (!has) return 1;
  return succeeded(properties->getPack(kgdbTPVisibleToKey, &allowed)) && listNamesViewKey(viewKeys, allowed, visible);
}

int gdbRemoveHiddenFields(const CStdSet<CXString>& viewKeys, IPack* definitions) {
  unsigned count = 0;
  if (!succeeded(definitions->countItems(&count))) return 0;
  // Backwards: deleting an entry shifts the indices after it.
  for (unsigned index = count; index-- > 0;) {
    unsigned key = 0;
    tPackRef definition;
    int visible = 0;
    if (!succeeded(definitions->getIndKey(index, &key)) || !succeeded(definitions->getPack(key, &definition)) ||
        !gdbIsVisibleField(viewKeys, definition, &visible))
      return 0;
    if (!visible && !succeeded(definitions->deleteItem(key))) return 0;
  }
  return 1;
}

int gdbFieldDefinitionsForClient(IPack* definitions, u32 clientVersion, IPack** reply) {
  if (clientVersion >= kgdbTPVersion81) {
    definitions->AddRef();
    *reply = definitions;
    return 1;
  }
  const bool listForm = clientVersion < kgdbTPVersion80;
  tPackRef list;
  unsigned count = 0;
  if (!succeeded(definitions->countItems(&count)) || (listForm && !succeeded(createListPackInstance(&list))))
    return 0;
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0;
    tPackRef definition;
    int patched = 0;
    if (!succeeded(definitions->getIndKey(index, &key))) return 0;
    if (listForm && key == kgdbTPNoFieldKey) continue;
    if (!succeeded(definitions->getPack(key, &definition)) ||
        !gdbPatchFieldDefinitionForClient(definition, clientVersion, &patched))
      return 0;
    if (listForm ? !succeeded(list->appendPack(definition))
                 : patched && !succeeded(definitions->putPack(key, definition)))
      return 0;
  }
  if (listForm) {
    *reply = list.detach();
    return 1;
  }
  definitions->AddRef();
  *reply = definitions;
  return 1;
}
