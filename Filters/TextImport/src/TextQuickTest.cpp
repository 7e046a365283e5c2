// The plain-text filter's recognition (CTextImport::quickTest, TextImport.h),
// kept apart from the plug-in so that the fuzz target runs it alone.

#include <algorithm>
#include <array>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "HTMLContentTest.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "TextEncoding.h"
#include "TextImport.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "xmlRead.h"

namespace {

// How much of a file without a mark is looked at.
constexpr u64 kContentTestBytes = 1024;

CXString takeText(unsigned short* units) {
  CXString text(units);
  uStringDispose(units);
  return text;
}

bool equalsAny(const CXString& text, const char* first, const char* second) {
  return text.equals(CXString(first), kStringCompareIgnoreCase) ||
         text.equals(CXString(second), kStringCompareIgnoreCase);
}

// The text of a name or type the asset hands out; empty when it has none.
CXString askedText(tResultCode asked, unsigned short* units) {
  CXString text = units ? takeText(units) : CXString();
  return asked == kcomSuccess ? text : CXString();
}

bool hasTextName(IAssetAccess* asset) {
  unsigned short* extension = nullptr;
  const tResultCode extensionAsked = asset->getFileNameExtension(&extension);
  if (equalsAny(askedText(extensionAsked, extension), "txt", "log")) return true;
  unsigned short *type = nullptr, *creator = nullptr;
  const tResultCode typeAsked = asset->getMacFileInfo(&type, &creator);
  if (creator) uStringDispose(creator);
  return equalsAny(askedText(typeAsked, type), "TEXT", "ttro");
}

// Starts of the document formats that are printable text themselves.
struct tForeignStart {
  const char* bytes;
  u64 length;
};
constexpr tForeignStart kForeignStarts[] = {{"%!PS-Adobe", 10}, {"%PDF", 4}, {"%JTF", 4}, {"{\\rtf", 5}};

// The bytes a text without a mark may hold: none below 0x20 but tab and
// the line breaks, and neither 0xFE nor 0xFF, which begin no character of
// an 8-bit text that is not binary, looked up for each of 1024 bytes.
constexpr std::array<bool, 256> kTextBytes = [] {
  std::array<bool, 256> table = {};
  for (unsigned byte = 0; byte < 256; ++byte)
    table[byte] = (byte >= 0x20 || byte == 9 || byte == 10 || byte == 13) && byte < 0xFE;
  return table;
}();

bool isTextByte(u8 byte) { return kTextBytes[byte]; }

bool hasTextContent(IDataStream* stream) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || size == 0) return false;
  u8 start[kContentTestBytes];
  const u64 length = std::min(size, kContentTestBytes);
  if (stream->setPos(0) != kcomSuccess || stream->read(start, length) != kcomSuccess) return false;
  const CByteReader reader(start, length);
  for (const tForeignStart& foreign : kForeignStarts)
    if (reader.startsWith(foreign.bytes, foreign.length)) return false;
  return std::all_of(start, start + length, isTextByte);
}

}  // namespace

bool CTextImport::quickTest(IAssetAccess* asset) {
  CuerSilentScope silent;
  if (!asset || !hasTextName(asset)) return false;
  CInterfacePtr<IDataStream> stream;
  tTextEncoding encoding = kTextEncodingNone;
  // XML documents and web pages are the other filters' to read: a page
  // taken as plain text would be cataloged with its markup as its text.
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || xmlIsXMLStream(stream) || isHTMLStream(stream) ||
      !getStreamEncoding(stream, &encoding))
    return false;
  return encoding != kTextEncodingNone || hasTextContent(stream);
}
