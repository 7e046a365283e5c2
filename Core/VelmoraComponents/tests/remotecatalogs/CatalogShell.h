// An engine catalog seen through a shell: it passes every catalog operation
// to the catalog it wraps, except what the test takes away. Without file it
// answers no file path and refuses IVleDB (and counts how often IVleDB was
// asked for); refusing renames, its setName fails as a write lock the
// engine cannot take. Other interfaces are the wrapped catalog's. It lives
// on the test's stack and never deletes itself.

#ifndef VELMORACOMPONENTS_TESTS_CATALOG_SHELL_H
#define VELMORACOMPONENTS_TESTS_CATALOG_SHELL_H

#include <atomic>

#include "IDatabase.h"
#include "IVleDB.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

#define CATALOG_SHELL_PASSES(name, parameters, arguments) \
  tResultCode name parameters override { return m_wrapped->name arguments; }

class CatalogShell final : public IDatabase {
 public:
  struct tRemoved {
    bool file = true;  // and the engine interface
    bool rename = false;
  };
  CatalogShell(IDatabase* wrapped, tRemoved removed) : m_wrapped(wrapped), m_removed(removed) {}
  CatalogShell(const CatalogShell&) = delete;
  CatalogShell& operator=(const CatalogShell&) = delete;

  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDatabase) {
      *out = static_cast<IDatabase*>(this);
      return kcomSuccess;
    }
    if (iid == IID_IVleDB && m_removed.file) {
      ++engineAsked;
      return kcomNoInterface;
    }
    return m_wrapped->QueryInterface(iid, out);
  }

  tResultCode getFilePath(IFileRef** file, int* found) override {
    if (!m_removed.file) return m_wrapped->getFilePath(file, found);
    *file = nullptr;
    *found = 0;
    return kcomSuccess;
  }
  tResultCode setName(const CXString& name) override {
    if (!m_removed.rename) return m_wrapped->setName(name);
    uerNoError(kgdbErrLockFailed);
    return kcomFailure;
  }

  CATALOG_SHELL_PASSES(setID, (int id), (id))
  CATALOG_SHELL_PASSES(getID, (int* id), (id))
  CATALOG_SHELL_PASSES(isReadOnly, (int* value), (value))
  CATALOG_SHELL_PASSES(isDamaged, (int* value), (value))
  CATALOG_SHELL_PASSES(isBrowseable, (int* value), (value))
  CATALOG_SHELL_PASSES(getSelectorClassID, (_GUID * clsid), (clsid))
  CATALOG_SHELL_PASSES(getName, (CXString * name), (name))
  CATALOG_SHELL_PASSES(getLocationString, (CXString * location), (location))
  CATALOG_SHELL_PASSES(createRecordBrowser, (IQuery * query, IIDList* ids, IRecordBrowser** browser),
                              (query, ids, browser))
  CATALOG_SHELL_PASSES(createCollection, (IQuery * query, IQuery* second, IQuery* third, ICollection** made),
                              (query, second, third, made))
  CATALOG_SHELL_PASSES(getTable, (const CXString& name, ITable** table), (name, table))
  CATALOG_SHELL_PASSES(getStringListTable, (const CXString& name, IStringListTable** list), (name, list))
  CATALOG_SHELL_PASSES(getIDPairTable, (const CXString& name, IIDPairTable** table), (name, table))
  CATALOG_SHELL_PASSES(readCategoryTree, (IPack * *tree), (tree))
  CATALOG_SHELL_PASSES(writeCategoryTree, (IPack * tree), (tree))
  CATALOG_SHELL_PASSES(createTableWithFieldProperties, (const CXString& name, ITable** table), (name, table))
  CATALOG_SHELL_PASSES(createStringListTable, (const CXString& name, IStringListTable** list), (name, list))
  CATALOG_SHELL_PASSES(createIDPairTable, (const CXString& name, IIDPairTable** table), (name, table))
  CATALOG_SHELL_PASSES(deleteTable, (const CXString& name), (name))
  CATALOG_SHELL_PASSES(verifyTableName, (const CXString& name, CXString* stored), (name, stored))
  CATALOG_SHELL_PASSES(canCompress, (int* can), (can))
  CATALOG_SHELL_PASSES(compress, (IProgress * progress), (progress))
  CATALOG_SHELL_PASSES(canRepair, (int* can), (can))
  CATALOG_SHELL_PASSES(canRebuild, (int* can), (can))
  CATALOG_SHELL_PASSES(repair, (IProgress * progress), (progress))
  CATALOG_SHELL_PASSES(rebuild, (IProgress * progress), (progress))
  CATALOG_SHELL_PASSES(canBackup, (int* can), (can))
  CATALOG_SHELL_PASSES(backup, (const CXString& path, IProgress* progress), (path, progress))
  CATALOG_SHELL_PASSES(canMigrate, (int* can), (can))
  CATALOG_SHELL_PASSES(migrate, (IProgress * progress), (progress))
  CATALOG_SHELL_PASSES(close, (), ())
  CATALOG_SHELL_PASSES(doIdle, (int* didWork), (didWork))
  CATALOG_SHELL_PASSES(isAccessible, (int* accessible), (accessible))
  CATALOG_SHELL_PASSES(sendServerModuleMessage,
                              (const CXString& module, const CXString& message, const CXString& table,
                               CXString* reply),
                              (module, message, table, reply))
  CATALOG_SHELL_PASSES(sendServerModuleMessage,
                              (const CXString& module, const unsigned char* bytes, unsigned length,
                               unsigned char** reply),
                              (module, bytes, length, reply))
  CATALOG_SHELL_PASSES(getProperties, (int kind, IPack** properties), (kind, properties))
  CATALOG_SHELL_PASSES(setProperties, (int kind, IPack* properties), (kind, properties))

  std::atomic<int> engineAsked{0};

 private:
  IDatabase* const m_wrapped;
  const tRemoved m_removed;
};

#undef CATALOG_SHELL_PASSES

#endif  // VELMORACOMPONENTS_TESTS_CATALOG_SHELL_H
