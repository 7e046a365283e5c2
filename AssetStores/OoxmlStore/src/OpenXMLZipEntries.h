// Package parts read from and written to ZIP entries one part at a time,
// for the presentation builder: a part is added as a new raw-deflate entry
// whose data wait in a temporary file, and read back inflated into a memory
// stream. Relies on the ZIP format (ZipUtils.h) and the zlib codec of
// OrvanComponents. Every function answers 1 or 0 and records no error.

#ifndef OPEN_XML_ZIP_ENTRIES_H
#define OPEN_XML_ZIP_ENTRIES_H

#include "CXString.h"

class CZipEntryList;
class IDataStream;
class tZipEntry;

// ISO 8859-1, in which the builder writes entry names.
constexpr tMultiByteEncoding kOpenXMLNameEncoding = 20001;

// Appends the whole stream as a new deflated entry `name` (the name in
// `encoding`) with the current time; an entry of the same name stays.
int zipAddStream(IDataStream* data, const CXString& name, tMultiByteEncoding encoding, CZipEntryList* entries);
// The live entry `name` inflated into a new memory stream.
int zipGetStream(const CXString& name, CZipEntryList* entries, IDataStream** out);
// Replaces the contents of `out` by the entry's data, stored or inflated.
// Fails when the compressed data end before the part or go on after it,
// or when the bytes produced differ from the entry's size or CRC-32.
int unzipStream(tZipEntry* entry, IDataStream* out);

#endif  // OPEN_XML_ZIP_ENTRIES_H
