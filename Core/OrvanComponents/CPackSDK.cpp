// IPackSDK, the reduced interface of the pack object (CPack.h): the IPack
// operations with signed sizes, values by value, NUL-terminated UTF-16 texts
// and pack objects handed over as IPackSDK.

#include <climits>

#include "CInterfacePtr.h"
#include "CPack.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

namespace {

constexpr u32 kUnicodeType = "UChr"_4cc;

// A signed size as IPack's: 1, or 0 after error 10 when it is negative.
int sizeFromSigned(int size, unsigned* out) {
  if (size < 0) return uerNoError(kcomsErrInvalidArgument);
  *out = unsigned(size);
  return 1;
}

// IPack's size as a signed one: 1, or 0 after error 10 when it does not fit.
int sizeToSigned(unsigned size, int* out) {
  if (size > unsigned(INT_MAX)) return uerNoError(kcomsErrInvalidArgument);
  *out = int(size);
  return 1;
}

// The pack object behind `nested` as IPack, or null (no error recorded).
CInterfacePtr<IPack> packOf(IPackSDK* nested) {
  CInterfacePtr<IPack> pack;
  if (nested) nested->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack));
  return pack;
}

// Hands the pack that `get` makes (an IPack operation's result code and
// out-parameter) out as IPackSDK.
template <class Get>
tResultCode handOutAsSDK(IPackSDK** out, Get get) {
  CInterfacePtr<IPack> pack;
  if (comFailed(get(&pack))) return kcomFailure;
  return comResultOf(pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(out)) == kcomSuccess);
}

}  // namespace

#define CPACK_SDK_FORWARD(name, parameters, arguments) \
  tResultCode CPack::XIPackSDK::name parameters {      \
    ORVAN_METHOD_PROLOGUE(CPack, IPackSDK);            \
    return comResultOf(pThis->name arguments);         \
  }
PACK_SDK_SAME_OPERATIONS(CPACK_SDK_FORWARD)
#undef CPACK_SDK_FORWARD

// In the operations below: `pThis`, the pack object.
#define CPACK_SDK_PROLOGUE() ORVAN_METHOD_PROLOGUE(CPack, IPackSDK)

tResultCode CPack::XIPackSDK::initFromPtr(unsigned type, const unsigned char* data, int size) {
  CPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  return comResultOf(sizeFromSigned(size, &unsignedSize) && pThis->initFromPtr(type, data, unsignedSize));
}

tResultCode CPack::XIPackSDK::readFromBuffer(const unsigned char* data, int size) {
  CPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  return comResultOf(sizeFromSigned(size, &unsignedSize) && pThis->readFromBuffer(data, unsignedSize));
}

tResultCode CPack::XIPackSDK::allocPtr(int size, unsigned char** data) {
  CPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  return comResultOf(sizeFromSigned(size, &unsignedSize) && pThis->allocPtr(unsignedSize, data));
}

tResultCode CPack::XIPackSDK::getSize(int* size) {
  CPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  return comResultOf(pThis->getSize(&unsignedSize) && sizeToSigned(unsignedSize, size));
}

tResultCode CPack::XIPackSDK::getBlobStringLength(int* length) {
  CPACK_SDK_PROLOGUE();
  unsigned unsignedLength = 0;
  return comResultOf(pThis->getBlobStringLength(&unsignedLength) && sizeToSigned(unsignedLength, length));
}

tResultCode CPack::XIPackSDK::copyToBuffer(unsigned char* buffer, int* size) {
  CPACK_SDK_PROLOGUE();
  unsigned unsignedSize = 0;
  if (!sizeFromSigned(*size, &unsignedSize) || !pThis->copyToBuffer(buffer, &unsignedSize)) return kcomFailure;
  return comResultOf(sizeToSigned(unsignedSize, size));
}

tResultCode CPack::XIPackSDK::getAsBlobString(char* buffer, int capacity) {
  CPACK_SDK_PROLOGUE();
  // A negative capacity is one that is too small.
  return comResultOf(pThis->getAsBlobString(buffer, capacity < 0 ? 0u : unsigned(capacity)));
}

tResultCode CPack::XIPackSDK::putDouble(unsigned key, double value) {
  CPACK_SDK_PROLOGUE();
  return comResultOf(pThis->putDouble(key, value));
}

tResultCode CPack::XIPackSDK::putGUID(unsigned key, _GUID value) {
  CPACK_SDK_PROLOGUE();
  return comResultOf(pThis->putGUID(key, value));
}

tResultCode CPack::XIPackSDK::putUInt64(unsigned key, unsigned long long value) {
  CPACK_SDK_PROLOGUE();
  return comResultOf(pThis->putUInt64(key, value));
}

tResultCode CPack::XIPackSDK::putString(unsigned key, unsigned short* text) {
  CPACK_SDK_PROLOGUE();
  if (!text) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  return comResultOf(pThis->putString(key, CXString(text)));
}

tResultCode CPack::XIPackSDK::getString(unsigned key, unsigned short** text) {
  CPACK_SDK_PROLOGUE();
  unsigned type = 0, size = 0;
  if (!pThis->getItemInfo(key, &type, &size)) return kcomFailure;
  // Only Unicode items; IPack would also convert others.
  if (type != kUnicodeType) return kcomFailure;
  CXString value;
  return comResultOf(pThis->getString(key, &value) && value.getNewUString(text));
}

tResultCode CPack::XIPackSDK::putPack(unsigned key, IPackSDK* nested) {
  CPACK_SDK_PROLOGUE();
  const CInterfacePtr<IPack> pack = packOf(nested);
  return comResultOf(pack && pThis->putPack(key, pack));
}

tResultCode CPack::XIPackSDK::insertPack(unsigned index, IPackSDK* nested) {
  CPACK_SDK_PROLOGUE();
  const CInterfacePtr<IPack> pack = packOf(nested);
  return comResultOf(pack && pThis->insertPack(index, pack));
}

tResultCode CPack::XIPackSDK::appendPack(IPackSDK* nested) {
  CPACK_SDK_PROLOGUE();
  const CInterfacePtr<IPack> pack = packOf(nested);
  return comResultOf(pack && pThis->appendPack(pack));
}

tResultCode CPack::XIPackSDK::getPack(unsigned key, IPackSDK** nested) {
  CPACK_SDK_PROLOGUE();
  return handOutAsSDK(nested, [&](IPack** pack) { return comResultOf(pThis->getPack(key, pack)); });
}

tResultCode CPack::XIPackSDK::getIndPack(unsigned index, IPackSDK** nested) {
  CPACK_SDK_PROLOGUE();
  return handOutAsSDK(nested, [&](IPack** pack) { return comResultOf(pThis->getIndPack(index, pack)); });
}

tResultCode CPack::XIPackSDK::createCopy(IPackSDK** copy) {
  CPACK_SDK_PROLOGUE();
  return handOutAsSDK(copy, [&](IPack** pack) { return comResultOf(pThis->createCopy(pack)); });
}
