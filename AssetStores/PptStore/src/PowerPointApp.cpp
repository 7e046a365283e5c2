// The presentation application wrapper's lock and the recognition of
// binary presentations (PowerPointApp.h). The recognition reads the root
// class of the compound file through the compound-file library and, where
// the class says nothing, the first eight bytes of the data.

#include "PowerPointApp.h"

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "SSTEntryPoints.h"

CCthRecursiveLock g_lock;

namespace {

// {64818D10-4F9B-11CF-86EA-00AA00B929E8}
constexpr _GUID kPowerPointClass = {0x64818D10, 0x4F9B, 0x11CF, {0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}};
// {EA7BAE70-FB3B-11CD-A903-00AA00510EA3}
constexpr _GUID kPowerPoint97Class = {0xEA7BAE70, 0xFB3B, 0x11CD, {0xA9, 0x03, 0x00, 0xAA, 0x00, 0x51, 0x0E, 0xA3}};
// {00044851-0000-0000-C000-000000000046}
constexpr _GUID kPowerPointSecondClass = {0x00044851, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr u64 kCompoundFileSignature = 0xD0CF11E0A1B11AE1ull;
constexpr u64 kOldPowerPointSignature = 0x0BADDEED00000003ull;
constexpr u64 kSignatureSize = 8;

bool isPowerPointClass(const _GUID& clsid) {
  return clsid == kPowerPointClass || clsid == kPowerPoint97Class || clsid == kPowerPointSecondClass;
}

// The first eight bytes as one big-endian number; false when the stream
// holds no more than those.
bool readSignature(IDataStream* stream, u64* signature) {
  u64 size = 0;
  u8 bytes[kSignatureSize];
  if (stream->getSize(&size) != kcomSuccess || size <= kSignatureSize || stream->setPos(0) != kcomSuccess ||
      stream->read(bytes, sizeof bytes) != kcomSuccess) {
    return false;
  }
  CByteReader reader(bytes, sizeof bytes);
  *signature = reader.readBE64();
  return reader.ok();
}

}  // namespace

int CPowerPoint::isPowerPoint(IAssetAccess* asset, int checkSignature) {
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream) return 0;
  unsigned isStorage = 0;
  _GUID clsid = {};
  if (sstIsStructuredStorage(stream, &isStorage) == kcomSuccess && isStorage &&
      sstGetClassStorage(stream, &clsid) == kcomSuccess) {
    // A class that names another kind of document outweighs the signature,
    // which every compound file shares.
    if (clsid != _GUID{}) checkSignature = 0;
    if (isPowerPointClass(clsid)) return 1;
  }
  u64 signature = 0;
  return checkSignature && readSignature(stream, &signature) &&
         (signature == kCompoundFileSignature || signature == kOldPowerPointSignature);
}
