// The saver's folder parameter (FolderParameter.h), over the pack objects
// and memory streams of the components factory.

#include "FolderParameter.h"

#include <cstdlib>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IWinFileAssetRef.h"
#include "OwnedText.h"
#include "ReferenceBytes.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

constexpr u32 kRefBytesKey = "ARef"_4cc;
constexpr u32 kDisplayKey = "Disp"_4cc;
constexpr u32 kPathKey = "Path"_4cc;
// Folder parameters are read back as pack items.
constexpr u64 kMaxRefBytes = 0xFFFFFFFE;

// The display text of a folder parameter: the UNC path where the reference
// gives one, else its second display text.
bool displayText(IAssetRef* ref, tOwnedText* text) {
  CInterfacePtr<IWinFileAssetRef> windows;
  if (ref->QueryInterface(IID_IWinFileAssetRef, reinterpret_cast<void**>(&windows)) == kcomSuccess &&
      windows->getUNCPathname(&text->units) == kcomSuccess && text->units) {
    return true;
  }
  tOwnedText first;
  return ref->getDisplayString(&first.units, &text->units) == kcomSuccess && text->units;
}

// The reference of the stream form in the 'ARef' bytes of `folder`.
bool refOfBytes(IAssetStore* store, IPackSDK* folder, IAssetRef** out) {
  unsigned type = 0, size = 0;
  if (folder->getItemInfo(kRefBytesKey, &type, &size) != kcomSuccess) return false;
  std::vector<unsigned char> bytes(size_t(size) + 1);
  CInterfacePtr<IDataStream> stream;
  return folder->getByteArray(kRefBytesKey, bytes.data(), &size) == kcomSuccess &&
         streamOfBytes(bytes.data(), size, &stream) && store->createAssetRefFromStream(stream, out) == kcomSuccess;
}

}  // namespace

bool packHasKey(IPackSDK* pack, u32 key) {
  int has = 0;
  return pack && pack->hasKey(key, &has) == kcomSuccess && has;
}

bool readFolderParameter(IAssetStoreMgr* manager, IAssetStore* store, IPackSDK* pack, u32 key, IAssetRef** out) {
  *out = nullptr;
  CInterfacePtr<IPackSDK> folder;
  if (packHasKey(pack, key) && pack->getPack(key, &folder) != kcomSuccess) return false;
  if (packHasKey(folder, kRefBytesKey)) return refOfBytes(store, folder, out);
  osFileSpec path;
  if (packHasKey(folder, kPathKey)) {
    tOwnedText text;
    if (folder->getString(kPathKey, &text.units) != kcomSuccess) return false;
    path = CXString(text.units);
  } else if (const char* home = std::getenv("HOME")) {
    path = CXString(home);
  } else {
    return false;
  }
  CInterfacePtr<IAssetAccess> access;
  return manager && manager->createNativeFileAssetAccess(&path, &access) == kcomSuccess && access &&
         store->createAssetRef(access, out) == kcomSuccess;
}

bool writeFolderParameter(IAssetRef* ref, u32 key, IPackSDK* pack) {
  std::vector<unsigned char> bytes;
  CInterfacePtr<IPack> made;
  CInterfacePtr<IPackSDK> folder;
  tOwnedText text;
  return savedRefBytes(ref, kMaxRefBytes, &bytes) && createRecPackInstance(&made) == kcomSuccess &&
         made->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&folder)) == kcomSuccess &&
         folder->putByteArray(kRefBytesKey, bytes.data(), unsigned(bytes.size())) == kcomSuccess &&
         displayText(ref, &text) && folder->putString(kDisplayKey, text.units) == kcomSuccess &&
         pack->putPack(key, folder) == kcomSuccess;
}
