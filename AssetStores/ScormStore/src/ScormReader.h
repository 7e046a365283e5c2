// The SCORM package reader: one XML document of a package, the manifest
// ("imsmanifest.xml") or a page document (a "pagesGroup" or a "page"),
// read into a CSCORMInfo (ScormInfo.h). Only what the records hold is read:
// nothing inside "metadata" or "organizations", no xml:base. Documents are
// parsed by expat's UTF-16 build in the encoding they declare, fed in
// chunks from the asset's data stream; every name and value reaches the
// handlers as UTF-16.

#ifndef SCORM_STORE_SCORM_READER_H
#define SCORM_STORE_SCORM_READER_H

#include "CXString.h"
#include "ScormInfo.h"

class IAssetAccess;

// The package's manifest, by its name at the package's top.
inline constexpr unsigned short kScormManifestName[] = {'i', 'm', 's', 'm', 'a', 'n', 'i', 'f',
                                                        'e', 's', 't', '.', 'x', 'm', 'l', 0};

// The bytes read and handed to the parser at once.
constexpr u32 kScormReadChunk = 0x80000;

// Fills a record whose path is `basePath` from `asset`: its contained
// "imsmanifest.xml" read as a manifest; else, with `allowDirect` nonzero,
// the asset itself as a manifest; else the asset as a page document. A
// manifest must give kind scormTypePackage, a page document
// scormTypePagesGroup or scormTypePage. The attempts share one record.
// On success the record is copied to `*out` (when given); on failure
// `*out` is untouched. 1/0.
int getSCORMInfo(IAssetAccess* asset, const CXString& basePath, int allowDirect, CSCORMInfo* out);

// Parses the asset's data stream into `info`, not cleared first, with the
// manifest vocabulary for scormTypePackage and the page-document one for
// scormTypePagesGroup and scormTypePage; any other kind fails unread. 1
// when the last chunk parsed (an empty stream parses), 0 on a syntax
// error, a failed read or a missing stream; `info` keeps what was read.
int ParseScormXML(IAssetAccess* asset, tSCORMType kind, CSCORMInfo* info);

// Whether the element or attribute `name` is `wanted` (ASCII), unit for
// unit, or holds a ':' past its first unit followed by exactly `wanted`.
int isNodeName(const unsigned short* name, const char* wanted);

// The value of the first attribute of the name/value pairs `attributes`
// (ending in a null name) that isNodeName calls `wanted`; 0 without one.
int GetAttributeTextPointer(const unsigned short** attributes, const char* wanted, const unsigned short** out);

#endif  // SCORM_STORE_SCORM_READER_H
