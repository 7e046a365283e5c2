// What every metadata bridge's tests check of the frame it is built on
// (CMetadataBridgeFrame.h): the store operations a bridge refuses and the
// answers of its plug-in module. The conversion to an asset collection is
// left to each bridge's test, as bridges refuse it differently; so is the
// answer of the setup dialog (`setupAnswer`), which shows nothing either
// way.

#ifndef BRIDGE_FRAME_CHECKS_H
#define BRIDGE_FRAME_CHECKS_H

#include <gtest/gtest.h>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"

inline void expectTheFrameRefusesTheStoreOperations(IPlugInModule* plugIn, IAssetStore* store,
                                                    tResultCode setupAnswer = kcomNotImplemented) {
  unsigned count = 0, version = 0;
  _GUID relation;
  unsigned short *name = nullptr, *inverse = nullptr;
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccessCollection> assets;
  int can = 5, changed = 5;
  const struct {
    const char* operation;
    tResultCode result;
    tResultCode expected;
  } cases[] = {
      {"countSupportedRelations", store->countSupportedRelations(&count), kcomNotImplemented},
      {"getIndSupportedRelation", store->getIndSupportedRelation(0, &relation), kcomNotImplemented},
      {"getRelationNames", store->getRelationNames(ID_AssetRelationContains, 0, &name, &inverse), kcomNotImplemented},
      {"createAssetRef", store->createAssetRef(nullptr, &ref), kcomNotImplemented},
      {"createAssetRefFromStream", store->createAssetRefFromStream(nullptr, &ref), kcomNotImplemented},
      {"createAssetAccess", store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access), kcomNotImplemented},
      {"browseForAsset", store->browseForAsset(0, nullptr, &access), kcomNotImplemented},
      {"browseForMultipleAssets", store->browseForMultipleAssets(0, nullptr, &assets), kcomNotImplemented},
      {"createTempAssetAccess", store->createTempAssetAccess(nullptr, IID_IUnixFileAssetAccess, &access),
       kcomNotImplemented},
      {"writeAssetInformation", store->writeAssetInformation(nullptr, nullptr), kcomNotImplemented},
      {"canBrowseForAsset", store->canBrowseForAsset(0), 1},
      {"canBrowseForMultipleAssets", store->canBrowseForMultipleAssets(0), 1},
      {"canCreateAssetRef", store->canCreateAssetRef(), 1},
      {"canConvertToAssetAccessCollection", store->canConvertToAssetAccessCollection(nullptr, &can), 0},
      {"hasSetup", plugIn->hasSetup(), 1},
      {"showSetupDialog", plugIn->showSetupDialog(&changed), setupAnswer},
      {"showAboutDialog", plugIn->showAboutDialog(), 0},
      {"getVersion", plugIn->getVersion(&version), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.result) << c.operation;
  EXPECT_EQ(0, can);
  EXPECT_EQ(0, changed);
  EXPECT_EQ(1u, version);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(access);
}

#endif  // BRIDGE_FRAME_CHECKS_H
