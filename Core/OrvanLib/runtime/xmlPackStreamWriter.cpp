// The streaming writer of the pack XML form (xmlPackXML.h): writes a pack
// as text through an XML output (CXMLOutput.h), element by element, walking
// the pack in place. The form is described in doc/pack_xml_form.md.

#include <algorithm>
#include <cstring>

#include "CXMLOutput.h"
#include "CXString.h"
#include "IPack.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlPackForm.h"
#include "xmlPackXML.h"

namespace {

constexpr int kErrNoElement = 505;     // an item type without XML form
constexpr int kErrDamagedPack = 1003;  // also: nesting deeper than the form allows
constexpr char kNamespacePrefix[] = "ns";

// The state of one document, tPackToXMLState.
struct tPackToXMLState {
  CXMLOutput* output;
  int indent;
  int namespaceWritten = 0;
  u16 depth = 0;
};

// Writes ASCII markup as it is: bytes in UTF-8, widened units in UTF-16.
// Unlike CXMLOutput::writeString it keeps line feeds as line feeds.
int writeMarkup(CXMLOutput* output, const char* text) {
  const u32 length = u32(std::strlen(text));
  if (output->getEncoding() != kxmlEncodingUTF16) return output->write(text, length);
  unsigned short units[64];
  for (u32 at = 0; at < length; at += std::size(units)) {
    const u32 count = std::min<u32>(std::size(units), length - at);
    std::copy(text + at, text + at + count, units);
    if (!output->write(units, count * u32(sizeof units[0]))) return 0;
  }
  return 1;
}

// A line feed and `depth` tabs, when indenting.
int writeIndentation(tPackToXMLState* state) {
  if (!state->indent) return 1;
  if (!writeMarkup(state->output, "\n")) return 0;
  for (u16 i = 0; i < state->depth; ++i) {
    if (!writeMarkup(state->output, "\t")) return 0;
  }
  return 1;
}

// ` ns:name="value"` (the value needs no escaping: key texts, element
// names, byte-order texts and digits).
int writeAttribute(tPackToXMLState* state, const char* prefix, const char* name, const char* value) {
  CXMLOutput* const output = state->output;
  return writeMarkup(output, " ") && writeMarkup(output, prefix) && writeMarkup(output, ":") &&
         writeMarkup(output, name) && writeMarkup(output, "=\"") && writeMarkup(output, value) &&
         writeMarkup(output, "\"");
}

int writeDoubleBits(tPackToXMLState* state, const unsigned char* data, u32 size) {
  const CXString text = xmlPackDoubleBits(data, size);
  const char* const bits = text.getCharBuf();
  return bits && writeAttribute(state, kNamespacePrefix, kxmlPackDoubleBinaryAttribute, bits);
}

int writePackToXMLDataStream(u32 type, u32 size, const unsigned char* data, tPackToXMLState* state, const char* keyText,
                             u32 storedAs, const char* byteOrder);

// Writes the typed block at `bytes`: a record or list whole, any other
// type as its value bytes behind the type word.
int writeBlock(const unsigned char* bytes, u32 size, tPackToXMLState* state, const char* keyText, u32 storedAs,
               const char* byteOrder) {
  u32 type;
  std::memcpy(&type, bytes, sizeof type);
  if (type == "reco"_4cc || type == "list"_4cc) {
    return writePackToXMLDataStream(type, size, bytes, state, keyText, storedAs, byteOrder);
  }
  return writePackToXMLDataStream(type, size - 4, bytes + 4, state, keyText, storedAs, byteOrder);
}

int writeMembers(u32 type, u32 size, const unsigned char* data, tPackToXMLState* state) {
  const bool record = type == "reco"_4cc;
  if (record && !xmlPackRecordKeysUnique(data, size)) return uerNoError(kErrDamagedPack);
  ++state->depth;
  const int written = upkEnumerateWith(
      record, data, size,
      [state, record](u32 keyOrIndex, u32 itemType, u32 itemSize, const unsigned char* itemData, unsigned char*) {
        char keyText[kxmlPackKeyTextSize];
        if (record) xmlPackKeyText(keyOrIndex, keyText);
        return writePackToXMLDataStream(itemType, itemSize, itemData, state, record ? keyText : nullptr, 0, nullptr);
      });
  --state->depth;
  return written && writeIndentation(state);
}

int writeContent(u32 type, u32 size, const unsigned char* data, tPackToXMLState* state) {
  if (type == "reco"_4cc || type == "list"_4cc) return writeMembers(type, size, data, state);
  CXString content;
  return xmlPackContentText(type, data, size, '\n', &content) && state->output->writeString(content, 1);
}

// Writes one element: the item of `type` (for a record or list the whole
// pack, type word included), with its key text and, for a held pack, the
// type of the item holding it and the byte order of its bytes.
int writePackToXMLDataStream(u32 type, u32 size, const unsigned char* data, tPackToXMLState* state, const char* keyText,
                             u32 storedAs, const char* byteOrder) {
  if (state->depth >= kxmlPackMaxDepth) return uerNoError(kErrDamagedPack);
  CxmlHeldPack held;
  switch (held.recognise(type, data, size)) {
    case 1:
      return writeBlock(held.bytes(), held.size(), state, keyText, type, held.byteOrder());
    case -1:
      return 0;
  }
  const char* const element = xmlPackElementName(type);
  const char* const storedElement = storedAs ? xmlPackElementName(storedAs) : nullptr;
  if (!element || (storedAs && !storedElement)) return uerNoError(kErrNoElement);
  CXMLOutput* const output = state->output;
  if (!writeIndentation(state) || !writeMarkup(output, "<ns:") || !writeMarkup(output, element)) return 0;
  if (storedAs && (!writeAttribute(state, kNamespacePrefix, kxmlPackStoredAsAttribute, storedElement) ||
                   !writeAttribute(state, kNamespacePrefix, kxmlPackByteOrderAttribute, byteOrder))) {
    return 0;
  }
  if (keyText && !writeAttribute(state, kNamespacePrefix, kxmlPackKeyAttribute, keyText)) return 0;
  if (!state->namespaceWritten) {
    if (!writeAttribute(state, "xmlns", kNamespacePrefix, kVelmoraPackageNamespace)) return 0;
    state->namespaceWritten = 1;
  }
  if (type == "Dble"_4cc && size >= 8 && !writeDoubleBits(state, data, size)) return 0;
  return writeMarkup(output, ">") && writeContent(type, size, data, state) && writeMarkup(output, "</ns:") &&
         writeMarkup(output, element) && writeMarkup(output, ">");
}

// Empties the stream and writes the header and the pack at `bytes`.
int writeDocument(const unsigned char* bytes, u32 size, int encoding, int indent, IDataStream* stream) {
  if (!stream || comFailed(stream->setSize(0)) || comFailed(stream->setPos(0))) return 0;
  // An encoding that does not fit the byte is none of the two.
  CXMLStreamOutput output(stream, encoding >= 0 && encoding <= 0xFF ? u8(encoding) : u8(0xFF));
  tPackToXMLState state = {&output, indent};
  int written = output.writeHeader();
  if (written && size < 4) written = uerNoError(kErrDamagedPack);
  if (written) written = writeBlock(bytes, size, &state, nullptr, 0, nullptr);
  return output.finish() && written;
}

}  // namespace

int xmlPackToXMLDataStream(unsigned char** pack, int encoding, int indent, IDataStream* stream) {
  if (!pack) return uerNoError(kErrDamagedPack);
  const CommHdlLock lock(pack);
  return writeDocument(lock.data(), ommGetHdlSize(pack), encoding, indent, stream);
}

int xmlIPackToXMLDataStream(IPack* pack, int encoding, int indent, IDataStream* stream) {
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (!pack || comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&bytes))) return 0;
  const int written = writeDocument(bytes, size, encoding, indent, stream);
  pack->releasePtr();
  return written;
}
