// A shot as a shot provider would present it, for the video store's tests:
// an asset access that answers IVideoAssetAccess with values the test sets
// and IAssetAccessInAsset with its video, the host; its lists (index
// lists, packages, positions, frame times) are empty until the test fills
// them. Each operation named
// in `failing` fails instead. The host answers its name in its container
// and its original name (IAssetAccess2). Both live on the test's stack:
// references are counted, never deleted; they may be read from several
// threads at once.

#ifndef VIDEO_STORE_TESTS_VIDEO_SHOT_DOUBLE_H
#define VIDEO_STORE_TESTS_VIDEO_SHOT_DOUBLE_H

#include <atomic>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "IVideoAssetAccess.h"

namespace video_shot_double {

// The text passes as a C string, so it ends at its first NUL. The truth value of getNewUString
// becomes the result code here.
inline tResultCode newText(const std::string& text, unsigned short** out) {
  return CXString(text.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
}

// Counts references but is never deleted.
class CStackCounted {
 public:
  u32 AddRef() { return ++m_count; }
  u32 Release() { return --m_count; }

 private:
  // The count starts at 1 for the stack's own hold, so code that balances its AddRef and Release
  // calls leaves 1 behind. Reaching 0 has no effect on the object.
  std::atomic<u32> m_count{1};
};

}  // namespace video_shot_double

// The video a shot hands out as its host. Both bases bring AddRef and Release, and one pair of
// overrides serves both, so a reference taken through either interface lands in the same count.
class CVideoHostDouble final : public CAssetAccessStub, public IAssetAccess2 {
 public:
  CVideoHostDouble(std::string name, std::string originalName)
      : m_name(std::move(name)), m_originalName(std::move(originalName)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // IID_IUnknown gets the same pointer as IID_IAssetAccess, so the object has one identity. The
    // casts matter: the bases lie at different addresses, and a void** would take the wrong one
    // without complaint.
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    // An empty original name makes this a host without IAssetAccess2: the question ends in
    // kcomNoInterface.
    if (iid == IID_IAssetAccess2 && !m_originalName.empty()) *out = static_cast<IAssetAccess2*>(this);
    if (!*out) return kcomNoInterface;
    // Only a pointer really handed out is counted; a refused interface leaves null in *out and the
    // count as it was.
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return m_counted.AddRef(); }
  u32 Release() override { return m_counted.Release(); }

  tResultCode getNameInContainer(unsigned short** name) override { return video_shot_double::newText(m_name, name); }
  tResultCode getAssetOriginalName(unsigned short** name) override {
    return video_shot_double::newText(m_originalName, name);
  }
  tResultCode moveFrom(IAssetAccess*) override { return kcomNotImplemented; }
  int hasDataStream() override { return 1; }

 private:
  video_shot_double::CStackCounted m_counted;
  std::string m_name;
  std::string m_originalName;  // empty: no IAssetAccess2
};

// Number and list operations write their outputs first and then let answer() pick the result, so a
// failing one still leaves its values behind. Text operations and getHostAssetAccess give null on
// failure instead. Lists are handed out as pointers into the vectors below, without copying, so a
// test must not resize a vector while its list is in use.
class CVideoShotDouble final : public CAssetAccessStub, public IVideoAssetAccess, public IAssetAccessInAsset {
 public:
  // The host may be null, and then getHostAssetAccess fails. No reference is taken on it, so it
  // must outlive the shot.
  explicit CVideoShotDouble(IAssetAccess* host) : m_host(host) {}

  // What the shot answers; operations named in `failing` fail.
  std::string name = "Shot 1";
  unsigned created = 1000, modified = 2000;
  u32 dataSize = 4096, rsrcSize = 16;
  std::string shotInfo = "0:00-0:10", keyFrameInfo = "frame 125";
  u32 shotIndex = 3, fileType = 3;
  u32 width = 720, height = 576, bitRate = 3750;
  double duration = 10.0, frameRate = 25.0;
  t_ShotSigns frames = {250, 500, 375};
  int32 referenceKind = 0;
  u32 isMPEG2 = 1, frameDuration = 40;
  u32 tempHash = 0x1234, settingsHash = 0x5678;
  // Two of these lengths do not fit 32 bits: cut to u32, 5000000000 would become 705032704 and
  // 6000000000 would become 1705032704, so a lost upper half shows.
  u64 tempLength = 5000000000ull, settingsLength = 77, baseStreamSize = 6000000000ull;
  std::vector<tVideoPackage1> packages;
  std::vector<t_IndexData> iFrames, sequences, third;
  std::vector<tVideoPackage> positions;
  // The frame times handed out; none when `hasFrameTimes` is false.
  bool hasFrameTimes = true;
  std::vector<u32> frameTimes;
  // What getFrameTimes was last asked for.
  u32 askedTimesKind = 0, askedTimesCount = 0;
  // Holds method names as the methods below spell them, such as "getSizes"; a name that matches
  // none changes nothing.
  std::set<std::string> failing;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IVideoAssetAccess) *out = static_cast<IVideoAssetAccess*>(this);
    if (iid == IID_IAssetAccessInAsset) *out = static_cast<IAssetAccessInAsset*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return m_counted.AddRef(); }
  u32 Release() override { return m_counted.Release(); }

  // ---- IAssetAccess
  tResultCode getNameInContainer(unsigned short** out) override {
    return textOf("getNameInContainer", name, out);
  }
  tResultCode getAssetDates(unsigned* creation, unsigned* modification) override {
    *creation = created;
    *modification = modified;
    return answer("getAssetDates");
  }
  int hasDataStream() override { return 1; }

  // ---- IAssetAccessInAsset
  tResultCode getHostAssetAccess(IAssetAccess** out) override {
    *out = nullptr;
    if (answer("getHostAssetAccess") != kcomSuccess || !m_host) return kcomFailure;
    // The reference added here belongs to the caller, who must Release it.
    m_host->AddRef();
    *out = m_host;
    return kcomSuccess;
  }

  // ---- IVideoAssetAccess
  tResultCode getReferenceKind(int32* kind) override {
    *kind = referenceKind;
    return answer("getReferenceKind");
  }
  tResultCode getSizes(u32* data, u32* resource) override {
    *data = dataSize;
    *resource = rsrcSize;
    return answer("getSizes");
  }
  tResultCode getShotInfoString(unsigned short** text) override {
    return textOf("getShotInfoString", shotInfo, text);
  }
  tResultCode getKeyFrameInfoString(unsigned short** text) override {
    return textOf("getKeyFrameInfoString", keyFrameInfo, text);
  }
  tResultCode getShotIndex(u32* index) override {
    *index = shotIndex;
    return answer("getShotIndex");
  }
  tResultCode getFileType(u32* videoFormat) override {
    *videoFormat = fileType;
    return answer("getFileType");
  }
  tResultCode getVideoInfo(u32* w, u32* h, double* seconds, u32* rate, double* fps, u32* mpeg2) override {
    *w = width;
    *h = height;
    *seconds = duration;
    *rate = bitRate;
    *fps = frameRate;
    // Only this output may be null; the five before it are written without a check.
    if (mpeg2) *mpeg2 = isMPEG2;
    return answer("getVideoInfo");
  }
  tResultCode getFrameDuration(u32* duration) override {
    *duration = frameDuration;
    return answer("getFrameDuration");
  }
  tResultCode getShotFrames(t_ShotSigns* out) override {
    *out = frames;
    return answer("getShotFrames");
  }
  // The first argument is not looked at: whatever it is, the same three lists come back, and
  // *further is 0. An empty list has count 0, and its pointer must not be read.
  tResultCode getMPEGIndexLists(int32, const t_IndexData** iList, u32* iCount, const t_IndexData** sList, u32* sCount,
                                const t_IndexData** tList, u32* tCount, u32* further) override {
    *iList = iFrames.data();
    *iCount = u32(iFrames.size());
    *sList = sequences.data();
    *sCount = u32(sequences.size());
    *tList = third.data();
    *tCount = u32(third.size());
    *further = 0;
    return answer("getMPEGIndexLists");
  }
  tResultCode getFrameTimes(u32 kind, u32 frameCount, const u32** times) override {
    // Noted before the answer is chosen, so a test sees what was asked even of a call that fails.
    // The count neither shortens nor checks the list: where 250 times are asked for, the test must
    // have filled in as many.
    askedTimesKind = kind;
    askedTimesCount = frameCount;
    *times = hasFrameTimes ? frameTimes.data() : nullptr;
    return answer("getFrameTimes");
  }
  tResultCode getPositionList(const tVideoPackage** entries, u32* count) override {
    *entries = positions.data();
    *count = u32(positions.size());
    return answer("getPositionList");
  }
  tResultCode getTempFileInfo(u32* hash, u64* length) override {
    *hash = tempHash;
    *length = tempLength;
    return answer("getTempFileInfo");
  }
  tResultCode getSecondTempFileInfo(u32* hash, u64* length) override {
    *hash = settingsHash;
    *length = settingsLength;
    return answer("getSecondTempFileInfo");
  }
  tResultCode getBaseStreamSize(u64* size) override {
    *size = baseStreamSize;
    return answer("getBaseStreamSize");
  }
  tResultCode getVideoPackageList(const tVideoPackage1** list, u32* count) override {
    *list = packages.data();
    *count = u32(packages.size());
    return answer("getVideoPackageList");
  }

 private:
  tResultCode answer(const char* operation) const { return failing.count(operation) ? kcomFailure : kcomSuccess; }
  // Null is stored before `failing` is looked at, and no text is made for a failing operation, so
  // the caller has nothing to free then.
  tResultCode textOf(const char* operation, const std::string& value, unsigned short** out) const {
    *out = nullptr;
    return failing.count(operation) ? kcomFailure : video_shot_double::newText(value, out);
  }

  video_shot_double::CStackCounted m_counted;
  IAssetAccess* const m_host;
};

#endif  // VIDEO_STORE_TESTS_VIDEO_SHOT_DOUBLE_H
