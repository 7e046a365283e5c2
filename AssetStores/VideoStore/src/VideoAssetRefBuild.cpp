// CVideoAssetRef::initialize (VideoAssetRef.h): the reference pack of a shot,
// item by item from its video asset access, in the stored order. Each step
// needs the previous one; a shot that fails any of them gets no reference.

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "ShotPackItems.h"
#include "VideoAssetRef.h"
#include "VideoFormats.h"
#include "uStringUtils.h"

using namespace shot_pack;

namespace {

// The pack of one shot, built on a pack of its own.
class CShotPackBuilder {
 public:
  // Borrows both pointers: `initialize` keeps the shot alive during the build and disposes of the
  // pack when it fails.
  CShotPackBuilder(unsigned char** pack, IVideoAssetAccess* shot) : m_pack(pack), m_shot(shot) {}

  // The order matters beyond the stored layout: putFrames fills `m_frames` for putFrameTimes, and
  // putKindAndPackages fills the format, the kind and the position list that the later steps use.
  // The first failure stops the chain and leaves a partly filled pack, which `initialize` throws
  // away.
  bool build(IAssetAccess* access) {
    return putFrames() && putMainInfo() && putKindAndPackages() && putIndexListsOrFrameDuration() &&
           putFrameTimes() && putPositions() && putHostName(access);
  }

 private:
  bool ok(tResultCode result) const { return result == kcomSuccess; }

  bool putFrames() {
    return ok(m_shot->getShotFrames(&m_frames)) && putLong(m_pack, kShotStart, m_frames.firstFrame) &&
           putLong(m_pack, kShotEnd, m_frames.lastFrame) && putLong(m_pack, kKeyFrame, m_frames.keyFrame);
  }

  // Alternates asking the shot and storing, so a value is written only after its getter succeeded.
  // Values of 0 are stored like others. `rsrcSize` is received because getSizes reports both
  // sizes, but it is not stored.
  bool putMainInfo() {
    u32 index = 0, dataSize = 0, rsrcSize = 0, width = 0, height = 0, bitRate = 0, isMPEG2 = 0;
    double duration = 0, frameRate = 0;
    u32 tempHash = 0, settingsHash = 0;
    u64 tempLength = 0, settingsLength = 0, baseSize = 0;
    return ok(m_shot->getShotIndex(&index)) && putLong(m_pack, kShotIndex, index) &&
           ok(m_shot->getSizes(&dataSize, &rsrcSize)) && putLong(m_pack, kDataSize, dataSize) &&
           ok(m_shot->getVideoInfo(&width, &height, &duration, &bitRate, &frameRate, &isMPEG2)) &&
           putLong(m_pack, kWidth, width) && putLong(m_pack, kHeight, height) &&
           putDouble(m_pack, kDuration, duration) && putLong(m_pack, kBitRate, bitRate) &&
           putDouble(m_pack, kFrameRate, frameRate) && putLong(m_pack, kIsMPEG2, isMPEG2) &&
           ok(m_shot->getTempFileInfo(&tempHash, &tempLength)) && putLong(m_pack, kTempHash, tempHash) &&
           putInt64(m_pack, kTempLength, tempLength) &&
           ok(m_shot->getSecondTempFileInfo(&settingsHash, &settingsLength)) &&
           putLong(m_pack, kSettingsHash, settingsHash) && putInt64(m_pack, kSettingsLength, settingsLength) &&
           ok(m_shot->getBaseStreamSize(&baseSize)) && putInt64(m_pack, kBaseStreamSize, baseSize);
  }

  bool putKindAndPackages() {
    const tVideoPackage1* packages = nullptr;
    u32 count = 0;
    // The kind is signed and goes in as its 32-bit pattern, -1 as 0xFFFFFFFF; a reader has to
    // convert it back. The position list is fetched here but written later by putPositions, so the
    // shot's array must stay valid until then.
    if (!ok(m_shot->getFileType(&m_format)) || !putLong(m_pack, kFormat, m_format) ||
        !ok(m_shot->getReferenceKind(&m_kind)) || !putLong(m_pack, kReferenceKind, u32(m_kind)) ||
        !ok(m_shot->getPositionList(&m_positions, &m_positionCount)) ||
        !ok(m_shot->getVideoPackageList(&packages, &count)) || !putLong(m_pack, kPackageCount, count)) {
      return false;
    }
    // No packages means the count alone is stored, without the two arrays.
    if (count == 0) return true;
    if (!packages) return false;
    // Splits the entries into parallel arrays: packages at 0 and 4096, each 2048 long, become {0,
    // 4096} and {2048, 2048}. Index i in both arrays is the same package.
    std::vector<u64> positions, lengths;
    for (u32 i = 0; i < count; ++i) {
      positions.push_back(packages[i].position);
      lengths.push_back(packages[i].length);
    }
    return putArray(m_pack, kPackagePositions, kInt64, positions.data(), count, 8) &&
           putArray(m_pack, kPackageLengths, kInt64, lengths.data(), count, 8);
  }

  // One index list as its three arrays, each member in list order.
  bool putIndexList(const tIndexListKeys& keys, const t_IndexData* entries, u32 count) {
    // An empty list may come with a null pointer and still writes its three arrays with count 0; a
    // count without entries fails the build.
    if (count && !entries) return false;
    std::vector<u32> frames;
    std::vector<u64> positions;
    std::vector<double> times;
    for (u32 i = 0; i < count; ++i) {
      frames.push_back(entries[i].frameNumber);
      positions.push_back(entries[i].filePosition);
      times.push_back(entries[i].presentationTime);
    }
    return putArray(m_pack, keys.frames, kLong, frames.data(), count, 4) &&
           putArray(m_pack, keys.positions, kInt64, positions.data(), count, 8) &&
           putArray(m_pack, keys.times, kDouble, times.data(), count, 8);
  }

  // MPEG formats store index lists, the two movie formats a frame duration, and other formats add
  // nothing and succeed.
  bool putIndexListsOrFrameDuration() {
    if (isMPEGVideoFormat(m_format)) {
      const t_IndexData *iFrames = nullptr, *sequences = nullptr, *third = nullptr;
      u32 iFrameCount = 0, sequenceCount = 0, thirdCount = 0, further = 0;
      if (!ok(m_shot->getMPEGIndexLists(m_kind, &iFrames, &iFrameCount, &sequences, &sequenceCount, &third,
                                        &thirdCount, &further))) {
        return false;
      }
      // A reference of kind -1 finds its key frame through the lists: they
      // must have entries.
      if (m_kind < 0 && (iFrameCount == 0 || sequenceCount == 0)) return false;
      // The third list's arrays are left out when it is empty, while those of the I-frame and
      // sequence lists are written even with count 0. A reader must check the third count before
      // it looks for those arrays.
      return putLong(m_pack, kIFrameCount, iFrameCount) && putLong(m_pack, kSequenceCount, sequenceCount) &&
             putLong(m_pack, kThirdCount, thirdCount) &&
             (thirdCount < 1 || putIndexList(kThirdList, third, thirdCount)) &&
             putIndexList(kIFrameList, iFrames, iFrameCount) && putIndexList(kSequenceList, sequences, sequenceCount);
    }
    if (m_format != kVideoMovie && m_format != kVideoMovieToo) return true;
    u32 frameDuration = 0;
    return ok(m_shot->getFrameDuration(&frameDuration)) && putLong(m_pack, kFrameDuration, frameDuration);
  }

  bool putFrameTimes() {
    // A shot whose last frame is before its first has no frames to time;
    // counted in 64 bits, a shot of all 2^32 frames is too long to store.
    const u64 frameCount = m_frames.lastFrame < m_frames.firstFrame
                               ? 0
                               : u64(m_frames.lastFrame) - m_frames.firstFrame + 1;
    // Formats without frame times still get a count of 0, so the count item is present whichever
    // way this step succeeds.
    if ((m_format != kVideoMovie && m_format != kVideoWindowsMedia) || frameCount == 0) {
      return putLong(m_pack, kFrameTimeCount, 0);
    }
    // Keeps the byte size of the array within 32 bits: 1073741823 times of 4 bytes take
    // 4294967292. It also makes the narrowing to u32 below lossless.
    if (frameCount > 0xFFFFFFFFu / 4) return false;
    const u32* times = nullptr;
    if (!ok(m_shot->getFrameTimes(m_format - 1, u32(frameCount), &times))) return false;
    // A shot that succeeds but has no times to give counts as having none; the build goes on.
    if (!times) return putLong(m_pack, kFrameTimeCount, 0);
    return putLong(m_pack, kFrameTimeCount, u32(frameCount)) &&
           putArray(m_pack, kFrameTimes, kLong, times, frameCount, 4);
  }

  bool putPositions() {
    if (!putLong(m_pack, kPositionCount, m_positionCount)) return false;
    if (m_positionCount == 0) return true;
    // The entries are stored as the raw bytes of tVideoPackage, so the struct's layout and size
    // are part of the stored form: changing them makes existing references unreadable. A count
    // without a list fails.
    return m_positions && putArray(m_pack, kPositions, kBytes, m_positions, m_positionCount, sizeof(tVideoPackage));
  }

  // The name belongs to the asset that contains the shot, so it is reached from the access through
  // its in-asset interface and the host. A shot without a host or a name there gets no reference
  // at all.
  bool putHostName(IAssetAccess* access) {
    CInterfacePtr<IAssetAccessInAsset> inAsset;
    CInterfacePtr<IAssetAccess> host;
    unsigned short* name = nullptr;
    const bool put = ok(access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset))) &&
                     ok(inAsset->getHostAssetAccess(&host)) && host && ok(host->getNameInContainer(&name)) && name &&
                     upkRecPutUString(m_pack, kHostName, name);
    // Reached on success and failure alike, since the chain above does not return early; `name` is
    // still null when the chain stopped before it was fetched.
    uStringDispose(name);
    return put;
  }

  unsigned char** const m_pack;
  IVideoAssetAccess* const m_shot;
  t_ShotSigns m_frames{};
  u32 m_format = kVideoNone;
  int32 m_kind = 0;
  // Points into memory the shot handed out; the builder does not free it.
  const tVideoPackage* m_positions = nullptr;
  u32 m_positionCount = 0;
};

}  // namespace

// The pack is built apart from `m_pack`, which changes only after the whole build has succeeded.
// Without an access a pack already held stays in place.
tResultCode CVideoAssetRef::initialize(IAssetAccess* access, IAssetStoreMgr* manager) {
  m_manager = manager;
  if (!access) return kcomSuccess;
  unsigned char** pack = nullptr;
  CInterfacePtr<IVideoAssetAccess> shot;
  const bool built = upkNewRec(&pack) &&
                     access->QueryInterface(IID_IVideoAssetAccess, reinterpret_cast<void**>(&shot)) == kcomSuccess &&
                     CShotPackBuilder(pack, shot).build(access);
  if (!built) {
    upkDispose(pack);
    return kcomFailure;
  }
  // The old pack is freed before the pointer is replaced; from here the reference owns the new
  // one, and OnFinalRelease or the destructor disposes of it.
  upkDispose(m_pack);
  m_pack = pack;
  return kcomSuccess;
}
