// The forms of adds sent together (TableAddPacks.h).

#include "tables/TableAddPacks.h"

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IObjectPack.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "tables/TableProtocol.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IPack> tPackRef;

int malformed() { return uerNoError(kgdbErrNoTable); }

int has(IPack* pack, u32 key) {
  int present = 0;
  return succeeded(pack->hasKey(key, &present)) && present;
}

int newPack(IPack** pack) { return succeeded(createRecPackInstance(pack)); }

// The list pack of `pack`'s 'AdLs', which must hold items 1 to `count`
// and no more.
int addListOf(IPack* pack, unsigned* count, IPack** list) {
  int read = 0;
  {
    CuerSilentScope silent;
    read = pack && succeeded(pack->getPack(kgdbTPAddsKey, list)) && succeeded((*list)->countItems(count)) &&
           *count > 0 && *count <= kgdbTPMostAddsPerRequest;
    for (unsigned key = 1; read && key <= *count; ++key) read = has(*list, key);
  }
  return read || malformed();
}

int recordOf(IPack* pack, IRecord** record) {
  return succeeded(createRecordInstance(record)) && succeeded((*record)->mountPack(pack));
}

int putAdd(IPack* list, unsigned key, const tTableAdd& add, const CStdSet<int>& examined, const CStdSet<int>& passed) {
  tPackRef item, values, guard;
  CInterfacePtr<IObjectPack> form;
  if (!add.record) return uerNoError(kgdbErrInvalidArgument);
  if (!newPack(&item) || !succeeded(add.record->getIPack(&values)) ||
      !succeeded(item->putPack(kgdbTPRecordPackKey, values)) || !gdbPutRecordIDs(item, kgdbTPIDListKey, examined) ||
      (!passed.isEmpty() && !gdbPutRecordIDs(item, kgdbTPPassedAddsKey, passed))) {
    return 0;
  }
  if (add.guard && (!interfaceOf(static_cast<IQuery*>(add.guard), IID_IObjectPack, &form) ||
                    !succeeded(form->getPack(&guard)) || !succeeded(item->putPack(kgdbTPQueryPackKey, guard)))) {
    return 0;
  }
  return succeeded(list->putPack(key, item));
}

// What the peer sent is read silently: a part that is missing or of
// another kind makes the whole pack malformed (error 8).
int readAdd(IPack* list, unsigned key, tTableAdd* add) {
  tPackRef item, values, guard;
  int read = 0;
  {
    CuerSilentScope silent;
    read = succeeded(list->getPack(key, &item)) && succeeded(item->getPack(kgdbTPRecordPackKey, &values)) &&
           recordOf(values, &add->record) && gdbReadRecordIDs(item, kgdbTPIDListKey, &add->examined) &&
           (!has(item, kgdbTPPassedAddsKey) || gdbReadRecordIDs(item, kgdbTPPassedAddsKey, &add->passed)) &&
           (!has(item, kgdbTPQueryPackKey) || (succeeded(item->getPack(kgdbTPQueryPackKey, &guard)) &&
                                               succeeded(createQueryInstanceFromPack(guard, &add->guard))));
  }
  return read || malformed();
}

int putOutcome(IPack* list, unsigned key, const tTableAdd& add) {
  tPackRef item, stored, error;
  int id = 0;
  if (!newPack(&item)) return 0;
  if (add.failed) {
    CuerSilentScope silent;
    // The failure stands without its details when they cannot be packed.
    if (add.error && uerCreatePackFromError(add.error, &error)) item->putPack(kgdbTPErrorPackKey, error);
    return succeeded(item->putBool(kgdbTPAddFailedKey, 1)) && succeeded(list->putPack(key, item));
  }
  if (!gdbPutRecordIDs(item, kgdbTPIDListKey, add.found)) return 0;
  if (add.added && (!succeeded(add.added->getID(&id)) || !succeeded(item->putLong(kgdbTPRecordIDKey, id)) ||
                    !succeeded(add.added->getIPack(&stored)) ||
                    !succeeded(item->putPack(kgdbTPRecordPackKey, stored)))) {
    return 0;
  }
  return succeeded(list->putPack(key, item));
}

int readOutcome(IPack* list, unsigned key, tTableAdd* add) {
  tPackRef item, stored, error;
  int id = 0;
  add->failed = 0;
  add->error = nullptr;
  add->found.clear();
  add->added = nullptr;
  CuerSilentScope silent;
  if (!succeeded(list->getPack(key, &item))) return 0;
  if (has(item, kgdbTPAddFailedKey)) {
    add->failed = 1;
    // The failure stands without its details when they cannot be read.
    if (has(item, kgdbTPErrorPackKey) && succeeded(item->getPack(kgdbTPErrorPackKey, &error))) {
      uerCreateErrorFromPack(error, &add->error);
    }
    return 1;
  }
  if (!gdbReadRecordIDs(item, kgdbTPIDListKey, &add->found)) return 0;
  if (!add->found.isEmpty()) return 1;
  if (!succeeded(item->getLong(kgdbTPRecordIDKey, &id)) || !succeeded(item->getPack(kgdbTPRecordPackKey, &stored)) ||
      !recordOf(stored, &add->added) || !succeeded(add->added->setID(id))) {
    add->added = nullptr;
    return 0;
  }
  return 1;
}

}  // namespace

void gdbKeepAddFailure(tTableAdd* add) {
  add->failed = 1;
  add->added = nullptr;
  add->error = nullptr;
  add->found.clear();
  COrvanCOM* const framework = comGetFramework();
  if (framework && !comFailed(framework->GetErrorInfo(&add->error)) && add->error) return;
  uerNoError(kgdbErrUnavailable);
  if (framework) framework->GetErrorInfo(&add->error);
}

void gdbPassedAdds(const tTableAdd* adds, unsigned first, const tTableAdd& add, CStdSet<int>* examined,
                   CStdSet<int>* passed) {
  CStdSet<int> ids(add.examined), later;
  CStdSet<int>::CIterator it;
  int place = 0;
  if (!add.passed.isEmpty() && add.passed.iterator(&it)) {
    while (it.next(&place)) {
      if (place < 0) continue;
      if (unsigned(place) >= first) {
        later.add(place - int(first));
        continue;
      }
      const tTableAdd& earlier = adds[place];
      int id = 0;
      if (!earlier.failed && earlier.found.isEmpty() && earlier.added && succeeded(earlier.added->getID(&id))) {
        ids.add(id);
      }
    }
  }
  *examined = std::move(ids);
  if (passed) *passed = std::move(later);
}

int gdbPutAdds(IPack* request, const tTableAdd* adds, unsigned first, unsigned count) {
  tPackRef list;
  if (count == 0 || count > kgdbTPMostAddsPerRequest) return uerNoError(kgdbErrInvalidArgument);
  if (!newPack(&list)) return 0;
  for (unsigned index = 0; index < count; ++index) {
    const tTableAdd& add = adds[first + index];
    CStdSet<int> examined, passed;
    gdbPassedAdds(adds, first, add, &examined, &passed);
    if (!putAdd(list, index + 1, add, examined, passed)) return 0;
  }
  return succeeded(request->putPack(kgdbTPAddsKey, list));
}

int gdbReadAdds(IPack* request, std::vector<tTableAdd>* adds) {
  tPackRef list;
  unsigned count = 0;
  if (!addListOf(request, &count, &list)) return 0;
  adds->assign(count, tTableAdd());
  for (unsigned index = 0; index < count; ++index) {
    if (!readAdd(list, index + 1, &(*adds)[index])) return 0;
  }
  return 1;
}

int gdbPutAddOutcomes(IPack* reply, const std::vector<tTableAdd>& adds) {
  tPackRef list;
  if (!newPack(&list)) return 0;
  for (size_t index = 0; index < adds.size(); ++index) {
    if (!putOutcome(list, unsigned(index + 1), adds[index])) return 0;
  }
  return succeeded(reply->putPack(kgdbTPAddsKey, list));
}

int gdbReadAddOutcomes(IPack* reply, tTableAdd* adds, unsigned count) {
  tPackRef list;
  unsigned answered = 0;
  if (!addListOf(reply, &answered, &list) || answered != count) return malformed();
  for (unsigned index = 0; index < count; ++index) {
    if (!readOutcome(list, index + 1, &adds[index])) return malformed();
  }
  return 1;
}
