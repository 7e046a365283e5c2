// IPack: the component form of a pack, one reference-counted object that
// owns one pack (a record pack of keyed items or a list pack of indexed
// items) and gives typed access to it. Pack objects are made by
// OrvanComponents and reached through the components factory
// (comsComponentsFactory.h); nobody links their class.
//
// Every operation returns 0 on success and kcomFailure on failure. A pack
// object without contents is empty: puts first make it an empty record
// pack, inserts and appends an empty list pack; most other operations fail
// on it (getSize, countItems, hasKey, swap, copyToBuffer and the blob-text
// length and form treat it as empty and succeed).
//
// The slot order below is the interface's contract.

#ifndef I_PACK_H
#define I_PACK_H

#include "IUnknown.h"

class CXString;
class IDOMDocument;
class IDOMNode;
struct uisString255;
template <typename T>
class CStdSet;

// {BABD1AB0-3DBE-11D2-AB96-008048E82F96}
inline constexpr _GUID CLSID_CPack = {0xBABD1AB0, 0x3DBE, 0x11D2, {0xAB, 0x96, 0x00, 0x80, 0x48, 0xE8, 0x2F, 0x96}};
// {CB019B90-3DB8-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IPack = {0xCB019B90, 0x3DB8, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// Called for each item of a pack by enumerateRec (with the item's key) and
// enumerateList (with its index); returns non-zero to go on, 0 to fail.
// Clearing *more ends the walk.
typedef unsigned char (*tPackEnumerateProc)(unsigned keyOrIndex, unsigned type, unsigned size,
                                            const unsigned char* data, void* context, unsigned char* more);

class IPack : public IUnknown {
 public:
  // Contents as a whole.
  virtual tResultCode initFromPtr(unsigned type, const unsigned char* data, unsigned size) = 0;
  virtual tResultCode initRec() = 0;
  virtual tResultCode initList() = 0;
  virtual tResultCode getType(unsigned* type) = 0;
  virtual tResultCode getSize(unsigned* size) = 0;
  // Lends the contents; every getPtr and allocPtr is paired with one
  // releasePtr.
  virtual tResultCode getPtr(const unsigned char** data) = 0;
  virtual tResultCode allocPtr(unsigned size, unsigned char** data) = 0;
  virtual tResultCode releasePtr() = 0;
  virtual tResultCode readFromBuffer(const unsigned char* data, unsigned size) = 0;
  virtual tResultCode copyToBuffer(unsigned char* buffer, unsigned* size) = 0;
  virtual tResultCode copyToPackHdl(unsigned char*** handle) = 0;
  // 1 converts host order to the external (big-endian) order, 0 back.
  virtual tResultCode swap(unsigned toExternal) = 0;
  virtual tResultCode merge(IPack* source, CStdSet<unsigned int>* keys) = 0;
  virtual tResultCode createCopy(IPack** copy) = 0;
  virtual tResultCode repair(int* changed) = 0;
  virtual tResultCode enumerateRec(tPackEnumerateProc callback, void* context) = 0;
  virtual tResultCode enumerateList(tPackEnumerateProc callback, void* context) = 0;

  // Record items by key.
  virtual tResultCode hasKey(unsigned key, int* has) = 0;
  virtual tResultCode countItems(unsigned* count) = 0;
  virtual tResultCode getIndKey(unsigned index, unsigned* key) = 0;
  virtual tResultCode getItemInfo(unsigned key, unsigned* type, unsigned* size) = 0;
  virtual tResultCode deleteItem(unsigned key) = 0;
  virtual tResultCode deleteIndItem(unsigned index) = 0;
  virtual tResultCode putBool(unsigned key, int value) = 0;
  virtual tResultCode putLong(unsigned key, int value) = 0;
  virtual tResultCode putUInt64(unsigned key, const unsigned long long& value) = 0;
  virtual tResultCode putDouble(unsigned key, const double& value) = 0;
  virtual tResultCode putString(unsigned key, const CXString& text) = 0;
  virtual tResultCode putIsoString(unsigned key, uisString255* text) = 0;
  virtual tResultCode putGUID(unsigned key, const _GUID& value) = 0;
  virtual tResultCode putByteArray(unsigned key, unsigned char* bytes, unsigned count) = 0;
  virtual tResultCode putLongArray(unsigned key, int* values, unsigned count) = 0;
  virtual tResultCode putPack(unsigned key, IPack* nested) = 0;
  virtual tResultCode putItemPtr(unsigned key, unsigned type, const unsigned char* data, unsigned size) = 0;
  virtual tResultCode getBool(unsigned key, int* value) = 0;
  virtual tResultCode getLong(unsigned key, int* value) = 0;
  virtual tResultCode getUInt64(unsigned key, unsigned long long* value) = 0;
  virtual tResultCode getDouble(unsigned key, double* value) = 0;
  // 'UChr' units, 'text' bytes as UTF-8, or the decimal text of a 'Long'.
  virtual tResultCode getString(unsigned key, CXString* text) = 0;
  virtual tResultCode getGUID(unsigned key, _GUID* value) = 0;
  virtual tResultCode getByteArray(unsigned key, unsigned char* buffer, unsigned* size) = 0;
  virtual tResultCode getLongArray(unsigned key, int* values, unsigned* count) = 0;
  virtual tResultCode getPack(unsigned key, IPack** nested) = 0;
  virtual tResultCode getItemPtr(unsigned key, unsigned* type, unsigned char* buffer, unsigned* size) = 0;

  // List items by index.
  virtual tResultCode insertPack(unsigned index, IPack* nested) = 0;
  virtual tResultCode insertPtr(unsigned index, unsigned type, const unsigned char* data, unsigned size) = 0;
  virtual tResultCode appendString(const CXString& text) = 0;
  virtual tResultCode appendPtr(unsigned type, const unsigned char* data, unsigned size) = 0;
  virtual tResultCode appendPack(IPack* nested) = 0;
  virtual tResultCode appendIsoStringList(uisString255* const* strings, unsigned count) = 0;
  virtual tResultCode getIndPtr(unsigned index, unsigned* type, unsigned char* buffer, unsigned* size) = 0;
  virtual tResultCode getIndPack(unsigned index, IPack** nested) = 0;
  virtual tResultCode getIndString(unsigned index, CXString* text) = 0;

  // Text forms: XML, DOM and hexadecimal.
  virtual tResultCode getAsXMLString(CXString* xml) = 0;
  virtual tResultCode loadFromXMLString(const CXString& xml) = 0;
  virtual tResultCode saveToDOMNode(IDOMDocument* document, IDOMNode** node) = 0;
  virtual tResultCode loadFromDOMNode(IDOMNode* node) = 0;
  virtual tResultCode getAsBlobString(char* buffer, unsigned capacity) = 0;
  virtual tResultCode readFromBlobString(const char* text) = 0;
  virtual tResultCode getBlobStringLength(unsigned* length) = 0;

 protected:
  ~IPack() = default;
};

#endif  // I_PACK_H
