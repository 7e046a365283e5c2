// The converter component's halves of remote conversion (PixelRecast.h,
// RemoteConversion.h).

#include "CCthLockGuard.h"
#include "IDataStream.h"
#include "PixelRecast.h"
#include "RemoteConversion.h"
#include "StreamDataHandles.h"
#include "comsComponentsFactory.h"

// Serves remote conversion requests and issues them. An incoming request is checked for its module
// class, parsed and converted under m_serverLock, so one object runs one such conversion at a
// time; the result is a temporary stream. handleMessage takes the same path, then copies that
// stream into the caller's answer once the lock has been released. The outgoing half gathers the
// object's managers and remote modules and passes them on.
tResultCode CPixelRecast::handleOpenDataStream(const _GUID& moduleClassID, IDataStream* request,
                                               IDataStream** reply) {
  *reply = nullptr;
  if (moduleClassID != CLSID_PixelRecast || !m_storeMgr) return kcomFailure;
  CCthLockGuard<CCthSimpleLock> oneConversionAtATime(m_serverLock);
  tConversionRequest read;
  if (!readConversionRequest(request, m_storeMgr, &read)) return kcomFailure;
  return handleConvertLocal(read, reply);
}

tResultCode CPixelRecast::handleConvertLocal(const tConversionRequest& request, IDataStream** reply) {
  CInterfacePtr<IRemoteModule3> remote;
  m_storeMgr->QueryInterface(IID_IRemoteModule3, reinterpret_cast<void**>(&remote));
  if (!isLocalAsset(request.asset, remote)) return kcomFailure;
  CInterfacePtr<IDataStream> converted;
  // With null information, convertLocalAsset uses what the filters read from the asset. Conversion
  // leaves the position wherever writing ended, hence the rewind before the stream is handed over.
  if (createTempFileStreamInstance(&converted) != kcomSuccess ||
      !convertLocalAsset(request.asset, nullptr, request.iptc, request.xmp, request.parameters, converted) ||
      converted->setPos(0) != kcomSuccess)
    return kcomFailure;
  *reply = converted.detach();
  return kcomSuccess;
}

tResultCode CPixelRecast::handleMessage(const _GUID& moduleClassID, IDataStream* request, IDataStream* answer) {
  CInterfacePtr<IDataStream> reply;
  if (!answer || handleOpenDataStream(moduleClassID, request, &reply) != kcomSuccess) return kcomFailure;
  return reply->setPos(0) == kcomSuccess && answer->setPos(0) == kcomSuccess && answer->setSize(0) == kcomSuccess &&
                 copyStream(reply, answer)
             ? kcomSuccess
             : kcomFailure;
}

int CPixelRecast::callRemoteModule(IAssetAccess*, IAssetInformation* information, const CXString& parameters,
                                   IDataStream* output) {
  const tRemoteConversionHosts hosts = {m_storeMgr, m_filterMgr, m_remoteModule, m_remoteModule4};
  // The leading :: is needed because this member hides the free function of the same name.
  return ::callRemoteModule(hosts, information, parameters, output);
}
