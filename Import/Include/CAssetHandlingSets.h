// CAssetHandlingSets: the asset-handling sets of a session's user (set-list
// key 'AHST', names compared exactly; CPrefsSetList.h), each handed out as a
// CAssetHandlingSet. Besides the stored sets it knows the user-manager set,
// which is never stored: built anew on each request, it activates only the
// user-record filter and the user-record metadata bridge, as loaded in the
// session's default application environment.
//
// Operations return 1 on success and 0 on failure; objects and packs handed
// out carry one reference.

#ifndef C_ASSET_HANDLING_SETS_H
#define C_ASSET_HANDLING_SETS_H

#include "CAssetHandlingSet.h"
#include "CPrefsSetList.h"

class IFilter1;

// The name of the user-manager set, matched ignoring case.
inline constexpr char kUserManagerSetName[] = "{835E54C8-9044-481e-A1B3-E38195471F57}";

class CAssetHandlingSets : public CPrefsSetList {
 public:
  CAssetHandlingSets();

  // The bound list: 1, or 0 (error 1000 when it cannot be allocated).
  static int createAssetHandlingSets(CVelmoraSession* session, int childReference, CAssetHandlingSets** out);

  // A new set pack holding only an empty 'SNam'.
  int createDefaultSetPack(IPack** out) override;

  // The set object of `name`: the user-manager set for its name in any
  // letter case, else the stored set of exactly that name (error 33087 when
  // there is none). With a null `set` only whether there is one. An empty
  // name gives the default set of the server list, else a set over a new
  // default pack; without `set` it fails.
  virtual int getSet(const CXString& name, CAssetHandlingSet** set);
  // The set object of the server list's default set; fails when none.
  virtual int getDefaultSet(CAssetHandlingSet** set);

  // The user-manager set's pack: 'SNam', 'IDEF' 0, 'CUnF' 0, 'AANF' 0,
  // 'AHFo' the user-record filter's formats and 'AAMD' the user-record
  // metadata bridge. Fails when either module is not loaded.
  int getUserManagerSet(IPack** out);
  // A list with one format entry per format of the loaded filter module
  // with that class ID (braced text): 'FAct' 1, 'FIDX' its index, 'FSta' 1,
  // 'UID ' the given text, 'FFFN' its name in the library's language (else
  // the module's default), 'FFFE' and 'FFMT' its default extension and
  // Macintosh type.
  int getFormatList(const char* filterClassID, IPack** out);
  int getIndFormatPack(IFilter1* filter, const char* filterClassID, unsigned index, IPack** out);
  // A list with the one module entry of the loaded asset-store, processor
  // or metadata module with that class ID: 'UID ' the given text, 'APMA' 1,
  // 'MNam' its name in the library's language (else its default).
  int getModuleList(const char* moduleClassID, IPack** out);
};

#endif  // C_ASSET_HANDLING_SETS_H
