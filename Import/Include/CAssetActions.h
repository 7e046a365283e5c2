// CAssetActions: the asset actions of a session's user (set-list key
// 'AASt', names compared ignoring case; CPrefsSetList.h).

#ifndef C_ASSET_ACTIONS_H
#define C_ASSET_ACTIONS_H

#include "CPrefsSetList.h"

class CAssetAction;

class CAssetActions : public CPrefsSetList {
 public:
  CAssetActions();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createAssetActions(CVelmoraSession* session, int childReference, CAssetActions** out);

  // The set object of the named set (error 33087 when there is none), with
  // one reference; with a null `set` only whether there is one. An empty
  // name gives a new default pack.
  virtual int getSet(const CXString& name, CAssetAction** set);

  // The base content and empty lists of processors 'AAPr', packers 'AAPa'
  // and savers 'AASa'.
  int createDefaultSetPack(IPack** out) override;
};

#endif  // C_ASSET_ACTIONS_H
