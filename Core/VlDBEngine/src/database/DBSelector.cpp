// The engine's database selector (DBSelector.h).

#include "database/DBSelector.h"

#include <filesystem>
#include <new>

#include "common/AdoptInterface.h"
#include "CGUIDUtils.h"
#include "common/ResultFlags.h"
#include "ComponentCategories.h"
#include "schema/DefaultLayout.h"
#include "common/EngineStrings.h"
#include "IFileRef.h"
#include "IVleDB.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "uerErrors.h"

namespace {

const _GUID kSelectorCategories[] = {CATID_DBSelector};

// `object`'s interface `iid` into *out (8016 when it has none).
template <class Interface>
int queryRequired(IUnknown* object, const _GUID& iid, Interface** out) {
  if (!object) return uerNoError(kdbeErrNoObject);
  return (ok(object->QueryInterface(iid, reinterpret_cast<void**>(out))) && *out) || uerNoError(kdbeErrNoInterface);
}

int fileRefOf(const CXString& path, IFileRef** file) {
  CInterfacePtr<IFileRef> made;
  if (!ok(createFileRefInstance(&made)) || !ok(made->setNativePath(&path))) return 0;
  *file = made.detach();
  return 1;
}

// A new catalog database object asked for `iid`.
template <class Interface>
int newDatabase(const _GUID& iid, Interface** out) {
  return adopt(new (std::nothrow) CVleDatabaseObject, iid, out);
}

// Whether `file` and the catalog file of `database` are one file, however
// their paths are spelled; a file that does not exist is no catalog's.
int isCatalogFile(IDatabase* database, IFileRef* file, int* same) {
  CInterfacePtr<IFileRef> catalog;
  CXString catalogPath, path;
  int found = 0;
  *same = 0;
  if (!ok(database->getFilePath(&catalog, &found)) || !ok(file->getNativePath(&path))) return 0;
  if (!found || !ok(catalog->getNativePath(&catalogPath))) return 1;
  std::error_code unresolved;
  *same = std::filesystem::equivalent(path.getCharBuf(), catalogPath.getCharBuf(), unresolved);
  return 1;
}

// Refuses a backup target that may not be replaced: a folder (error 2) and
// a file that is open, such as another catalog of this process (2010), each
// with the path. A target that does not exist yet is fine.
int mayReplaceWithBackup(IFileRef* target, const CXString& path) {
  int exists = 0;
  if (!ok(target->fileExists(&exists))) return 0;
  if (!exists) return 1;
  CXString parameter = path;
  std::error_code unresolved;
  if (std::filesystem::is_directory(path.getCharBuf(), unresolved)) {
    return uerNoErrorParam(kdbeErrBadArgument, &parameter);
  }
  int open = 0;
  if (!ok(target->fileIsOpen(&open))) return 0;
  return !open || uerNoErrorParam(kdbeErrFileInUse, &parameter);
}

// A reference to a name beside `target` that nothing uses yet, "." + the
// target's name + "." + a random number, where a backup is written before
// it takes the target's name.
int nameBeside(IFileRef* target, IFileRef** fresh) {
  CInterfacePtr<IFileRef> folder;
  CXString name;
  _GUID guid;
  if (!ok(target->getDirectory(&folder)) || !ok(target->getFileName(&name)) || !CGUIDUtils::createGUID(&guid)) {
    return 0;
  }
  CXString hidden = CXString(".") + name + CXString(".") + CXString(guid).substring(1, 8);
  if (!ok(folder->appendFileOrFolder(&hidden))) return 0;
  *fresh = folder.detach();
  return 1;
}

}  // namespace

// ---- The IDBSelector part of every selector

CCommonDBSelector::CCommonDBSelector() { increaseModuleUsage(__FILE__, __LINE__); }

CCommonDBSelector::~CCommonDBSelector() { decreaseModuleUsage(__FILE__, __LINE__); }

ORVAN_IMPLEMENT_IUNKNOWN(CCommonDBSelector, IDBSelector)

#define DB_SELECTOR_FORWARD(Class, Part, name, parameters, arguments) \
  tResultCode Class::X##Part::name parameters {                       \
    ORVAN_METHOD_PROLOGUE(Class, Part);                               \
    return comResultOf(pThis->name arguments);                        \
  }
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, getClassID, (_GUID * clsid), (clsid))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, getDisplayName, (CXString * name), (name))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, browseForCreate, (CXString * path, int* flag), (path, flag))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, create, (const CXString& path, IDatabase** database),
                    (path, database))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, browseForOpen, (CXString * path, int* flag), (path, flag))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, open,
                    (const CXString& path, int isUsersCatalog, IDatabase** database),
                    (path, isUsersCatalog, database))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, clone,
                    (IDatabase * source, const CXString& path, IDatabase** database), (source, path, database))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, backup,
                    (IDatabase * database, const CXString& path, IProgress* progress), (database, path, progress))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, copy,
                    (IDatabase * source, const CXString& path, IProgress* progress), (source, path, progress))
DB_SELECTOR_FORWARD(CCommonDBSelector, IDBSelector, canOpen, (const CXString& path, int* can), (path, can))

// ---- The engine's selector

ORVAN_BEGIN_INTERFACE_MAP(CDBSelector, CCommonDBSelector)
ORVAN_INTERFACE_PART(CDBSelector, IID_IDBSelector, IDBSelector)
ORVAN_INTERFACE_PART(CDBSelector, IID_IVleDBCommandsSilent, IVleDBCommandsSilent)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CDBSelector, CLSID_CDBSelector_vle, "Orvan.vle.DBSelector.1",
                          "Velmora engine database selector", 1, kSelectorCategories)

ORVAN_IMPLEMENT_IUNKNOWN(CDBSelector, IVleDBCommandsSilent)

DB_SELECTOR_FORWARD(CDBSelector, IVleDBCommandsSilent, create, (IFileRef * file, IDatabase** database),
                    (file, database))
DB_SELECTOR_FORWARD(CDBSelector, IVleDBCommandsSilent, open,
                    (IFileRef * file, int isUsersCatalog, IDatabase** database), (file, isUsersCatalog, database))
DB_SELECTOR_FORWARD(CDBSelector, IVleDBCommandsSilent, clone,
                    (IDatabase * source, IFileRef* file, IDatabase** database), (source, file, database))
DB_SELECTOR_FORWARD(CDBSelector, IVleDBCommandsSilent, backup,
                    (IDatabase * database, IFileRef* file, IProgress* progress), (database, file, progress))
DB_SELECTOR_FORWARD(CDBSelector, IVleDBCommandsSilent, copy,
                    (IDatabase * source, IFileRef* file, IProgress* progress), (source, file, progress))
#undef DB_SELECTOR_FORWARD

int CDBSelector::getClassID(_GUID* clsid) {
  *clsid = CLSID_CDBSelector_vle;
  return 1;
}

int CDBSelector::getDisplayName(CXString* name) {
  *name = dbeModuleString(kdbeStrSelectorName);
  return 1;
}

// The selector has no user interface to ask with.
int CDBSelector::browseForCreate(CXString*, int*) { return 0; }

int CDBSelector::browseForOpen(CXString*, int*) { return 0; }

// ---- Path forms

int CDBSelector::create(const CXString& path, IDatabase** database) {
  CInterfacePtr<IFileRef> file;
  return fileRefOf(path, &file) && create(file, database);
}

int CDBSelector::open(const CXString& path, int isUsersCatalog, IDatabase** database) {
  CInterfacePtr<IFileRef> file;
  return fileRefOf(path, &file) && open(file, isUsersCatalog, database);
}

int CDBSelector::clone(IDatabase* source, const CXString& path, IDatabase** database) {
  CInterfacePtr<IFileRef> file;
  return fileRefOf(path, &file) && clone(source, file, database);
}

int CDBSelector::backup(IDatabase* database, const CXString& path, IProgress* progress) {
  CInterfacePtr<IFileRef> target, fresh;
  int same = 0, written = 0;
  if (!database) return uerNoError(kdbeErrNoObject);
  if (!fileRefOf(path, &target) || !isCatalogFile(database, target, &same)) return 0;
  if (same) {
    CXString parameter = path;
    return uerNoErrorParam(kdbeErrBadArgument, &parameter);
  }
  if (!mayReplaceWithBackup(target, path) || !nameBeside(target, &fresh) || !backup(database, fresh, progress)) {
    return 0;
  }
  // A cancelled backup has removed its file: the target stays as it was.
  CXString from, to;
  if (!ok(fresh->fileExists(&written)) || !written) return 1;
  if (ok(fresh->getNativePath(&from)) && ok(target->getNativePath(&to)) && ofiRenameFolder(from, to)) {
    const CuerSilentScope silent;
    ofiSyncFolderOf(to);  // the backup is in place; a failure only leaves its name to the system
    return 1;
  }
  const CuerSilentScope silent;
  fresh->deleteFile();
  return 0;
}

int CDBSelector::copy(IDatabase* source, const CXString& path, IProgress* progress) {
  CInterfacePtr<IFileRef> file;
  return fileRefOf(path, &file) && copy(source, file, progress);
}

int CDBSelector::canOpen(const CXString& path, int* can) {
  const CuerSilentScope silent;
  CInterfacePtr<IFileRef> file;
  unsigned type = 4;
  *can = fileRefOf(path, &file) && queryFileType(file, &type) && (type == 0 || type == 1);
  return 1;
}

// ---- File-reference forms

int CDBSelector::queryFileType(IFileRef* file, unsigned* type) {
  CInterfacePtr<IVleDB> database;
  if (!newDatabase(IID_IVleDB, &database)) return uerNoError(kdbeErrNoDatabaseClass);
  return ok(database->getFileType(file, type));
}

int CDBSelector::create(IFileRef* file, IDatabase** database) {
  CInterfacePtr<IDatabasePrivate> layout;
  return adopt(new (std::nothrow) CDefaultLayout, IID_IDatabasePrivate, &layout) && clone(layout, file, database);
}

int CDBSelector::open(IFileRef* file, int isUsersCatalog, IDatabase** database) {
  unsigned type = 4;
  if (!queryFileType(file, &type)) return 0;
  if (type != 0) return uerNoError(kdbeErrNotCatalogFile);
  CInterfacePtr<IVleDB> opened;
  CInterfacePtr<IDatabase> catalog;
  // A failed open has closed the object already.
  if (!newDatabase(IID_IVleDB, &opened) || !ok(opened->initFromPath(file, isUsersCatalog)) ||
      !queryRequired(opened, IID_IDatabase, &catalog)) {
    return 0;
  }
  *database = catalog.detach();
  return 1;
}

int CDBSelector::clone(IDatabase* source, IFileRef* file, IDatabase** database) {
  CInterfacePtr<IDatabasePrivate> tables;
  return queryRequired(source, IID_IDatabasePrivate, &tables) && clone(tables, file, database);
}

int CDBSelector::clone(IDatabasePrivate* source, IFileRef* file, IDatabase** database) {
  CInterfacePtr<IVleDB> made;
  CInterfacePtr<IDatabase> catalog;
  if (!newDatabase(IID_IVleDB, &made) || !queryRequired(made, IID_IDatabase, &catalog)) return 0;
  // A failed clone has closed the new catalog.
  if (!ok(made->cloneFrom(source, file))) return 0;
  *database = catalog.detach();
  return 1;
}

int CDBSelector::backup(IDatabase* database, IFileRef* file, IProgress* progress) {
  CInterfacePtr<IVleDB> catalog;
  return queryRequired(database, IID_IVleDB, &catalog) && ok(catalog->backup(file, progress));
}

int CDBSelector::copy(IDatabase* source, IFileRef* file, IProgress* progress) {
  CInterfacePtr<IVleDB> made;
  CInterfacePtr<IDatabase> catalog;
  int canceled = 0;
  if (!newDatabase(IID_IVleDB, &made)) return 0;
  int copied = ok(made->copyFrom(source, file, progress, &canceled)) && queryRequired(made, IID_IDatabase, &catalog);
  // The copy is not handed out: the caller opens it when it needs it.
  copied = copied && ok(catalog->close());
  if (!canceled) return copied;
  // A cancelled copy has removed its file already; one left behind goes.
  int exists = 0;
  return ok(file->fileExists(&exists)) && (!exists || ok(file->deleteFile())) && copied;
}
