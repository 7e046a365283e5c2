// The module errors of the URL store's units; their texts are the module's
// string resources (resources/UrlStore.lproj), beside those of the client
// stack it compiles in (UrlStackErrors.h, CURL.h, CSocket.h, CXMLParser.h).

#ifndef URL_STORE_URL_STORE_ERRORS_H
#define URL_STORE_URL_STORE_ERRORS_H

#include "CXString.h"
#include "IUnknown.h"

// A reference could not be saved or loaded.
constexpr int kurlErrReferenceStream = 4;
// createRelatedAsset with a relation other than containment.
constexpr int kurlErrRelationNotServed = 6;
// createRelatedAsset on an access that is no folder (parameter: its URL).
constexpr int kurlErrNotAFolder = 10;
// createRelatedAsset for a source without a name.
constexpr int kurlErrSourceWithoutName = 11;

// Records the module's error `number` (with the text `param`) and answers
// 0x80000008.
tResultCode urlStoreErrorAt(int number, const CXString* param, const char* file, int line);
#define urlStoreError(number) urlStoreErrorAt((number), nullptr, __FILE__, __LINE__)
#define urlStoreErrorParam(number, param) urlStoreErrorAt((number), &(param), __FILE__, __LINE__)

#endif  // URL_STORE_URL_STORE_ERRORS_H
