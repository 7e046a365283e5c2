// CPrefsGeneralModules and its kinds: readers over one module list of an
// asset-handling set's pack, one record per module: 'UID ' (the module's
// class ID in braced text), 'MNam' (its name) and 'APMA' (active when
// non-zero or missing).
//
// | Class                  | Key    | Object-heap type name          |
// |------------------------|--------|--------------------------------|
// | CPrefsGeneralModules   | 'AGPM' | "PreferencesGeneralModules"    |
// | CPrefsFilters          | 'AHFi' | "PreferencesFilters"           |
// | CPrefsMetadataBridges  | 'AAMD' | "PreferencesMetadataBridges"   |
// | CPrefsAssetProcessors  | 'AAAP' | "PreferencesAssetProcessors"   |
// | CPrefsAssetStorages    | 'AAAS' | "PreferencesAssetStorages"     |
//
// Operations return 1 on success and 0 on failure; objects handed out carry
// one reference. The readers change nothing and record no errors.

#ifndef C_PREFS_GENERAL_MODULES_H
#define C_PREFS_GENERAL_MODULES_H

#include "CBasePrefs.h"
#include "OrvanGUID.h"

class CPrefsGeneralModules : public CBasePrefs {
 public:
  // The reader of the set's 'AGPM'; fails when the set has none (error
  // 1000 when no object can be allocated).
  static int createGeneralModules(CVelmoraSession* session, int childReference, IPack* setPack,
                                  CPrefsGeneralModules** out);

  // Binds to `session` and takes the set's list under `listKey`; fails for
  // a null set or a set without that list.
  int initialize(CVelmoraSession* session, int childReference, IPack* setPack, unsigned listKey);

  virtual int countModules(unsigned int* count);
  // Never fails: an entry that cannot be read, has no 'APMA' or whose
  // 'APMA' cannot be read counts as active.
  virtual int getIndModuleIsActive(unsigned int index, int* active);
  virtual int getIndModuleName(unsigned int index, CXString* name);
  virtual int getIndModuleID(unsigned int index, CXString* id);
  // The ID text read as a braced GUID.
  virtual int getIndModuleID(unsigned int index, _GUID* id);
  // The entry record at `index`, below the count.
  int getIndPack(unsigned int index, IPack** entry);

 protected:
  explicit CPrefsGeneralModules(const char* typeName);

 private:
  int getIndString(unsigned int index, unsigned key, CXString* text);
};

class CPrefsFilters : public CPrefsGeneralModules {
 public:
  CPrefsFilters();
  static int createFilters(CVelmoraSession* session, int childReference, IPack* setPack, CPrefsFilters** out);
};

class CPrefsMetadataBridges : public CPrefsGeneralModules {
 public:
  CPrefsMetadataBridges();
  static int createMetadataBridges(CVelmoraSession* session, int childReference, IPack* setPack,
                                   CPrefsMetadataBridges** out);
};

class CPrefsAssetProcessors : public CPrefsGeneralModules {
 public:
  CPrefsAssetProcessors();
  static int createAssetProcessors(CVelmoraSession* session, int childReference, IPack* setPack,
                                   CPrefsAssetProcessors** out);
};

class CPrefsAssetStorages : public CPrefsGeneralModules {
 public:
  CPrefsAssetStorages();
  static int createAssetStorages(CVelmoraSession* session, int childReference, IPack* setPack,
                                 CPrefsAssetStorages** out);
};

#endif  // C_PREFS_GENERAL_MODULES_H
