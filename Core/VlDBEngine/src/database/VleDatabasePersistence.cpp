// The persistence pack of the catalog database object and its server module
// message (VleDatabaseObject.h).

#include <string>

#include "CGUIDUtils.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Turns the catalog into a pack that can find it again, and back. saveToPack writes the class
// GUID, the location text and the file reference's own pack. loadFromPack checks the class and
// opens the catalog from the file item, while isMyPack compares class and location without reading
// the file item. The server module message stands apart: it replaces one field's global ID under
// the write lock.
constexpr unsigned kClassKey = "ClID"_4cc;
constexpr unsigned kLocationKey = "LocS"_4cc;
constexpr unsigned kFileKey = "File"_4cc;
// The length of a GUID's braced text form.
constexpr size_t kGUIDTextLength = 38;

int objectPackOf(IUnknown* object, IObjectPack** pack) {
  return (!comFailed(object->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(pack))) && *pack) ||
         uerNoError(kdbeErrNoInterface);
}

// Whether `pack` names this class.
int namesThisClass(IPack* pack) {
  // A pack without a readable class GUID simply counts as another class; no error is raised here.
  _GUID clsid = {};
  return !comFailed(pack->getGUID(kClassKey, &clsid)) && clsid == CLSID_CDatabase_vle;
}

}  // namespace

int CVleDatabaseObject::getClassID(_GUID* clsid) {
  if (!checkNotClosedNorMaintenance()) return 0;
  *clsid = CLSID_CDatabase_vle;
  return 1;
}

int CVleDatabaseObject::saveToPack(IPack** pack) {
  CInterfacePtr<IPack> made, file;
  CInterfacePtr<IObjectPack> path;
  CXString location;
  // The chain stops at the first failure. The caller's pointer is set only after the last step,
  // and the smart pointers release whatever was made before.
  if (!checkFile() || !m_path || !objectPackOf(m_path, &path) || comFailed(createRecPackInstance(&made)) ||
      !getLocationString(&location) || comFailed(path->getPack(&file)) ||
      comFailed(made->putGUID(kClassKey, CLSID_CDatabase_vle)) || comFailed(made->putString(kLocationKey, location)) ||
      comFailed(made->putPack(kFileKey, file))) {
    return 0;
  }
  *pack = made.detach();
  return 1;
}

int CVleDatabaseObject::loadFromPack(IPack* pack) {
  if (!checkNotClosedNorMaintenance()) return 0;
  if (!namesThisClass(pack)) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IPack> file;
  CInterfacePtr<IFileRef> path;
  CInterfacePtr<IObjectPack> loader;
  // The new file reference must be filled from its nested pack before initFromPath can open it.
  // The stored location text plays no part in loading.
  return !comFailed(pack->getPack(kFileKey, &file)) && !comFailed(createFileRefInstance(&path)) &&
         objectPackOf(path, &loader) && !comFailed(loader->initFromPack(file)) && initFromPath(path, 0);
}

int CVleDatabaseObject::isMyPack(IPack* pack, int* mine) {
  // Only a failed checkFile fails the call. A foreign class, a missing location or a different one
  // is a successful answer of 0 in *mine.
  if (!checkFile()) return 0;
  CXString stored, location;
  *mine = namesThisClass(pack) && !comFailed(pack->getString(kLocationKey, &stored)) && getLocationString(&location) &&
          stored == location;
  return 1;
}

// The message holds two GUIDs: the field of `table` that has the first as
// its global ID gets the second. A message that does not read fails without
// an error.
int CVleDatabaseObject::sendServerModuleMessage(const CXString&, const CXString& message, const CXString& table,
                                                CXString*) {
  const char* text = message.getCharBuf();
  const std::string whole = text ? text : "";
  _GUID from = {}, to = {};
  // With 76 characters, 0 to 37 form the first GUID and 38 to 75 the second. A text of 38
  // characters or fewer has no second GUID and is refused before the lock is taken.
  if (whole.size() <= kGUIDTextLength ||
      !CGUIDUtils::convertStringToGUID(CXString(whole.substr(0, kGUIDTextLength).c_str()), &from) ||
      !CGUIDUtils::convertStringToGUID(CXString(whole.substr(kGUIDTextLength).c_str()), &to)) {
    return 0;
  }
  if (!writeLock()) return 0;
  unsigned field = 0;
  int found = 0;
  // When no field has the first GUID, found stays 0 and the call succeeds without changing
  // anything.
  const int changed = getByGlobalID(table, from, &field, &found) && (!found || setGlobalID(table, field, to));
  // The unlock stands first in the condition so that the lock is released after a failed change
  // too.
  return writeUnlock(changed, __FILE__, __LINE__) && changed;
}
