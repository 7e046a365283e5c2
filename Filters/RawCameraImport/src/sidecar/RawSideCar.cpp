// The write-back of a camera raw file into its XMP side-car (RawSideCar.h).

#include "sidecar/RawSideCar.h"

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "CommHdlOwner.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "IAssetMetadata.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "InterfaceQueries.h"
#include "StreamDataHandles.h"
#include "SubFilterClassIDs.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "writeback/ReplacedFile.h"

namespace {

// It always returns kcomFailure, so a caller can raise the error and return its result in one
// statement.
tResultCode sideCarError(const char* reason) {
  CXString text(reason);
  uerNoErrorParam(kRawErrorSideCar, &text);
  return kcomFailure;
}

// The side-car of `raw`, made when `create` is set and it is missing.
CInterfacePtr<IAssetAccess> sideCarOf(IUnknown* host, IAssetAccess* raw, int create) {
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host, IID_IAssetStoreMgr);
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetAccess> sideCar;
  // The scope lasts until the function returns, so it covers the call that creates a side-car as
  // well as the lookup. A null result is the only sign of failure here, and rawWriteSideCar turns
  // it into error 8001.
  CuerSilentScope missingIsAnAnswer;
  if (!manager || manager->getModule(CLSID_XmpSidecarBridge, &module) != kcomSuccess) return sideCar;
  const CInterfacePtr<IExternalMetadata> bridge = partOf<IExternalMetadata>(module, IID_IExternalMetadata);
  if (!bridge || bridge->getExternalMetadata(raw, create, &sideCar) != kcomSuccess) sideCar = nullptr;
  return sideCar;
}

// The packet the XMP filter makes of the side-car's with the information's
// values; false when it made none.
bool writtenPacket(CFilterModule* filter, IAssetAccess* sideCar, IAssetInformation* info, CommHdlOwner* packet) {
  CommHdlOwner old;
  CInterfacePtr<IAssetAccess> copy;
  {
    // A new side-car is empty: the XMP filter writes into an empty packet.
    CuerSilentScope emptyIsNoError;
    // The result is not checked: a null handle and a handle of size 0 both lead to the empty XMP
    // asset below.
    getAssetDataHdl(sideCar, old.out());
  }
  const tResultCode made = old.get() && ommGetHdlSize(old.get())
                               ? filter->createAssetAccessFromHdl(old.get(), nullptr, &copy)
                               : filter->createEmptyXMPAsset(&copy);
  // The XMP filter changes only the copy, so the side-car still holds its old packet when any of
  // these steps fails. A packet of size 0 counts as none made.
  return made == kcomSuccess && copy && filter->callSubFilter(CLSID_XMPFilter, copy, 1, info) == kcomSuccess &&
         getAssetDataHdl(copy, packet->out()) && ommGetHdlSize(packet->get());
}

// Commit is reached only when the whole packet has been appended; an earlier failure returns false
// without it.
bool replaceFile(const std::string& path, unsigned char** packet) {
  CReplacedFile file(path);
  return file.begin() && file.append(*packet, ommGetHdlSize(packet)) && file.commit();
}

// Used for a side-car that has no file path. Emptying the stream before the write keeps the tail
// of a longer old packet from following a shorter new one.
bool replaceStream(IAssetAccess* sideCar, unsigned char** packet) {
  CInterfacePtr<IDataStream> stream;
  return sideCar->getDataStream(1, &stream) == kcomSuccess && stream && stream->setPos(0) == kcomSuccess &&
         stream->setSize(0) == kcomSuccess && stream->write(*packet, ommGetHdlSize(packet)) == kcomSuccess &&
         stream->flush() == kcomSuccess;
}

}  // namespace

tResultCode rawWriteSideCar(CFilterModule* filter, IUnknown* host, IAssetAccess* raw, IAssetInformation* info) {
  if (!raw || !info) return kcomFailure;
  CInterfacePtr<IAssetAccess> sideCar = sideCarOf(host, raw, 0);
  // Remembers that the first lookup, which may not create, found nothing. Only a side-car made by
  // this call may be deleted below; one that was there before is kept whatever fails.
  const bool made = !sideCar;
  if (made) sideCar = sideCarOf(host, raw, 1);
  if (!sideCar) return sideCarError("The raw file's XMP side-car cannot be found or made.");
  CommHdlOwner packet;
  const bool filled = writtenPacket(filter, sideCar, info, &packet);
  const std::string path = CReplacedFile::pathOf(sideCar);
  bool written = false;
  if (filled) {
    written = path.empty() ? replaceStream(sideCar, packet.get()) : replaceFile(path, packet.get());
  }
  // This covers both a packet that was not made and one that was not written, and it runs before
  // the write error is raised.
  if (!written && made) {
    CuerSilentScope keepTheFirstError;
    sideCar->deleteAsset();
  }
  if (!filled) return kcomFailure;
  return written ? kcomSuccess : sideCarError("The raw file's XMP side-car cannot be written.");
}
