// Remote path requests (RemotePathRequests.h), mapped through the
// file-sharing information.

#include "RemotePathRequests.h"

#include "CFileSharingInfo.h"
#include "CPackOwner.h"
#include "CPackUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "UnixFileAssetRef.h"
#include "ofiFiles.h"
#include "upkPack.h"

namespace {

constexpr u32 kUserKey = "User"_4cc;
constexpr u32 kWindowsPathKey = "WPth"_4cc;
constexpr u32 kMacServerKey = "MSrv"_4cc;
constexpr u32 kMacVolumeKey = "MVol"_4cc;
constexpr u32 kMacPathKey = "MPat"_4cc;

}  // namespace

int getStringFromPack(unsigned char** pack, u32 key, CXString* text) {
  unsigned char has = 0;
  return upkRecHasKey(pack, key, &has) && has && upkRecGetCXString(pack, key, text);
}

int handleWindowsMessage(CFileSharingInfo* sharing, unsigned char** request, unsigned char*** reply) {
  CXString user, unc, text;
  char path[kofiPathBufferSize];
  return getStringFromPack(request, kUserKey, &user) && getStringFromPack(request, kWindowsPathKey, &unc) &&
         sharing->mapToUnixPath(unc, path, &text) && createUnixRefPack(&user, path, text, reply);
}

int handleMacintoshMessage(CFileSharingInfo* sharing, unsigned char** request, unsigned char*** reply) {
  CXString user, server, volume, macPath, text;
  char path[kofiPathBufferSize];
  return getStringFromPack(request, kUserKey, &user) && getStringFromPack(request, kMacServerKey, &server) &&
         getStringFromPack(request, kMacVolumeKey, &volume) && getStringFromPack(request, kMacPathKey, &macPath) &&
         sharing->mapToUnixPath(server, volume, macPath, path, &text) && createUnixRefPack(&user, path, text, reply);
}

tResultCode handleRemotePathRequest(CFileSharingInfo* sharing, IDataStream* in, IDataStream* out) {
  if (!out || out->setSize(0) != kcomSuccess) return kcomFailure;
  CPackOwner request, reply;
  if (!in || !CPackUtils::readPackFromDataStream(in, &request.pack)) return kcomFailure;
  unsigned char windows = 0;
  if (!upkRecHasKey(request.pack, kWindowsPathKey, &windows)) return kcomFailure;
  const int answered = windows ? handleWindowsMessage(sharing, request.pack, &reply.pack)
                               : handleMacintoshMessage(sharing, request.pack, &reply.pack);
  if (!answered) return kcomFailure;
  if (!CPackUtils::writePackToDataStream(reply.pack, out)) {
    out->setSize(0);
    return kcomFailure;
  }
  return kcomSuccess;
}
