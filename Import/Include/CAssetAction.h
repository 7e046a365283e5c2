// CAssetAction: one asset action, a named set of the list 'AASt'
// (CAssetActions.h): chains of asset processors ('AAPr'), packers ('AAPa')
// and savers ('AASa'), each a list of module entries ('Pos ' the position
// in the chain, 'UID ' the module's class ID as text, 'MNam' its name,
// 'ShUI' whether to show its user interface, 'Conf' its parameters), the
// asset handling set to use ('UAHS', 'AHS '), the on-error behaviour
// ('OnEr') and a filter by file format ('UFFF', 'FFFL', 'FFEM').
//
// Operations return 1 on success and 0 on failure, recording no error;
// packs handed out carry one reference. Readers with a default give it
// also when the set has no pack at all.

#ifndef C_ASSET_ACTION_H
#define C_ASSET_ACTION_H

#include "CPrefsSet.h"
#include "CStdSet.h"

// The kind of module of a chain.
enum tAssetActionModule : int { kAssetActionProcessor = 0, kAssetActionPacker = 1, kAssetActionSaver = 2 };

class CAssetAction : public CPrefsSet {
 public:
  // What to do with an asset whose file format the filter does not list;
  // carried as stored.
  enum tFileFormatErrorMode : int { kFileFormatErrorDefault = 0 };

  // A new set object over `set` with one reference: 1, or 0 (error 1000
  // when it cannot be allocated).
  static int createAssetAction(CVelmoraSession* session, int childReference, IPack* set, CAssetAction** out);

  // Of the entry at position `index` of the chain of `kind`
  // (getModulePack): 'ShUI' as a flag, 1 whenever the entry or the key
  // cannot be read; 'Conf'; 'UID ' as text and parsed; 'MNam'.
  virtual int getIndModuleShowUI(tAssetActionModule kind, unsigned index, int* show);
  virtual int getIndModuleParameters(tAssetActionModule kind, unsigned index, IPack** parameters);
  virtual int getIndModuleID(tAssetActionModule kind, unsigned index, CXString* id);
  virtual int getIndModuleID(tAssetActionModule kind, unsigned index, _GUID* id);
  virtual int getIndModuleName(tAssetActionModule kind, unsigned index, CXString* name);
  // The entries of the chain; 0 for a missing chain or another kind.
  // Returns 1.
  virtual int getCountModules(tAssetActionModule kind, unsigned* count);
  // 'UAHS' (0) and 'AHS ' (empty); either may be null. Returns 1.
  virtual int getAssetHandlingSet(int* use, CXString* setName);
  // 'OnEr', 'UFFF' as flags, 0.
  virtual int getOnError(int* onError);
  virtual int getUseFileFormatFilter(int* use);
  // Adds the formats of 'FFFL'; fails when it is missing.
  virtual int getFileFormatFilters(CStdSet<CXString>* formats);
  // 'FFEM' as stored, 0.
  virtual int getFileFormatErrorMode(tFileFormatErrorMode* mode);

  // The first entry of the chain of `kind` whose 'Pos ' is `index`
  // (entries without 'Pos ' are passed over). Fails for another kind, a
  // missing chain, no such entry, or an entry that cannot be read.
  int getModulePack(tAssetActionModule kind, unsigned index, IPack** entry);

 private:
  CAssetAction();

  // The chain of `kind`.
  int chainOf(tAssetActionModule kind, IPack** chain);
  int flagOr(unsigned key, int fallback);
};

#endif  // C_ASSET_ACTION_H
