// The manifest of an EIP package: the ZIP member "manifest.xml", an XML
// document whose element "RawPath" names the member that holds the camera
// raw image. The reader takes the character data of every "RawPath"
// element (names compared as written, prefix included) and nothing else of
// the document; the member it names is looked up by its stored path read
// as UTF-8, exactly.
//
// Writers of these packages pad the manifest with zero bytes behind its
// last element. The manifest is read from its start in chunks of
// kEipManifestChunkSize bytes; the first chunk whose last byte is a zero
// byte ends the text, at that chunk's first zero byte. A zero byte
// anywhere else stays in the text, which then fails to parse.
//
// Reads go through the base library's XML reader over expat (CXMLReader.h).
// Nothing is recorded in the thread's error object beyond what the steps
// record; callers that probe silence it.

#ifndef EIP_MANIFEST_H
#define EIP_MANIFEST_H

#include <string>

#include "CXString.h"
#include "IUnknown.h"
#include "OrvanTypes.h"

class IArchive;
class IAssetAccess;
class IDataStream;

// The member that holds the package's manifest.
inline constexpr char kEipManifestName[] = "manifest.xml";
// The element whose character data name the raw image.
inline constexpr char kEipRawPathElement[] = "RawPath";
constexpr u32 kEipManifestChunkSize = 2048;

// The state of one manifest read: the raw path gathered so far (UTF-8) and
// whether the parser is inside a "RawPath" element.
struct tXMLParserRefCon {
  std::string rawPath;
  bool inRawPath = false;
};

// How many bytes from the start of `stream` (of `size` bytes) are the
// manifest's text under the zero-byte rule above: 1, or 0 when a read
// fails.
int eipManifestTextLength(IDataStream* stream, u64 size, u64* length);
// The raw path of the manifest in `stream`, empty when it names none: 1,
// or 0 when the stream is empty or cannot be read or the text is not
// well-formed XML.
int readEipRawPath(IDataStream* stream, CXString* rawPath);
// The member of `archive` that the package's manifest names, with one
// reference for the caller: 1, or 0 (no manifest, an empty or unreadable
// one, none named, or the named member is not there).
int findEipRawImage(IArchive* archive, IAssetAccess** rawImage);

#endif  // EIP_MANIFEST_H
