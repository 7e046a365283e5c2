// XMP packets for the tests of the XMP filter, written here, and an
// in-memory stream to parse them from.

#ifndef XMP_IMPORT_TESTS_XMP_TEST_PACKETS_H
#define XMP_IMPORT_TESTS_XMP_TEST_PACKETS_H

#include <string>

#include "TestStreams.h"

// A packet of one rdf:Description holding `properties`, with the prefixes
// of the schemas the filter reads declared.
std::string xmpTestPacket(const std::string& properties);
// Standard base64 of `data`.
std::string xmpTestBase64(const std::string& data);
// One item of an xmp:Thumbnails array: `format` and the base64 of `image`.
std::string xmpTestThumbnail(const char* format, const std::string& image);

#endif  // XMP_IMPORT_TESTS_XMP_TEST_PACKETS_H
