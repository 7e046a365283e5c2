// CVideoAssetStore::readAssetInformation (VideoAssetStore.h): the page
// number of a recognised video file, the record fields of a shot from its
// video asset access, and the category of the video both are filed under.
// Every field whose source fails, or that the information refuses, is
// left unset; the read as a whole never fails.

#include "AlmostUniqueAssetID.h"
#include "AssetInformationText.h"
#include "CAssetUtils.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "CategoryLookup.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IVideoAssetAccess.h"
#include "ModuleIdentity.h"
#include "VideoAssetStore.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kVideosString = 103;
// Pixels shown at 72 per inch give the width and height in inches.
constexpr double kPixelsPerInch = 72.0;
// MPEG counts bit rates in units of 400 bit/s: a unit is 2.5 of a kbit/s.
constexpr double kMPEGUnitsPerKilobit = 2.5;

// Both a failing query and a refusal count as no, so callers need only one test.
bool canSet(IAssetInformation* information, const _GUID& field) {
  int allowed = 0;
  return information->canSetFieldValue(field, &allowed) == kcomSuccess && allowed;
}

void setInteger(IAssetInformation* information, const _GUID& field, u32 value) {
  // The field takes a signed integer, so a value above 2147483647 arrives as a negative number.
  if (canSet(information, field)) information->setFieldIntegerValue(field, int(value));
}

void setReal(IAssetInformation* information, const _GUID& field, double value) {
  if (canSet(information, field)) information->setFieldRealValue(field, value);
}

// A text the shot hands out through `read`, taken over and disposed of.
template <class Read>
void setShotText(IAssetInformation* information, const _GUID& field, Read read) {
  // Starts as null so that the test below can tell whether `read` delivered a text.
  unsigned short* units = nullptr;
  if (read(&units) == kcomSuccess && units) setFieldStringValue(information, field, CXString(units));
  // Stands outside the test so that a text delivered along with a failing result is disposed of
  // too.
  uStringDispose(units);
}

// The name of an asset as records show it: its original name where known.
bool assetName(IAssetAccess* access, CXString* name) {
  // A null access is accepted and gives no name; callers pass the result of hostOf directly and
  // rely on this.
  unsigned short* const units = access ? CAssetUtils::getPreferredName(access) : nullptr;
  if (!units) return false;
  *name = CXString(units);
  uStringDispose(units);
  return true;
}

// Null when the shot does not offer the in-asset interface or names no host. The result of
// getHostAssetAccess is not tested: the pointer itself is the answer.
CInterfacePtr<IAssetAccess> hostOf(IAssetAccess* shot) {
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> host;
  if (shot->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) == kcomSuccess) {
    inAsset->getHostAssetAccess(&host);
  }
  return host;
}

void setNameFields(IAssetAccess* access, IAssetInformation* information) {
  unsigned short* units = nullptr;
  if (access->getNameInContainer(&units) == kcomSuccess && units) {
    const CXString name(units);
    // The identifier is computed from the name alone, so shots with equal names share it.
    information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, almostUniqueNameHash(name));
    setFieldStringValue(information, g_fidAssetName, name);
  }
  uStringDispose(units);
}

void setDateFields(IAssetAccess* access, IAssetInformation* information) {
  unsigned created = 0, modified = 0;
  if (access->getAssetDates(&created, &modified) != kcomSuccess) return;
  // The modification ID is the modification date as text, so it changes whenever that date does.
  setFieldStringValue(information, g_fidAssetModificationID, CXString(modified));
  information->setFieldDateValue(g_fidAssetCreationDate, created);
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
}

void setSizeFields(IVideoAssetAccess* shot, IAssetInformation* information) {
  u32 dataSize = 0, rsrcSize = 0;
  if (shot->getSizes(&dataSize, &rsrcSize) != kcomSuccess) return;
  CInterfacePtr<IAssetInformation4> wide;
  // The 64-bit field is an extra for informations that offer this interface; the 32-bit fields
  // below are set either way.
  if (information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) == kcomSuccess) {
    wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)dataSize);
  }
  // A size of 3000000000 bytes becomes -1294967296 here, while the 64-bit field above holds it
  // unchanged.
  information->setFieldIntegerValue(g_fidAssetDataSize, int(dataSize));
  information->setFieldIntegerValue(g_fidAssetRsrcSize, int(rsrcSize));
}

void setInfoTexts(IVideoAssetAccess* shot, IAssetInformation* information) {
  // Asked before the text is fetched, so the shot need not compose a text that the record refuses.
  if (canSet(information, g_fidShotInfo)) {
    setShotText(information, g_fidShotInfo, [shot](unsigned short** units) { return shot->getShotInfoString(units); });
  }
  if (canSet(information, g_fidKeyFrameInfo)) {
    setShotText(information, g_fidKeyFrameInfo,
                [shot](unsigned short** units) { return shot->getKeyFrameInfoString(units); });
  }
}

void setFrameFields(IVideoAssetAccess* shot, IAssetInformation* information) {
  t_ShotSigns frames{};
  // One call delivers all three numbers, so they are set together or not at all.
  if (shot->getShotFrames(&frames) != kcomSuccess) return;
  setInteger(information, g_fidShotStart, frames.firstFrame);
  setInteger(information, g_fidShotEnd, frames.lastFrame);
  setInteger(information, g_fidKeyFrame, frames.keyFrame);
}

void setVideoFields(IVideoAssetAccess* shot, IAssetInformation* information) {
  u32 width = 0, height = 0, bitRate = 0, format = kVideoNone;
  double duration = 0, frameRate = 0;
  // The last argument is null because that value is not wanted here. If the call fails, none of
  // the fields below is set.
  if (shot->getVideoInfo(&width, &height, &duration, &bitRate, &frameRate, nullptr) != kcomSuccess) return;
  // A picture 720 pixels wide gives 720 / 72 = 10 inches.
  setReal(information, g_fidWidth, width / kPixelsPerInch);
  setReal(information, g_fidHeight, height / kPixelsPerInch);
  setReal(information, g_fidDuration, duration);
  // Only MPEG formats use the 400 bit/s unit, so for others the bit rate stays unset. A stored
  // 2500 gives 2500 / 2.5 = 1000 kbit/s.
  if (shot->getFileType(&format) == kcomSuccess && isMPEGVideoFormat(format)) {
    setReal(information, g_fidBitRateVideo, bitRate / kMPEGUnitsPerKilobit);
  }
  setReal(information, g_fidFrameRate, frameRate);
}

void setDocumentName(IAssetAccess* access, IAssetInformation* information) {
  CXString name;
  // The document of a shot is the video that holds it. A shot without a host leaves the field
  // unset, since assetName returns false for null.
  if (canSet(information, g_fidDocumentName) && assetName(hostOf(access), &name)) {
    setFieldStringValue(information, g_fidDocumentName, name);
  }
}

}  // namespace

// Each step checks its own source and returns early by itself, so a shot that cannot tell its
// dates, for instance, still gets its sizes and frames.
void CVideoAssetStore::setShotFields(IAssetAccess* access, IAssetInformation* information) {
  CInterfacePtr<IVideoAssetAccess> shot;
  if (access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) != kcomSuccess) return;
  setNameFields(access, information);
  setDateFields(access, information);
  setSizeFields(shot, information);
  setInfoTexts(shot, information);
  setFrameFields(shot, information);
  setVideoFields(shot, information);
  u32 index = 0;
  // A shot's page number is its index within the video; a whole video file gets 0 in
  // readAssetInformation.
  if (shot->getShotIndex(&index) == kcomSuccess) information->setFieldIntegerValue(g_fidPageNumber, int(index));
  setDocumentName(access, information);
}

bool CVideoAssetStore::addAssetToCategory(IAssetAccess* access, IAssetInformation* information) {
  // Lasts to the end of the function, so it also covers the lookup of the name and the making of
  // the category.
  CuerSilentScope silent;
  CInterfacePtr<ICategoryList> list;
  if (!canSet(information, g_fidCategories) ||
      information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&list)) != kcomSuccess) {
    return false;
  }
  CInterfacePtr<IVideoAssetAccess> shot;
  const bool isShot = access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == kcomSuccess;
  CXString videoName;
  // A shot takes the name of its host and a file its own, which is how both reach the same
  // category. The pointer returned by hostOf lives until this whole expression ends; keeping only
  // the raw pointer in a variable would leave it dangling.
  if (!assetName(isShot ? static_cast<IAssetAccess*>(hostOf(access)) : access, &videoName)) return false;
  CXString path;
  path.loadRsrc(getModuleRsrcFile(), kVideosString, 0);
  int id = -1;
  // The lock goes along so that searching and adding form one step. Without it, two threads could
  // both miss the category and both add it.
  if (findOrAddCategory(list, path + ":" + videoName, &m_categoryLock, &id) != kcomSuccess) return false;
  information->setFieldIntegerValue(g_fidCategories, id);
  return true;
}

tResultCode CVideoAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  // Nothing to read or to fill counts as success, in keeping with a read that never fails.
  if (!access || !information) return kcomSuccess;
  CInterfacePtr<IVideoAssetAccess> shot;
  // The pointer serves only as a test here: offering this interface is what marks an access as a
  // shot. The helpers query for it again.
  if (access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == kcomSuccess) {
    setShotFields(access, information);
  } else {
    u32 format = kVideoNone;
    // Most assets offered are no videos: the test's reads of them are no
    // failure of the asset's description.
    const bool isVideo = [&] {
      // Ends with the lambda, so errors raised later in the read are not silenced by it.
      CuerSilentScope silent;
      return quickTest(access, &format);
    }();
    // An asset that is no video leaves the record untouched, without page number or category.
    if (!isVideo) return kcomSuccess;
    information->setFieldIntegerValue(g_fidPageNumber, 0);
  }
  // The result is ignored on purpose of the rule above: a missing category does not undo the
  // fields already set.
  addAssetToCategory(access, information);
  return kcomSuccess;
}
