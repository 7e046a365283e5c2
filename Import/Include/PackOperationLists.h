// The operations of IPack and IPackSDK as lists of X-macro entries, so that
// every pack object (the plain pack of OrvanComponents, the change-tracking
// pack of the class library) declares and forwards them from one list.

#ifndef PACK_OPERATION_LISTS_H
#define PACK_OPERATION_LISTS_H

// The IPack operations (IPack.h), as X(name, parameters, arguments), for
// pack objects that implement each as a method of the same name returning a
// success flag.
// clang-format off
#define PACK_OPERATIONS(X)                                                                                       \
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

// The text forms of IPack: XML, DOM and hexadecimal.
#define PACK_TEXT_FORM_OPERATIONS(X)                                            \
  X(getAsXMLString, (CXString* xml), (xml))                                      \
  X(loadFromXMLString, (const CXString& xml), (xml))                             \
  X(saveToDOMNode, (IDOMDocument* document, IDOMNode** node), (document, node))  \
  X(loadFromDOMNode, (IDOMNode* node), (node))                                   \
  X(getAsBlobString, (char* buffer, unsigned capacity), (buffer, capacity))      \
  X(readFromBlobString, (const char* text), (text))                              \
  X(getBlobStringLength, (unsigned* length), (length))

// The IPackSDK operations (IPackSDK.h), as X(name, parameters). Those that
// IPack has with the same parameters are forwarded as they are; the others
// convert their sizes, values, texts and pack objects.
#define PACK_SDK_SAME_OPERATIONS(X)                                                                              \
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
#define PACK_SDK_CONVERTED_OPERATIONS(X)                                 \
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

#endif  // PACK_OPERATION_LISTS_H
