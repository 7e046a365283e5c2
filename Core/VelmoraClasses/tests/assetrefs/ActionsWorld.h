// What the native-module and action-manager tests share: a started library
// whose local session's environments hold the asset-store manager of the
// components module over the POSIX file store, the side-car modules
// (SideCarPlugIns.h) and the action modules (ActionPlugIns.h), the XMP
// filter for the filter manager, a private folder of real files, and the
// preferences tree a case gives (asset actions under "/SSET/AASt",
// asset-handling sets under "/SSET/AHST"). Each case runs in a child
// process of its own.

#ifndef VELMORA_CLASSES_TESTS_ACTIONS_WORLD_H
#define VELMORA_CLASSES_TESTS_ACTIONS_WORLD_H

#include <functional>
#include <string>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "IPack.h"
#include "OrvanGUID.h"
#include "TestFolder.h"
#include "assetrefs/ActionSets.h"
#include "session/SessionTestSupport.h"

// The class ID of the XMP filter, a module only the filter manager knows.
inline constexpr _GUID kXmpFilter = {0x814B7531, 0xE7F0, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

struct ActionsWorld {
  explicit ActionsWorld(IPack* preferences = nullptr);
  ~ActionsWorld();

  std::string path(const std::string& name) const { return root + "/" + name; }
  // The native file asset of the file or folder `name` (written with
  // `bytes` when it does not exist; "name/" makes a folder).
  CInterfacePtr<CAsset> asset(const std::string& name, const std::string& bytes = "data");

  StartedLibrary library;
  TestFolder folder;
  // The folder's path with its links resolved, as the store names files.
  const std::string root;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
};

void inActionsWorld(const std::function<void(ActionsWorld&)>& body, IPack* preferences = nullptr);

#endif  // VELMORA_CLASSES_TESTS_ACTIONS_WORLD_H
