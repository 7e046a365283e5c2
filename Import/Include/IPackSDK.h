// IPackSDK: the reduced interface of the pack object (IPack.h) that plug-ins
// compile against: the same object and contents, with plain integer sizes,
// values passed by value and NUL-terminated UTF-16 texts, and without the
// operations that expose the base library's types. A plug-in that needs
// more asks the object for IPack.
//
// Every operation behaves as the IPack operation of the same name and
// returns 0 on success and kcomFailure on failure; the differences are noted
// below. The slot order below is the interface's contract.

#ifndef I_PACK_SDK_H
#define I_PACK_SDK_H

#include "IUnknown.h"

// {5F13BAFC-2049-40D5-985F-A901410DBB34}
inline constexpr _GUID IID_IPackSDK = {0x5F13BAFC, 0x2049, 0x40D5, {0x98, 0x5F, 0xA9, 0x01, 0x41, 0x0D, 0xBB, 0x34}};

class IPackSDK : public IUnknown {
 public:
  virtual tResultCode initFromPtr(unsigned type, const unsigned char* data, int size) = 0;
  virtual tResultCode initRec() = 0;
  virtual tResultCode initList() = 0;
  virtual tResultCode readFromBuffer(const unsigned char* data, int size) = 0;
  virtual tResultCode getSize(int* size) = 0;
  virtual tResultCode getPtr(const unsigned char** data) = 0;
  virtual tResultCode allocPtr(int size, unsigned char** data) = 0;
  virtual tResultCode releasePtr() = 0;
  virtual tResultCode copyToBuffer(unsigned char* buffer, int* size) = 0;
  virtual tResultCode putBool(unsigned key, int value) = 0;
  virtual tResultCode putLong(unsigned key, int value) = 0;
  virtual tResultCode putDouble(unsigned key, double value) = 0;
  // Stored as 'UChr' without the terminator.
  virtual tResultCode putString(unsigned key, unsigned short* text) = 0;
  virtual tResultCode putGUID(unsigned key, _GUID value) = 0;
  virtual tResultCode putUInt64(unsigned key, unsigned long long value) = 0;
  virtual tResultCode putByteArray(unsigned key, unsigned char* bytes, unsigned count) = 0;
  virtual tResultCode putLongArray(unsigned key, int* values, unsigned count) = 0;
  // Fails, without an error, when `nested` is not a pack object.
  virtual tResultCode putPack(unsigned key, IPackSDK* nested) = 0;
  virtual tResultCode putItemPtr(unsigned key, unsigned type, const unsigned char* data, unsigned size) = 0;
  virtual tResultCode hasKey(unsigned key, int* has) = 0;
  virtual tResultCode countItems(unsigned* count) = 0;
  virtual tResultCode getIndKey(unsigned index, unsigned* key) = 0;
  virtual tResultCode getItemInfo(unsigned key, unsigned* type, unsigned* size) = 0;
  virtual tResultCode getBool(unsigned key, int* value) = 0;
  virtual tResultCode getLong(unsigned key, int* value) = 0;
  virtual tResultCode getDouble(unsigned key, double* value) = 0;
  // A new NUL-terminated copy of a 'UChr' item, freed with uStringDispose
  // (uStringUtils.h); other item types fail without an error.
  virtual tResultCode getString(unsigned key, unsigned short** text) = 0;
  virtual tResultCode getGUID(unsigned key, _GUID* value) = 0;
  virtual tResultCode getUInt64(unsigned key, unsigned long long* value) = 0;
  virtual tResultCode getByteArray(unsigned key, unsigned char* buffer, unsigned* size) = 0;
  virtual tResultCode getLongArray(unsigned key, int* values, unsigned* count) = 0;
  virtual tResultCode getPack(unsigned key, IPackSDK** nested) = 0;
  virtual tResultCode getItemPtr(unsigned key, unsigned* type, unsigned char* buffer, unsigned* size) = 0;
  virtual tResultCode insertPack(unsigned index, IPackSDK* nested) = 0;
  virtual tResultCode insertPtr(unsigned index, unsigned type, const unsigned char* data, unsigned size) = 0;
  virtual tResultCode appendPtr(unsigned type, const unsigned char* data, unsigned size) = 0;
  virtual tResultCode appendPack(IPackSDK* nested) = 0;
  virtual tResultCode getIndPtr(unsigned index, unsigned* type, unsigned char* buffer, unsigned* size) = 0;
  virtual tResultCode getIndPack(unsigned index, IPackSDK** nested) = 0;
  virtual tResultCode deleteIndItem(unsigned index) = 0;
  virtual tResultCode deleteItem(unsigned key) = 0;
  virtual tResultCode swap(unsigned toExternal) = 0;
  virtual tResultCode createCopy(IPackSDK** copy) = 0;
  // A negative capacity fails as one that is too small.
  virtual tResultCode getAsBlobString(char* buffer, int capacity) = 0;
  virtual tResultCode readFromBlobString(const char* text) = 0;
  virtual tResultCode getBlobStringLength(int* length) = 0;

 protected:
  ~IPackSDK() = default;
};

#endif  // I_PACK_SDK_H
