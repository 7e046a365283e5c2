// CVault_StoreAssetAccess (VaultAssetAccess.h): the version side: the
// versions of the history, check-in and check-out, rollback, thumbnails,
// and copying content from any access into the version in use. A check-in
// or copy that fails takes back the versions it made, so that no empty or
// cut-short version becomes the newest.

#include "VaultAssetAccess.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "CAssetUtils.h"
#include "COrvanCOM.h"
#include "IProgress.h"
#include "ISetProgress.h"
#include "ModuleIdentity.h"
#include "VaultAccessErrors.h"
#include "VaultErrors.h"
#include "ommMemory.h"
#include "oslSystemLog.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kLibErrCancelled = 1;
constexpr u64 kCopyBlock = 65536;
constexpr unsigned kProgressCaptionString = 204;
constexpr unsigned kProgressPlaceString = 208;
constexpr u32 kTitleLimit = 255;
// The system log's event whose text is its one parameter.
constexpr int kFreeTextEvent = 284;

CXString textOf(unsigned short* units) { return units ? CXString(units) : CXString(); }

CXString takeText(unsigned short* units) {
  CXString text = textOf(units);
  uStringDispose(units);
  return text;
}

// Copies the whole source stream into the destination, block by block,
// asking the progress for a cancel between blocks.
tResultCode copyStream(IDataStream* source, IDataStream* destination, IProgress* progress) {
  CInterfacePtr<IDataStreamFastCopy> fast;
  if (source->QueryInterface(IID_IDataStreamFastCopy, reinterpret_cast<void**>(&fast)) == kcomSuccess)
    return fast->copyTo(destination, nullptr);
  u64 size = 0;
  tResultCode result = source->getSize(&size);
  if (result == kcomSuccess) result = destination->setSize(size);
  if (result == kcomSuccess) result = source->setPos(0);
  if (result == kcomSuccess) result = destination->setPos(0);
  if (result != kcomSuccess) return result;
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(size_t(std::min<u64>(size, kCopyBlock)));
  } catch (const std::bad_alloc&) {
    vaultLibraryError(kvLibErrOutOfMemory);
    return kcomFailure;
  }
  for (u64 left = size; left > 0;) {
    const u64 block = std::min<u64>(left, kCopyBlock);
    result = source->read(buffer.data(), block);
    if (result == kcomSuccess) result = destination->write(buffer.data(), block);
    if (result != kcomSuccess) return result;
    left -= block;
    if (!progress) continue;
    int cancelled = 0;
    if (progress->getCanceled(&cancelled) == kcomSuccess && cancelled) {
      vaultLibraryError(kLibErrCancelled);
      return kvResultCancelled;
    }
    progress->addValue(block);
  }
  return destination->flush();
}

}  // namespace

// ---- Versions

tResultCode CVault_StoreAssetAccess::countVersions(u32* count) {
  return m_client.countVersions(count) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::getIndVersion(u32 index, u32* version) {
  return m_client.getIndVersion(index, version) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::useVersion(u32 version) {
  m_client.setVersion(version);
  return kcomSuccess;
}

tResultCode CVault_StoreAssetAccess::getVersion(u32* version) {
  *version = m_client.getVersion();
  return kcomSuccess;
}

tResultCode CVault_StoreAssetAccess::getVersionInfo(u32* date, unsigned short** user, unsigned short** comment) {
  *user = nullptr;
  *comment = nullptr;
  CXString userText, commentText;
  if (!m_client.getVersionInfo(date, &userText, &commentText, nullptr) || !userText.getNewUString(user))
    return kcomFailure;
  if (commentText.getNewUString(comment)) return kcomSuccess;
  uStringDispose(*user);
  *user = nullptr;
  return kcomFailure;
}

tResultCode CVault_StoreAssetAccess::setVersionInfo(u32 date, unsigned short* user, unsigned short* comment) {
  return m_client.setVersionInfo(date, textOf(user), textOf(comment)) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::checkOut(IAssetAccess* target) {
  IAssetAccess* self = nullptr;
  if (ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&self)) != kcomSuccess) return kcomFailure;
  const tResultCode result = target->copyFrom(self);
  self->Release();
  return result;
}

tResultCode CVault_StoreAssetAccess::checkIn(IAssetAccess* source, u32 date, unsigned short* user,
                                             unsigned short* comment) {
  unsigned short* name = nullptr;
  const tResultCode named = getAssetOriginalName(&name);
  if (named != kcomSuccess) return named;
  const u32 inUse = m_client.getVersion();
  tResultCode result = kcomFailure;
  if (m_client.createNewAssetVersion(date, textOf(user), textOf(comment))) {
    const u32 made = m_client.getVersion();
    result = copyFrom(source, name);
    // An empty or cut-short newest version would be handed out as the
    // current file by the next check-out.
    if (result != kcomSuccess) takeBackVersions({made}, inUse);
  }
  uStringDispose(name);
  return result;
}

tResultCode CVault_StoreAssetAccess::rollback(u32 version) {
  const u32 inUse = m_client.getVersion();
  m_client.setVersion(version);
  const int rolledBack = m_client.rollback();
  m_client.setVersion(inUse);
  return rolledBack ? kcomSuccess : kcomFailure;
}

// ---- Thumbnails

tResultCode CVault_StoreAssetAccess::getThumbnailData(u32 version, void* buffer, u32 bufferSize, u32* size) {
  const u32 inUse = m_client.getVersion();
  m_client.setVersion(version);
  unsigned char** thumbnail = nullptr;
  const bool read = m_client.getVersionInfo(nullptr, nullptr, nullptr, &thumbnail);
  m_client.setVersion(inUse);
  if (!read) return kcomFailure;
  const u32 stored = ommGetHdlSize(thumbnail);
  if (buffer && stored != 0) std::memcpy(buffer, *thumbnail, std::min(stored, bufferSize));
  if (size) *size = stored;
  ommDisposeHdl(thumbnail);
  return kcomSuccess;
}

tResultCode CVault_StoreAssetAccess::setThumbnailData(u32 version, void* data, u32 size) {
  const u32 inUse = m_client.getVersion();
  m_client.setVersion(version);
  const int stored = m_client.setThumbnailData(data, size);
  m_client.setVersion(inUse);
  return stored ? kcomSuccess : kcomFailure;
}

// ---- Copy and move

tResultCode CVault_StoreAssetAccess::moveFrom(IAssetAccess* source) {
  CInterfacePtr<IAssetAccessVersions> versions;
  u32 version = 0;
  if (!source || source->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)) != kcomSuccess ||
      versions->getVersion(&version) != kcomSuccess)
    return kcomNotImplemented;
  if (m_client.copyAssetVersion(source, version, 1)) return kcomSuccess;
  uerResetError();
  return kcomNotImplemented;
}

tResultCode CVault_StoreAssetAccess::copyFrom(IAssetAccess* source, unsigned short* name) {
  if (!source) return kcomFailure;
  CInterfacePtr<IAssetAccessVersions> versions;
  if (source->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)) == kcomSuccess)
    return copyVersions(versions, source, name);
  return copyAssetVersion(source, name, 0, 0);
}

tResultCode CVault_StoreAssetAccess::copyVersions(IAssetAccessVersions* versions, IAssetAccess* source,
                                                  unsigned short* name) {
  u32 sourceInUse = 0;
  if (versions->getVersion(&sourceInUse) != kcomSuccess) return kcomFailure;
  {
    CuerSilentScope silent;
    const bool copiedByServer = m_client.copyAssetVersion(source, sourceInUse, 0);
    uerResetError();
    if (copiedByServer) return kcomSuccess;
  }
  const u32 inUse = m_client.getVersion();
  std::vector<u32> made;
  const tResultCode result = copyVersionByVersion(versions, source, name, sourceInUse, &made);
  if (result != kcomSuccess) takeBackVersions(made, inUse);
  return result;
}

tResultCode CVault_StoreAssetAccess::copyVersionByVersion(IAssetAccessVersions* versions, IAssetAccess* source,
                                                          unsigned short* name, u32 sourceInUse,
                                                          std::vector<u32>* made) {
  u32 count = 0;
  if (versions->countVersions(&count) != kcomSuccess) return kcomFailure;
  bool first = true;
  for (u32 index = 0; index < count; ++index) {
    u32 version = 0;
    if (versions->getIndVersion(index, &version) != kcomSuccess) return kcomFailure;
    if (sourceInUse != 0 && version != sourceInUse) continue;
    u32 date = 0;
    unsigned short *user = nullptr, *comment = nullptr;
    if (versions->useVersion(version) != kcomSuccess ||
        versions->getVersionInfo(&date, &user, &comment) != kcomSuccess)
      return kcomFailure;
    const CXString userText = takeText(user), commentText = takeText(comment);
    // The first version goes over the version in use, which was there
    // before; every later one is a version of this call's own.
    if (first) {
      if (!m_client.setVersionInfo(date, userText, commentText)) return kcomFailure;
    } else {
      if (!m_client.createNewAssetVersion(date, userText, commentText)) return kcomFailure;
      made->push_back(m_client.getVersion());
    }
    first = false;
    if (copyAssetVersion(source, name, index, count) != kcomSuccess) return kcomFailure;
  }
  return kcomSuccess;
}

void CVault_StoreAssetAccess::takeBackVersions(const std::vector<u32>& made, u32 inUse) {
  // The caller's failure is the error that counts; what goes wrong here
  // goes to the system log.
  const CuerPendingErrorScope keep;
  // A sub-asset's new versions have no number here: the server answers it
  // for the container's version, which is not this call's to remove.
  const bool numbered = m_client.getSubAssetDir().length() == 0 && m_client.getSubAssetName().length() == 0;
  for (auto version = made.rbegin(); numbered && version != made.rend(); ++version) {
    assert(*version != 0);  // a delete without a version removes the whole asset
    m_client.setVersion(*version);
    u32 count = 0;
    if (!m_client.countVersions(&count)) {
      reportVersionLeft(*version);
      continue;
    }
    // Removing an asset's last version deletes the asset: its first
    // version stays, and the caller reports the failure.
    if (count > 1 && !m_client.deleteAsset()) reportVersionLeft(*version);
  }
  m_client.setVersion(inUse);
}

void CVault_StoreAssetAccess::reportVersionLeft(u32 version) {
  CXString number;
  number = int(version);
  CXString text = CXString("Vault asset ") + m_client.getAssetName() + ": version " + number +
                  " of a failed check-in or copy could not be removed";
  oslReportEvent(koslError, kFreeTextEvent, &text, nullptr);
}

tResultCode CVault_StoreAssetAccess::copyAssetVersion(IAssetAccess* source, unsigned short* name, u32 index,
                                                      u32 count) {
  u32 created = 0, modified = 0;
  if (source->getAssetDates(&created, &modified) != kcomSuccess) return kcomFailure;
  unsigned short *type = nullptr, *creator = nullptr;
  if (source->getMacFileInfo(&type, &creator) != kcomSuccess) type = creator = nullptr;
  const CXString typeText = takeText(type), creatorText = takeText(creator);
  CXString nameText;
  if (name) {
    nameText = CXString(name);
  } else {
    unsigned short* units = CAssetUtils::getPreferredName(source);
    if (!units) return kcomFailure;
    nameText = takeText(units);
  }
  unsigned short* extension = nullptr;
  if (source->getFileNameExtension(&extension) != kcomSuccess) return kcomFailure;
  const CXString extensionText = takeText(extension);
  uerResetError();
  const bool hasData = source->hasDataStream() == 0;
  if (!m_client.setAssetInfo(created, modified, extensionText, typeText, creatorText, nameText, hasData))
    return kcomFailure;
  if (hasData) return copyForks(source, nameText, index, count);
  IAssetAccess* self = nullptr;
  if (ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&self)) != kcomSuccess) return kcomFailure;
  const int copied = CAssetUtils::copyContainerAssetInContainer(0, self, source, 0);
  self->Release();
  return copied ? kcomSuccess : kcomFailure;
}

tResultCode CVault_StoreAssetAccess::newProgress(const CXString& name, u32 index, u32 count, u64 total,
                                                 IProgress** out) {
  *out = nullptr;
  CInterfacePtr<IProgress> progress;
  if (comGetFramework()->CoCreateInstance(CLSID_CProgressDialog, IID_IProgress, reinterpret_cast<void**>(&progress)) !=
      kcomSuccess)
    return kcomFailure;
  CXString caption, title = name;
  caption.loadRsrc(getModuleRsrcFile(), kProgressCaptionString, 0);
  if (count != 0) {
    // The place text carries two "%u" for the numbers; it is filled by hand
    // so that no resource text is ever taken as a format of its own.
    CXString place;
    place.loadRsrc(getModuleRsrcFile(), kProgressPlaceString, 0);
    for (u32 number : {index + 1, count}) {
      const int32 at = place.indexOf(CXString("%u"));
      if (at < 0) break;
      CXString digits;
      digits = int(number);
      place = place.substring(0, u32(at)) + digits + place.substring(u32(at) + 2, place.length());
    }
    title += place;
  }
  if (title.length() > kTitleLimit) title = title.substring(0, kTitleLimit);
  if (progress->init(caption, 1, 1) != kcomSuccess || progress->setString(title) != kcomSuccess ||
      progress->setMaxValue(total) != kcomSuccess)
    return kcomFailure;
  *out = progress.detach();
  return kcomSuccess;
}

tResultCode CVault_StoreAssetAccess::copyForks(IAssetAccess* source, const CXString& name, u32 index, u32 count) {
  CInterfacePtr<IDataStream> data, rsrc;
  u64 total = 0, rsrcSize = 0;
  if (source->getDataStream(0, &data) != kcomSuccess || !data || data->getSize(&total) != kcomSuccess)
    return kcomFailure;
  {
    CuerSilentScope silent;
    if (source->getRsrcStream(0, &rsrc) != kcomSuccess) rsrc = nullptr;
    uerResetError();
  }
  if (rsrc && rsrc->getSize(&rsrcSize) != kcomSuccess) return kcomFailure;
  if (rsrcSize == 0) rsrc = nullptr;
  total += rsrcSize;
  CInterfacePtr<IProgress> progress;
  if (newProgress(name, index, count, total, &progress) != kcomSuccess) return kcomFailure;
  CInterfacePtr<IDataStream> target;
  tResultCode result = getDataStream(1, &target);
  if (result == kcomSuccess) result = copyStream(data, target, progress);
  target = nullptr;
  if (result == kcomSuccess && rsrc) {
    result = getRsrcStream(1, &target);
    if (result == kcomSuccess) result = copyStream(rsrc, target, progress);
  }
  return result == kcomSuccess || result == kvResultCancelled ? result : kcomFailure;
}
