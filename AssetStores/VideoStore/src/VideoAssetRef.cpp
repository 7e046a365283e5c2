// CVideoAssetRef (VideoAssetRef.h): its life, its stored form through the
// packs' stream helpers (CPackUtils.h), its texts and its interface parts.
// The pack is built in VideoAssetRefBuild.cpp and read by the readers of
// VideoAssetRefReaders.cpp.

#include "VideoAssetRef.h"

#include "CPackUtils.h"
#include "IVideoAssetStore.h"
#include "ModuleIdentity.h"
#include "ShotPackItems.h"
#include "uStringUtils.h"
#include "uerErrors.h"

using namespace shot_pack;

namespace {

constexpr unsigned kVideosString = 103;
constexpr unsigned kShotTextString = 521;
constexpr int kNoShotOpening = 51012;
constexpr u32 kRecordType = "reco"_4cc;

// The test loadFromStream hands to the pack helper: bytes whose type cannot be read, or is not a
// record, do not replace the current pack.
bool isRecordPack(unsigned char** pack) {
  u32 type = 0;
  return upkGetType(pack, &type) && type == kRecordType;
}

// Decimal digits (a CXString of an unsigned int would be a date).
CXString decimal(u32 value) { return CXString(static_cast<unsigned long long>(value)); }

// Two digits, with a leading "0" below 10.
CXString twoDigits(u32 value) { return CXString(value <= 9 ? "0" : "") + decimal(value); }

// The new string belongs to the caller, who frees it with uStringDispose, as getDisplayString does
// with its first text when the second fails.
tResultCode handOut(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

// One object answers for both interfaces through nested parts, and the parts at the end of the
// file forward to the methods of the outer class. A new interface method needs its declaration in
// the part, its forwarder and its method here.
ORVAN_BEGIN_INTERFACE_MAP(CVideoAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(CVideoAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CVideoAssetRef, IID_IVideoAssetRef, IVideoAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVideoAssetRef, IAssetRef)
ORVAN_IMPLEMENT_IUNKNOWN(CVideoAssetRef, IVideoAssetRef)

CVideoAssetRef::CVideoAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

CVideoAssetRef::~CVideoAssetRef() {
  upkDispose(m_pack);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CVideoAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  // Cleared because the destructor disposes of `m_pack` again.
  m_pack = nullptr;
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Answers without looking at the other reference or writing to the result, so callers must not
// read `same`.
tResultCode CVideoAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) { return kcomNotImplemented; }

tResultCode CVideoAssetRef::getAssetStoreCLSID(_GUID* classID) {
  if (!classID) return kcomFailure;
  *classID = CLSID_VideoAssetStore;
  return kcomSuccess;
}

// ---- Stored form

tResultCode CVideoAssetRef::saveToStream(IDataStream* stream) {
  // A reference initialized without an access has no pack until loadFromStream succeeds, and
  // saving it fails.
  return m_pack && stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CVideoAssetRef::loadFromStream(IDataStream* stream) {
  return CPackUtils::replacePackFromDataStream(stream, isRecordPack, &m_pack) ? kcomSuccess : kcomFailure;
}

// ---- Texts

CXString CVideoAssetRef::getTimeString(u32 frames, double frameRate, bool milliseconds) {
  // Whole frames per second: 29.97 counts as 30. A rate from a damaged
  // reference that no integer holds counts as 1.
  const double rounded = frameRate + 0.9;
  // The lower bound keeps the divisor from being 0: a rate of 0 gives 0.9 and so 1. Not-a-number
  // fails the comparisons and also gives 1, and the upper bound avoids an undefined conversion.
  const u32 perSecond = rounded >= 1.0 && rounded < 4294967296.0 ? u32(rounded) : 1;
  const u32 rest = frames % perSecond;
  const u32 seconds = frames / perSecond;
  // 1000 frames at 29.97 count 30 to the second: 33 seconds and 10 frames over, so "00:00:33." and
  // then "333" as milliseconds (10 x 1000 / 30) or "010" as the frame. Hours are not wrapped at 24
  // and grow to three digits from 100 on.
  CXString text = twoDigits(seconds / 3600) + ":" + twoDigits(seconds % 3600 / 60) + ":" + twoDigits(seconds % 60) + ".";
  // Multiplied in 64 bits, since with a huge stored rate the remainder times 1000 would overflow
  // 32.
  if (milliseconds) return text + decimal(u32(u64(rest) * 1000 / perSecond));
  return text + (rest <= 9 ? "00" : rest <= 99 ? "0" : "") + decimal(rest);
}

// `key` names an item holding a frame number, such as `kShotStart`. On false `text` is untouched.
bool CVideoAssetRef::timeOf(u32 key, bool milliseconds, CXString* text) const {
  u32 frame = 0;
  double frameRate = 0;
  if (!readLong(m_pack, key, &frame) || !readDouble(m_pack, kFrameRate, &frameRate)) return false;
  *text = getTimeString(frame, frameRate, milliseconds);
  return true;
}

tResultCode CVideoAssetRef::getShotString(unsigned short** query) {
  if (!query) return kcomFailure;
  *query = nullptr;
  u32 first = 0, last = 0;
  double frameRate = 0;
  // A last frame before the first is refused here because the unsigned `last - first` below would
  // wrap to a huge duration.
  if (!readLong(m_pack, kShotStart, &first) || !readLong(m_pack, kShotEnd, &last) || last < first ||
      !readDouble(m_pack, kFrameRate, &frameRate)) {
    return kcomFailure;
  }
  // The duration is the difference of the two frame numbers: frames 250 to 500 at 25 per second
  // give a start of 10 seconds, an end of 20 and a duration of 10. A shot of a single frame has
  // duration 0.
  return handOut(CXString("?start=") + getTimeString(first, frameRate, true) + "&end=" +
                     getTimeString(last, frameRate, true) + "&duration=" +
                     getTimeString(last - first, frameRate, true),
                 query);
}

tResultCode CVideoAssetRef::getDisplayString(unsigned short** name, unsigned short** text) {
  if (!name || !text) return kcomFailure;
  *name = nullptr;
  *text = nullptr;
  u32 index = 0;
  CXString start, end;
  if (!readLong(m_pack, kShotIndex, &index) || !timeOf(kShotStart, false, &start) || !timeOf(kShotEnd, false, &end)) {
    return kcomFailure;
  }
  CXString label, format, shown;
  label.loadRsrc(getModuleRsrcFile(), kVideosString, 0);
  format.loadRsrc(getModuleRsrcFile(), kShotTextString, 0);
  // Formatting comes first, so that a failure there leaves no string to free.
  if (shown.Format(format, int(index), start + " - " + end) < 0 || handOut(label, name) != kcomSuccess) {
    return kcomFailure;
  }
  if (handOut(shown, text) == kcomSuccess) return kcomSuccess;
  // The caller gets both texts or neither, so the one already handed out is taken back.
  uStringDispose(*name);
  *name = nullptr;
  return kcomFailure;
}

tResultCode CVideoAssetRef::getHostName(unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  return has(m_pack, kHostName) && upkRecGetUString(m_pack, kHostName, name) ? kcomSuccess : kcomFailure;
}

tResultCode CVideoAssetRef::getAccess(int, IAssetAccess*, IAssetAccess** out) {
  // `out` may be null here; if given it is cleared, so that a caller ignoring the result holds no
  // stale pointer.
  if (out) *out = nullptr;
  uerNoError(kNoShotOpening);
  return kcomFailure;
}

// ---- The interface parts

tResultCode CVideoAssetRef::XIAssetRef::isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) {
  // The prologue provides `pThis`, the CVideoAssetRef this part is nested in. The call through it
  // is virtual, so a derived class overriding the outer method is reached through the interface
  // too.
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IAssetRef);
  return pThis->isSameAsset(other, mode, same);
}
tResultCode CVideoAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IAssetRef);
  return pThis->getAssetStoreCLSID(classID);
}
tResultCode CVideoAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode CVideoAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode CVideoAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode CVideoAssetRef::XIAssetRef::getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IAssetRef);
  return pThis->getAccess(flags, hint, access);
}
tResultCode CVideoAssetRef::XIVideoAssetRef::getShotString(unsigned short** query) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IVideoAssetRef);
  return pThis->getShotString(query);
}
tResultCode CVideoAssetRef::XIVideoAssetRef::getHostName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CVideoAssetRef, IVideoAssetRef);
  return pThis->getHostName(name);
}
