// CPack: the pack object, the component form of a pack (IPack.h). It owns
// one pack handle (upkPack.h), or none while it is empty, and applies the
// base library's pack functions to it; what it decides itself is which kind
// of pack an operation creates on an empty object, what an operation does
// on an empty object, how its contents are lent out and how arrays are
// converted. The rules are written with IPack's operations.
//
// readFromBuffer takes only bytes that are a whole pack (upkDetect, else
// error 1003). Contents that arrive otherwise as bytes (allocPtr,
// initFromPtr) are not checked when they arrive: every later operation
// checks what it reads (error 1003) and never reads outside the contents.
//
// No lock: one thread uses a pack at a time; only the reference count is
// atomic.

#ifndef CPACK_H
#define CPACK_H

#include "COrvanObjectFactory.h"
#include "IPack.h"
#include "IPackSDK.h"

// The IPack operations that the pack object provides, as
// X(name, parameters, arguments). Each has a method of the same name that
// returns a success flag and records the error.
// clang-format off
#define CPACK_OPERATIONS(X)                                                                                       \
  X(initFromPtr, (unsigned type, const unsigned char* data, unsigned size), (type, data, size))                   \
  X(initRec, (), ())                                                                                              \
  X(initList, (), ())                                                                                             \
  X(getType, (unsigned* type), (type))                                                                            \
  X(getSize, (unsigned* size), (size))                                                                            \
  X(getPtr, (const unsigned char** data), (data))                                                                 \
  X(allocPtr, (unsigned size, unsigned char** data), (size, data))                                                \
  X(releasePtr, (), ())                                                                                           \
  X(readFromBuffer, (const unsigned char* data, unsigned size), (data, size))                                     \
  X(copyToBuffer, (unsigned char* buffer, unsigned* size), (buffer, size))                                        \
  X(copyToPackHdl, (unsigned char*** handle), (handle))                                                           \
  X(swap, (unsigned toExternal), (toExternal))                                                                    \
  X(merge, (IPack* source, CStdSet<unsigned int>* keys), (source, keys))                                          \
  X(createCopy, (IPack** copy), (copy))                                                                           \
  X(repair, (int* changed), (changed))                                                                            \
  X(enumerateRec, (tPackEnumerateProc callback, void* context), (callback, context))                              \
  X(enumerateList, (tPackEnumerateProc callback, void* context), (callback, context))                             \
  X(hasKey, (unsigned key, int* has), (key, has))                                                                 \
  X(countItems, (unsigned* count), (count))                                                                       \
  X(getIndKey, (unsigned index, unsigned* key), (index, key))                                                     \
  X(getItemInfo, (unsigned key, unsigned* type, unsigned* size), (key, type, size))                               \
  X(deleteItem, (unsigned key), (key))                                                                            \
  X(deleteIndItem, (unsigned index), (index))                                                                     \
  X(putBool, (unsigned key, int value), (key, value))                                                             \
  X(putLong, (unsigned key, int value), (key, value))                                                             \
  X(putUInt64, (unsigned key, const unsigned long long& value), (key, value))                                     \
  X(putDouble, (unsigned key, const double& value), (key, value))                                                 \
  X(putString, (unsigned key, const CXString& text), (key, text))                                                 \
  X(putIsoString, (unsigned key, uisString255* text), (key, text))                                                \
  X(putGUID, (unsigned key, const _GUID& value), (key, value))                                                    \
  X(putByteArray, (unsigned key, unsigned char* bytes, unsigned count), (key, bytes, count))                      \
  X(putLongArray, (unsigned key, int* values, unsigned count), (key, values, count))                              \
  X(putPack, (unsigned key, IPack* nested), (key, nested))                                                        \
  X(putItemPtr, (unsigned key, unsigned type, const unsigned char* data, unsigned size), (key, type, data, size)) \
  X(getBool, (unsigned key, int* value), (key, value))                                                            \
  X(getLong, (unsigned key, int* value), (key, value))                                                            \
  X(getUInt64, (unsigned key, unsigned long long* value), (key, value))                                           \
  X(getDouble, (unsigned key, double* value), (key, value))                                                       \
  X(getString, (unsigned key, CXString* text), (key, text))                                                       \
  X(getGUID, (unsigned key, _GUID* value), (key, value))                                                          \
  X(getByteArray, (unsigned key, unsigned char* buffer, unsigned* size), (key, buffer, size))                     \
  X(getLongArray, (unsigned key, int* values, unsigned* count), (key, values, count))                             \
  X(getPack, (unsigned key, IPack** nested), (key, nested))                                                       \
  X(getItemPtr, (unsigned key, unsigned* type, unsigned char* buffer, unsigned* size), (key, type, buffer, size)) \
  X(insertPack, (unsigned index, IPack* nested), (index, nested))                                                 \
  X(insertPtr, (unsigned index, unsigned type, const unsigned char* data, unsigned size),                         \
    (index, type, data, size))                                                                                    \
  X(appendString, (const CXString& text), (text))                                                                 \
  X(appendPtr, (unsigned type, const unsigned char* data, unsigned size), (type, data, size))                     \
  X(appendPack, (IPack* nested), (nested))                                                                        \
  X(appendIsoStringList, (uisString255* const* strings, unsigned count), (strings, count))                        \
  X(getIndPtr, (unsigned index, unsigned* type, unsigned char* buffer, unsigned* size),                           \
    (index, type, buffer, size))                                                                                  \
  X(getIndPack, (unsigned index, IPack** nested), (index, nested))                                                \
  X(getIndString, (unsigned index, CXString* text), (index, text))

// The text forms (CPackTextForms.cpp): XML, DOM and hexadecimal.
#define CPACK_TEXT_FORM_OPERATIONS(X)                                            \
  X(getAsXMLString, (CXString* xml), (xml))                                      \
  X(loadFromXMLString, (const CXString& xml), (xml))                             \
  X(saveToDOMNode, (IDOMDocument* document, IDOMNode** node), (document, node))  \
  X(loadFromDOMNode, (IDOMNode* node), (node))                                   \
  X(getAsBlobString, (char* buffer, unsigned capacity), (buffer, capacity))      \
  X(readFromBlobString, (const char* text), (text))                              \
  X(getBlobStringLength, (unsigned* length), (length))

// The IPackSDK operations (IPackSDK.h), as X(name, parameters). Those that
// IPack has with the same parameters are forwarded as they are; the others
// convert their sizes, values, texts and pack objects (CPackSDK.cpp).
#define CPACK_SDK_SAME_OPERATIONS(X)                                                                              \
  X(initRec, (), ())                                                                                              \
  X(initList, (), ())                                                                                             \
  X(getPtr, (const unsigned char** data), (data))                                                                 \
  X(releasePtr, (), ())                                                                                           \
  X(putBool, (unsigned key, int value), (key, value))                                                             \
  X(putLong, (unsigned key, int value), (key, value))                                                             \
  X(putByteArray, (unsigned key, unsigned char* bytes, unsigned count), (key, bytes, count))                      \
  X(putLongArray, (unsigned key, int* values, unsigned count), (key, values, count))                              \
  X(putItemPtr, (unsigned key, unsigned type, const unsigned char* data, unsigned size), (key, type, data, size)) \
  X(hasKey, (unsigned key, int* has), (key, has))                                                                 \
  X(countItems, (unsigned* count), (count))                                                                       \
  X(getIndKey, (unsigned index, unsigned* key), (index, key))                                                     \
  X(getItemInfo, (unsigned key, unsigned* type, unsigned* size), (key, type, size))                               \
  X(getBool, (unsigned key, int* value), (key, value))                                                            \
  X(getLong, (unsigned key, int* value), (key, value))                                                            \
  X(getDouble, (unsigned key, double* value), (key, value))                                                       \
  X(getGUID, (unsigned key, _GUID* value), (key, value))                                                          \
  X(getUInt64, (unsigned key, unsigned long long* value), (key, value))                                           \
  X(getByteArray, (unsigned key, unsigned char* buffer, unsigned* size), (key, buffer, size))                     \
  X(getLongArray, (unsigned key, int* values, unsigned* count), (key, values, count))                             \
  X(getItemPtr, (unsigned key, unsigned* type, unsigned char* buffer, unsigned* size), (key, type, buffer, size)) \
  X(insertPtr, (unsigned index, unsigned type, const unsigned char* data, unsigned size),                         \
    (index, type, data, size))                                                                                    \
  X(appendPtr, (unsigned type, const unsigned char* data, unsigned size), (type, data, size))                     \
  X(getIndPtr, (unsigned index, unsigned* type, unsigned char* buffer, unsigned* size),                           \
    (index, type, buffer, size))                                                                                  \
  X(deleteIndItem, (unsigned index), (index))                                                                     \
  X(deleteItem, (unsigned key), (key))                                                                            \
  X(swap, (unsigned toExternal), (toExternal))                                                                    \
  X(readFromBlobString, (const char* text), (text))
#define CPACK_SDK_CONVERTED_OPERATIONS(X)                                 \
  X(initFromPtr, (unsigned type, const unsigned char* data, int size))    \
  X(readFromBuffer, (const unsigned char* data, int size))                \
  X(getSize, (int* size))                                                 \
  X(allocPtr, (int size, unsigned char** data))                           \
  X(copyToBuffer, (unsigned char* buffer, int* size))                     \
  X(putDouble, (unsigned key, double value))                              \
  X(putString, (unsigned key, unsigned short* text))                      \
  X(putGUID, (unsigned key, _GUID value))                                 \
  X(putUInt64, (unsigned key, unsigned long long value))                  \
  X(putPack, (unsigned key, IPackSDK* nested))                            \
  X(getString, (unsigned key, unsigned short** text))                     \
  X(getPack, (unsigned key, IPackSDK** nested))                           \
  X(insertPack, (unsigned index, IPackSDK* nested))                       \
  X(appendPack, (IPackSDK* nested))                                       \
  X(getIndPack, (unsigned index, IPackSDK** nested))                      \
  X(createCopy, (IPackSDK** copy))                                        \
  X(getAsBlobString, (char* buffer, int capacity))                        \
  X(getBlobStringLength, (int* length))
// clang-format on

class CPack : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPack)
 public:
  CPack();
  ~CPack() override;

#define CPACK_DECLARE_METHOD(name, parameters, arguments) int name parameters;
  CPACK_OPERATIONS(CPACK_DECLARE_METHOD)
  CPACK_TEXT_FORM_OPERATIONS(CPACK_DECLARE_METHOD)
#undef CPACK_DECLARE_METHOD

  // A new pack object without contents, with one reference, in *out; error
  // `creationError` (and *out untouched) when it cannot be made.
  static int newEmpty(IPack** out, int creationError) { return handOut(nullptr, out, creationError); }

  ORVAN_BEGIN_INTERFACE_PART(IPack, IPack)
#define CPACK_DECLARE_OPERATION(name, parameters, ...) tResultCode name parameters override;
  CPACK_OPERATIONS(CPACK_DECLARE_OPERATION)
  CPACK_TEXT_FORM_OPERATIONS(CPACK_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IPack)

  ORVAN_BEGIN_INTERFACE_PART(IPackSDK, IPackSDK)
  CPACK_SDK_SAME_OPERATIONS(CPACK_DECLARE_OPERATION)
  CPACK_SDK_CONVERTED_OPERATIONS(CPACK_DECLARE_OPERATION)
#undef CPACK_DECLARE_OPERATION
  ORVAN_END_INTERFACE_PART(IPackSDK)

 private:
  // Replaces the contents by the pack that `make` creates (a function of
  // the form of upkNewRec); the old contents stay when it fails.
  template <class Make>
  int replaceContents(Make make);
  // Creates contents with `make` when the pack is empty.
  template <class Make>
  int ensureContents(Make make);
  // 1 when the pack has contents, else 0 after error 1003.
  int requireContents() const;
  // Copies the first min(capacity, itemSize) bytes of the record item under
  // `key`, whose data size is `itemSize`, into `buffer`.
  int copyItemPrefix(unsigned key, unsigned itemSize, unsigned char* buffer, u64 capacity);
  // enumerateRec (`record`) or enumerateList.
  int enumerate(bool record, tPackEnumerateProc callback, void* context);
  // Hands out a new pack object holding `contents` (taken over, and freed
  // when no object can be made: error `creationError`).
  static int handOut(unsigned char** contents, IPack** out, int creationError);
  // Makes `made` (a handle, taken over) the contents in place of the old.
  void adoptContents(unsigned char** made);

  unsigned char** m_contents = nullptr;  // null while empty
  u32 m_lendCount = 0;                   // pointers lent by getPtr and allocPtr
};

#endif  // CPACK_H
