// The class-library asset of a served asset access (AssetServerPixmap.h).

#include "assetstoremgr/AssetServerPixmap.h"

#include "CAsset.h"
#include "CVelmoraSession.h"
#include "common/ComponentCalls.h"

// Wraps an asset access as a class-library asset on the process's local session; without an access
// or a session nothing is made and *out stays null.
int CAssetServerPixmap::newObject(IAssetAccess* access, CAsset** out) {
  *out = nullptr;
  if (!access) return uerNoError(kgdbErrInvalidArgument);
  CVelmoraSession* session = nullptr;
  if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session) return 0;
  const int made = CAsset::newObject(nullptr, session, nullptr, access, 0, out);
  // The session is released whether or not the asset was made.
  session->Release();
  return made;
}
