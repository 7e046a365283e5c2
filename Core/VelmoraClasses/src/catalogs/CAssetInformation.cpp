// The holder of one field-value interface (CAssetInformation.h): each
// operation forwards to the wrapped IAssetInformation, or to one of its
// optional extensions, under the holder's lock.

#include "CAssetInformation.h"

#include <cstdint>
#include <new>

#include "CCthLockGuard.h"
#include "session/ClassLibraryErrors.h"
#include "CXString.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

}  // namespace

CAssetInformation::CAssetInformation() : CObjectHeap("AssetInformation") {}

CAssetInformation::~CAssetInformation() { CAssetInformation::reset(); }

int CAssetInformation::newObject(CAssetInformation** out) {
  *out = new (std::nothrow) CAssetInformation;
  return *out ? 1 : uerNoError(kOutOfMemory);
}

int CAssetInformation::initialize(IAssetInformation* information) {
  Guard guard(m_lock);
  m_information = information;
  return 1;
}

void CAssetInformation::reset() {
  CInterfacePtr<IAssetInformation> released;
  Guard guard(m_lock);
  released = m_information;
  m_information = nullptr;
}

CInterfacePtr<IAssetInformation> CAssetInformation::wrapped() {
  Guard guard(m_lock);
  return m_information;
}

template <class Call>
int CAssetInformation::callWrapped(Call call) {
  Guard guard(m_lock);
  IAssetInformation* const information = m_information;
  return information && !comFailed(call(information)) ? 1 : 0;
}

template <class Extension, class Call>
int CAssetInformation::callExtension(const _GUID& iid, Call call) {
  return callWrapped([&](IAssetInformation* information) {
    CInterfacePtr<Extension> extension;
    if (comFailed(information->QueryInterface(iid, reinterpret_cast<void**>(&extension))) || !extension)
      return kcomFailure;
    return call(static_cast<Extension*>(extension));
  });
}

int CAssetInformation::canSetFieldValue(const _GUID& field, int* canSet) {
  return callWrapped([&](IAssetInformation* information) { return information->canSetFieldValue(field, canSet); });
}

int CAssetInformation::isFieldValueSet(const _GUID& field, int* isSet) {
  return callWrapped([&](IAssetInformation* information) { return information->isFieldValueSet(field, isSet); });
}

int CAssetInformation::clearField(const _GUID& field) {
  return callWrapped([&](IAssetInformation* information) { return information->clearField(field); });
}

int CAssetInformation::setFieldBooleanValue(const _GUID& field, int value) {
  return callWrapped([&](IAssetInformation* information) { return information->setFieldBooleanValue(field, value); });
}

int CAssetInformation::setFieldIntegerValue(const _GUID& field, int value) {
  return callWrapped([&](IAssetInformation* information) { return information->setFieldIntegerValue(field, value); });
}

int CAssetInformation::setFieldEnumValue(const _GUID& field, int value) {
  return callWrapped([&](IAssetInformation* information) { return information->setFieldEnumValue(field, value); });
}

int CAssetInformation::setFieldRealValue(const _GUID& field, double value) {
  return callWrapped([&](IAssetInformation* information) { return information->setFieldRealValue(field, value); });
}

int CAssetInformation::setFieldDateValue(const _GUID& field, unsigned value) {
  return callWrapped([&](IAssetInformation* information) { return information->setFieldDateValue(field, value); });
}

int CAssetInformation::setFieldStringValue(const _GUID& field, const CXString& text) {
  return callWrapped([&](IAssetInformation* information) {
    unsigned short* units = nullptr;
    if (!text.getNewUString(&units)) return kcomFailure;
    const tResultCode result = information->setFieldStringValue(field, units);
    uStringDispose(units);
    return result;
  });
}

int CAssetInformation::setFieldBinaryValue(const _GUID& field, void* data, int size) {
  return callWrapped(
      [&](IAssetInformation* information) { return information->setFieldBinaryValue(field, data, size); });
}

int CAssetInformation::setFieldPixmapValue(const _GUID& field, IPixmap* pixmap) {
  return callWrapped([&](IAssetInformation* information) { return information->setFieldPixmapValue(field, pixmap); });
}

int CAssetInformation::getFieldBooleanValue(const _GUID& field, int* value) {
  return callWrapped([&](IAssetInformation* information) { return information->getFieldBooleanValue(field, value); });
}

int CAssetInformation::getFieldIntegerValue(const _GUID& field, int* value) {
  return callWrapped([&](IAssetInformation* information) { return information->getFieldIntegerValue(field, value); });
}

int CAssetInformation::getFieldEnumValue(const _GUID& field, int* value) {
  return callWrapped([&](IAssetInformation* information) { return information->getFieldEnumValue(field, value); });
}

int CAssetInformation::getFieldRealValue(const _GUID& field, double* value) {
  return callWrapped([&](IAssetInformation* information) { return information->getFieldRealValue(field, value); });
}

int CAssetInformation::getFieldDateValue(const _GUID& field, unsigned* value) {
  return callWrapped([&](IAssetInformation* information) { return information->getFieldDateValue(field, value); });
}

int CAssetInformation::getFieldStringValue(const _GUID& field, CXString* text) {
  return callWrapped([&](IAssetInformation* information) {
    unsigned short* units = nullptr;
    const tResultCode result = information->getFieldStringValue(field, &units);
    if (!comFailed(result) && units) *text = units;
    uStringDispose(units);
    return result;
  });
}

int CAssetInformation::getFieldBinaryValueSize(const _GUID& field, int* size) {
  return callWrapped([&](IAssetInformation* information) { return information->getFieldBinaryValueSize(field, size); });
}

int CAssetInformation::getFieldBinaryValue(const _GUID& field, void* buffer, int bufferSize, int* size) {
  return callWrapped([&](IAssetInformation* information) {
    return information->getFieldBinaryValue(field, buffer, bufferSize, size);
  });
}

int CAssetInformation::getFieldPixmapValue(const _GUID& field, IPixmap** pixmap) {
  return callWrapped([&](IAssetInformation* information) { return information->getFieldPixmapValue(field, pixmap); });
}

int CAssetInformation::canGetFieldValue(const _GUID& field, int* canGet) {
  return callExtension<IAssetInformation2>(
      IID_IAssetInformation2, [&](IAssetInformation2* extension) { return extension->canGetFieldValue(field, canGet); });
}

int CAssetInformation::setFieldMultipleEnumValues(const _GUID& field, int* values, unsigned count) {
  return callExtension<IAssetInformation4>(IID_IAssetInformation4, [&](IAssetInformation4* extension) {
    return extension->setFieldIntArrayValue(field, values, count);
  });
}

int CAssetInformation::getFieldMultipleEnumValues(const _GUID& field, int* values, unsigned* count) {
  return callExtension<IAssetInformation4>(IID_IAssetInformation4, [&](IAssetInformation4* extension) {
    return extension->getFieldIntArrayValue(field, values, count);
  });
}

int CAssetInformation::setFieldLongValue(const _GUID& field, const long long& value) {
  return callExtension<IAssetInformation4>(
      IID_IAssetInformation4, [&](IAssetInformation4* extension) { return extension->setFieldInt64Value(field, value); });
}

int CAssetInformation::getFieldLongValue(const _GUID& field, long long* value) {
  return callExtension<IAssetInformation4>(
      IID_IAssetInformation4, [&](IAssetInformation4* extension) { return extension->getFieldInt64Value(field, value); });
}

u32 CAssetInformation::hashCode() {
  const CInterfacePtr<IAssetInformation> information = wrapped();
  return 17u * u32(reinterpret_cast<uintptr_t>(static_cast<IAssetInformation*>(information))) + 13u;
}

int CAssetInformation::equals(CAssetInformation* other) {
  if (!other) return 0;
  // Each holder's lock is taken on its own, never both at once.
  const CInterfacePtr<IAssetInformation> mine = wrapped();
  const CInterfacePtr<IAssetInformation> theirs = other->wrapped();
  return static_cast<IAssetInformation*>(mine) == static_cast<IAssetInformation*>(theirs) ? 1 : 0;
}
