// The readers of CVideoAssetRef (VideoAssetRef.h): the stored shot handed
// back to whoever shows or plays it. Every array must hold exactly the
// count stored beside it (ShotPackItems.h).

#include <algorithm>

#include "ShotPackItems.h"
#include "VideoAssetRef.h"
#include "VideoFormats.h"

using namespace shot_pack;

namespace {

// Only position entries of reference kind -1 are the provider's to use.
constexpr int32 kPositionedKind = -1;

// The stored list is three parallel arrays, one value per entry in each, joined here by index. All
// three must be read before the caller's list is touched, so a failure leaves it as it was.
bool readIndexList(unsigned char** pack, const tIndexListKeys& keys, u32 count, std::vector<t_IndexData>* list) {
  std::vector<u32> frames;
  std::vector<u64> positions;
  std::vector<double> times;
  if (!readArray(pack, keys.frames, kLong, count, &frames) ||
      !readArray(pack, keys.positions, kInt64, count, &positions) ||
      !readArray(pack, keys.times, kDouble, count, &times)) {
    return false;
  }
  // Cleared only once the arrays are complete; each then holds `count` values, which keeps the
  // indexing below in range.
  list->clear();
  for (u32 i = 0; i < count; ++i) list->push_back({frames[i], positions[i], times[i]});
  return true;
}

// The index of the I-frame that precedes frame `g`: a start interpolated
// between the first and last frame numbers (unsigned 32-bit, as the lists'
// users compute it), then linear steps to the entry.
size_t precedingIFrame(const std::vector<t_IndexData>& list, u32 g) {
  const size_t count = list.size();
  if (count <= 1) return 0;
  const u32 first = list.front().frameNumber, last = list.back().frameNumber;
  // Equal first and last numbers give no slope: start at the beginning.
  int64 i = 0;
  if (last != first) {
    // With entries at frames 0, 15, 30 and 45 and `g` = 20, the start is 4 * 20 / 45 = 1, and the
    // steps below stay at entry 1 (frame 15).
    i = int32(u32(count) * (g - first) / (last - first));
    // A `g` before `first` wraps in the unsigned subtraction and can give a huge or, after the
    // cast, negative start. The clamp brings it back into the list before it is used as an index.
    i = std::clamp<int64>(i, 0, int64(count) - 1);
  }
  // The start is only an estimate for unevenly spaced entries, so the search goes down while the
  // entry lies after `g`, or up until one does and then one back.
  if (g < list[size_t(i)].frameNumber) {
    while (i >= 0 && g < list[size_t(i)].frameNumber) --i;
  } else {
    while (i < int64(count) && g >= list[size_t(i)].frameNumber) ++i;
    --i;
  }
  // The downward walk ends at -1 when `g` lies before every entry it passes; the first entry is
  // the answer then.
  return size_t(std::max<int64>(i, 0));
}

// The last sequence header not after frame `g`; the first with fewer than
// two.
size_t precedingSequence(const std::vector<t_IndexData>& list, u32 g) {
  size_t found = 0;
  if (list.size() < 2) return found;
  // The scan runs to the end without relying on sorted entries. When all of them lie after `g`,
  // `found` stays 0.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].frameNumber <= g) found = i;
  }
  return found;
}

// The searches return 0 for an empty list too, so this check turns that index into a zeroed entry
// instead of a read past the end.
t_IndexData entryAt(const std::vector<t_IndexData>& list, size_t index) {
  return index < list.size() ? list[index] : t_IndexData{};
}

}  // namespace

int CVideoAssetRef::getMainShotInfos1(tMainShotInfos1* out) const {
  *out = tMainShotInfos1{};
  // Stays 0 when the pack holds no count; a count that is there but cannot be read fails the call.
  u32 positionCount = 0;
  if (!readLong(m_pack, kShotIndex, &out->shotIndex) ||
      !readValue(m_pack, kReferenceKind, kLong, &out->referenceKind) ||
      (has(m_pack, kPositionCount) && !readLong(m_pack, kPositionCount, &positionCount))) {
    return 0;
  }
  // Dropping the count skips the array for other kinds, so a shot of such a kind reads
  // successfully with no positions.
  if (out->referenceKind != kPositionedKind) positionCount = 0;
  if (positionCount && !readArray(m_pack, kPositions, kBytes, positionCount, &out->positions)) return 0;
  // Reading stops at the first value that fails, so after a 0 result `out` may be partly filled.
  return readLong(m_pack, kFormat, &out->format) && readLong(m_pack, kIsMPEG2, &out->isMPEG2) &&
                 readLong(m_pack, kWidth, &out->width) && readLong(m_pack, kHeight, &out->height) &&
                 readDouble(m_pack, kFrameRate, &out->frameRate) && readLong(m_pack, kBitRate, &out->bitRate) &&
                 readDouble(m_pack, kDuration, &out->duration) && readLong(m_pack, kDataSize, &out->dataSize)
             ? 1
             : 0;
}

int CVideoAssetRef::getMainShotInfos2(tMainShotInfos2* out, CTempFileInfo* tempFile,
                                      tTmpFileSettings* settings) const {
  *out = tMainShotInfos2{};
  if (!readLong(m_pack, kShotStart, &out->frames.firstFrame) || !readLong(m_pack, kShotEnd, &out->frames.lastFrame) ||
      !readLong(m_pack, kKeyFrame, &out->frames.keyFrame)) {
    return 0;
  }
  u32 hash = 0;
  u64 length = 0;
  // Hash and length count only as a pair. With either missing, `tempFile` is left untouched and
  // the call goes on; the settings below follow the same rule.
  if (has(m_pack, kTempHash) && has(m_pack, kTempLength)) {
    if (!readLong(m_pack, kTempHash, &hash) || !readInt64(m_pack, kTempLength, &length)) return 0;
    tempFile->setHashCode(hash);
    tempFile->setDataLength(length);
  }
  if (has(m_pack, kSettingsHash) && has(m_pack, kSettingsLength)) {
    if (!readLong(m_pack, kSettingsHash, &hash) || !readInt64(m_pack, kSettingsLength, &length)) return 0;
    *settings = {hash, length};
  }
  if (has(m_pack, kBaseStreamSize) && !readInt64(m_pack, kBaseStreamSize, &out->baseStreamSize)) return 0;
  out->hasPackages = has(m_pack, kPackageCount);
  // A shot without a package count is complete as it is; one that has it succeeds only if the
  // package list can be read.
  return !out->hasPackages || getVideoPackageList(&out->packages, &out->packageCount) ? 1 : 0;
}

int CVideoAssetRef::getVideoPackageList(std::vector<tVideoPackage1>* packages, u32* count) const {
  packages->clear();
  *count = 0;
  if (!readLong(m_pack, kPackageCount, count)) return 0;
  // A count without its arrays is no failure: `count` keeps the stored number while `packages`
  // stays empty, so the two may differ.
  if (*count == 0 || !has(m_pack, kPackagePositions) || !has(m_pack, kPackageLengths)) return 1;
  std::vector<u64> positions, lengths;
  if (!readArray(m_pack, kPackagePositions, kInt64, *count, &positions) ||
      !readArray(m_pack, kPackageLengths, kInt64, *count, &lengths)) {
    return 0;
  }
  for (u32 i = 0; i < *count; ++i) packages->push_back({positions[i], lengths[i]});
  return 1;
}

int CVideoAssetRef::getMPEGPackageList(int32 target, u32 value1, u32 value2, tMPEGPackageList* out) const {
  *out = tMPEGPackageList{};
  u32 iFrameCount = 0, sequenceCount = 0, thirdCount = 0;
  // The third list is looked for only when its count is above 0. A negative `target` needs at
  // least one I-frame and one sequence header; with a `target` of 0 or more, empty lists pass and
  // give zeroed entries.
  if (!readLong(m_pack, kIFrameCount, &iFrameCount) || !readLong(m_pack, kSequenceCount, &sequenceCount) ||
      !readLong(m_pack, kThirdCount, &thirdCount) ||
      !readIndexList(m_pack, kIFrameList, iFrameCount, &out->iFrames) ||
      !readIndexList(m_pack, kSequenceList, sequenceCount, &out->sequences) ||
      (thirdCount > 0 && !readIndexList(m_pack, kThirdList, thirdCount, &out->third)) ||
      (target < 0 && (iFrameCount == 0 || sequenceCount == 0))) {
    *out = tMPEGPackageList{};
    return 0;
  }
  // A `target` of 0 or more is the frame itself, -1 selects `value1`, and anything lower selects
  // `value2`.
  const u32 g = target >= 0 ? u32(target) : target == -1 ? value1 : value2;
  const size_t iFrame = precedingIFrame(out->iFrames, g);
  // Done after the search, which needs the stored numbers, and before the copy below, which takes
  // the new one. With entries at 10 and 40, `target` -1, `value1` 5 and `value2` 3, entry 0 is
  // found and both the list and `iFrame` show frame 3.
  if (out->iFrames.size() > 1 && g < out->iFrames.front().frameNumber) out->iFrames.front().frameNumber = value2;
  out->iFrame = entryAt(out->iFrames, iFrame);
  out->sequence = entryAt(out->sequences, precedingSequence(out->sequences, g));
  return 1;
}

int CVideoAssetRef::getFrameTimesList(u32 format, u32* count, std::vector<u32>* times) const {
  times->clear();
  *count = 0;
  if (has(m_pack, kFrameTimeCount) && !readLong(m_pack, kFrameTimeCount, count)) return 0;
  // Formats other than these two succeed with the stored count but an empty list.
  if (*count == 0 || (format != kVideoMovie && format != kVideoWindowsMedia)) return 1;
  return readArray(m_pack, kFrameTimes, kLong, *count, times) ? 1 : 0;
}
