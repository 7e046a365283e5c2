// The vault server's options in its option store (VaultSettings.h).

#include "ModuleIdentity.h"
#include "VaultFunctionsU.h"
#include "VaultSettings.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"

namespace {

bool hasValue(IOptions* options, const _GUID& id) {
  int has = 0;
  return options && options->optionHasValue(id, &has) == kcomSuccess && has;
}

bool readString(IOptions* options, const _GUID& id, CXString* out) {
  unsigned short* value = nullptr;
  if (!options || options->getOptionStringValue(id, &value) != kcomSuccess) return false;
  *out = value ? CXString(value) : CXString();
  uStringDispose(value);
  return true;
}

}  // namespace

int getInt32Option(IOptions* options, const _GUID& id, int defaultValue) {
  int value = 0;
  if (!hasValue(options, id) || options->getOptionIntegerValue(id, &value) != kcomSuccess) return defaultValue;
  return value;
}

int getBoolOption(IOptions* options, const _GUID& id, int defaultValue) {
  int value = 0;
  if (!hasValue(options, id) || options->getOptionIntegerValue(id, &value) != kcomSuccess) return defaultValue;
  return value != 0;
}

CXString vaultDefaultSubFolderName() {
  CXString name;
  name.loadRsrc(getModuleRsrcFile(), kVaultDefaultSubFolderResource, getModuleDefaultLanguage());
  return name;
}

CXString getStringOption(IOptions* options, const _GUID& id, unsigned int resourceId) {
  CXString value;
  if (hasValue(options, id) && readString(options, id, &value)) return value;
  value.loadRsrc(getModuleRsrcFile(), resourceId, getModuleDefaultLanguage());
  return value;
}

int vfGetPrefVaultFolderPath(IOptions* options, const _GUID& id, CXString* path) {
  return readString(options, id, path) ? 1 : 0;
}

int vfSetPrefVaultFolderPath(IOptions* options, const _GUID& id, const CXString& path, int* isFolder) {
  *isFolder = !path.isEmpty() && vfFolderExists(path);
  if (!*isFolder) return 1;
  CXString stored = path;
  return options && options->setOptionStringValue(id, const_cast<unsigned short*>(
                                                          stored.getUCharPtrReadOnlyTerminated())) == kcomSuccess;
}

int vfGetVaultFolder(IOptions* options, const _GUID& id, osFileSpec* folder, int* isFolder) {
  CXString path;
  if (!vfGetPrefVaultFolderPath(options, id, &path)) return 0;
  *folder = path;
  *isFolder = !path.isEmpty() && vfFolderExists(path);
  return 1;
}
