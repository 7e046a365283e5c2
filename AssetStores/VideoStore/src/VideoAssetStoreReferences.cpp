// CVideoAssetStore (VideoAssetStore.h): the shot references it hands out
// and reads back (VideoAssetRef.h), and the streaming address of a
// catalogued video or shot (StreamingServerURL.h), read from the item's
// asset reference through the class library.

#include <new>

#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "StreamingServerURL.h"
#include "VideoAssetRef.h"
#include "VideoAssetStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

// A new reference readied by `init`, handed out as IAssetRef.
template <class Init>
bool newShotReference(const Init& init, IAssetRef** out) {
  // The non-throwing form turns a lack of memory into a null pointer, reported as an error below
  // instead of as an exception.
  CVideoAssetRef* const reference = new (std::nothrow) CVideoAssetRef;
  if (!reference) {
    uerNoError(kOutOfMemory);
    return false;
  }
  const bool made = init(reference) == kcomSuccess &&
                    reference->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Gives up the reference held since creation. After success the one obtained by the query keeps
  // the object alive; after a failure nothing else holds it and it goes away here.
  reference->ExternalRelease();
  return made;
}

// A text the reference hands out, taken over.
template <class Read>
bool takeText(Read read, CXString* text) {
  unsigned short* units = nullptr;
  const bool read_ = read(&units) == kcomSuccess && units;
  if (read_) *text = CXString(units);
  // Runs whether or not the text was accepted, so a failing read that still delivered one does not
  // leak it.
  uStringDispose(units);
  return read_;
}

// The first of the item's asset name and record name that it holds.
bool itemName(CItem* item, CXString* name) {
  for (const _GUID* field : {&g_fidAssetName, &g_fidRecordName}) {
    int has = 0;
    // The first field that holds a value decides: if reading it fails, the record name is not
    // tried in its place.
    if (item->hasValue(*field, &has) && has) return item->getStringValue(*field, name) != 0;
  }
  return false;
}

}  // namespace

// On success the caller owns a reference to both the shot reference and the host access; on
// failure both outputs are null.
tResultCode CVideoAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  *out = nullptr;
  *host = nullptr;
  CInterfacePtr<IVideoAssetAccess> shot;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  // The host is fetched last, so a failure in the earlier tests leaves nothing to release.
  if (!access || access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) != kcomSuccess ||
      access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
      inAsset->getHostAssetAccess(host) != kcomSuccess) {
    return kcomNotImplemented;
  }
  if (newShotReference([&](CVideoAssetRef* reference) { return reference->initialize(access, m_manager); }, out)) {
    return kcomSuccess;
  }
  // The host was already obtained when the making of the reference failed, so it has to be
  // released before the pointer is cleared.
  if (*host) (*host)->Release();
  *host = nullptr;
  return kcomNotImplemented;
}

tResultCode CVideoAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  const bool made = newShotReference(
      [&](CVideoAssetRef* reference) {
        // No access is given, because the content comes from the stream. Loading follows only
        // after a successful initialize, which hands over the manager.
        const tResultCode ready = reference->initialize(nullptr, m_manager);
        return ready == kcomSuccess ? reference->loadFromStream(stream) : ready;
      },
      out);
  return made ? kcomSuccess : kcomFailure;
}

bool CVideoAssetStore::readShotPart(CAssetReferencePart* part, CXString* name, CXString* shotQuery) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAssetRef> reference;
  CInterfacePtr<IVideoAssetRef> shot;
  // Each step needs the one before it. `name` may already be set when the shot query fails, so the
  // caller must not use it after a false result.
  return part->getAsDataStream(&stream) && stream && createAssetRefFromStream(stream, &reference) == kcomSuccess &&
         reference->QueryInterface(IID_IVideoAssetRef, reinterpret_cast<void**>(&shot)) == kcomSuccess &&
         takeText([&](unsigned short** units) { return shot->getHostName(units); }, name) &&
         takeText([&](unsigned short** units) { return shot->getShotString(units); }, shotQuery);
}

tResultCode CVideoAssetStore::getStreamingServerURL(CItem* item, const CXString& server, unsigned port,
                                                    const CXString& path, unsigned, CXString* url) {
  if (!item || !url) return kcomFailure;
  CInterfacePtr<CAssetReference> reference;
  int has = 0;
  // The item must yield a reference, and that reference must hold a value. Until the address is
  // complete, `url` is left as it was.
  if (!item->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference || !reference->hasValue(&has) ||
      !has) {
    return kcomFailure;
  }
  CXString name, shotQuery;
  {
    // Covers only the reading of the name and the shot; it ends with the block, before the address
    // is built.
    CuerSilentScope silent;
    CInterfacePtr<CAssetReferencePart> part;
    if (reference->getPart(CLSID_VideoAssetStore, &part) && part) {
      // Once a part of this store exists it is binding: an unreadable shot fails the call and does
      // not fall back to the item's name, which would address the video without the shot's times.
      if (!readShotPart(part, &name, &shotQuery)) return kcomFailure;
    } else if (!itemName(item, &name)) {
      return kcomFailure;
    }
  }
  // A name can be read successfully and still be empty. For an item without a part of this store,
  // `shotQuery` is empty at this point.
  if (name.isEmpty()) return kcomFailure;
  *url = streamingServerURL(server, port, path, name, shotQuery);
  return kcomSuccess;
}
