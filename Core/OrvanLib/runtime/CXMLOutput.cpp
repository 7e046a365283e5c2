// XML output objects (CXMLOutput.h): encoding, escaping, and the stream and
// handle outputs.

#include "CXMLOutput.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "CXString.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

// One character that escaping replaces.
struct tEscape {
  unsigned short unit;
  const char* replacement;
};

// A real CR becomes a reference, so the raw CR written for kxmlLineBreakMarker stays distinct from
// it.
constexpr tEscape kTextEscapes[] = {
    {'&', "&#x26;"}, {'"', "&#x22;"}, {'<', "&#x3C;"}, {'>', "&#x3E;"}, {'\r', "&#x0D;"}, {kxmlLineBreakMarker, "\r"},
};
// UTF-8 output also writes line feeds as references.
constexpr tEscape kTextLineFeedEscape = {'\n', "&#x0A;"};
// Tab and line feed are included because an XML parser turns them into spaces when it reads an
// attribute value; a reference keeps them.
constexpr tEscape kAttributeEscapes[] = {
    {'&', "&#x26;"},  {'"', "&#x22;"},  {'<', "&#x3C;"},  {'>', "&#x3E;"},
    {'\r', "&#x0D;"}, {'\n', "&#x0A;"}, {'\t', "&#x09;"},
};

constexpr char kUTF8Header[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r";
constexpr char kUTF16Header[] = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r";
constexpr unsigned short kByteOrderMark = 0xFEFF;

// The replacement of `unit`, or null when it stays.
template <class Escapes>
const char* replacementOf(unsigned short unit, const Escapes& escapes, bool lineFeedToo) {
  if (lineFeedToo && unit == kTextLineFeedEscape.unit) return kTextLineFeedEscape.replacement;
  const auto found = std::find_if(std::begin(escapes), std::end(escapes),
                                  [unit](const tEscape& escape) { return escape.unit == unit; });
  return found == std::end(escapes) ? nullptr : found->replacement;
}

// `text` with every character of `escapes` (and the line feed when
// `lineFeedToo`) replaced.
template <class Escapes>
CXString escaped(const CXString& text, const Escapes& escapes, bool lineFeedToo) {
  // Copies unchanged runs in one go and replaces single units between them. For a<b the loop
  // appends a, then &#x3C;, and sets runStart to 2; the append after the loop adds b.
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  CXString result;
  u32 runStart = 0;
  for (u32 i = 0; i < count; ++i) {
    const char* const replacement = replacementOf(units[i], escapes, lineFeedToo);
    if (!replacement) continue;
    result.append(units + runStart, i - runStart);
    for (const char* c = replacement; *c; ++c) {
      const unsigned short unit = static_cast<unsigned char>(*c);
      result.append(&unit, 1);
    }
    runStart = i + 1;
  }
  // A replacement sets runStart to at least 1, so 0 means nothing was replaced and the text goes
  // back as it came.
  if (runStart == 0) return text;
  result.append(units + runStart, count - runStart);
  return result;
}

// Markup that UTF-8 output writes byte for byte: no control character but
// tab, and no byte of 0x80 and above.
bool isPlainMarkup(const char* text) {
  for (const char* c = text; *c; ++c) {
    // As a signed char, a byte of 0x80 and above is negative, so this one test catches it together
    // with the control characters.
    if (static_cast<signed char>(*c) < 0x20 && *c != '\t') return false;
  }
  return true;
}

}  // namespace

void xmlEscapeAttributeValue(CXString* value) { *value = escaped(*value, kAttributeEscapes, false); }

// ---- CXMLOutput

int CXMLOutput::writeHeader() {
  switch (m_encoding) {
    case kxmlEncodingUTF8:
      return write(kUTF8Header, sizeof kUTF8Header - 1);
    case kxmlEncodingUTF16: {
      // The mark takes the place that the header's NUL would have: 1 + 40 units, so 82 bytes go
      // out in the machine's own byte order.
      unsigned short units[sizeof kUTF16Header] = {kByteOrderMark};
      std::copy(kUTF16Header, kUTF16Header + sizeof kUTF16Header - 1, units + 1);
      return write(units, (sizeof kUTF16Header) * sizeof units[0]);
    }
    default:
      return uerNoError(kxmlErrBadEncoding);
  }
}

int CXMLOutput::writeString(const char* text, int escape) {
  if (m_encoding == kxmlEncodingUTF8) {
    // Shortcut past the CXString round trip. Line feeds must not take it, since decoding into a
    // CXString turns them into CR.
    if (!escape && isPlainMarkup(text)) return write(text, u32(std::strlen(text)));
    if (escape && std::strcmp(text, "\t") == 0) return write(text, 1);
  }
  return writeString(CXString(text), escape);
}

int CXMLOutput::writeString(const CXString& text, int escape) {
  if (!escape) return writeEncoded(text);
  return writeEncoded(escaped(text, kTextEscapes, m_encoding == kxmlEncodingUTF8));
}

int CXMLOutput::writeEncoded(const CXString& text) {
  switch (m_encoding) {
    case kxmlEncodingUTF8: {
      const char* const utf8 = text.getCharBuf();
      return utf8 && write(utf8, u32(std::strlen(utf8)));
    }
    case kxmlEncodingUTF16: {
      u32 count = 0;
      const unsigned short* const units = text.getUCharPtrReadOnly(&count);
      return units && write(units, count * u32(sizeof units[0]));
    }
    default:
      return uerNoError(kxmlErrBadEncoding);
  }
}

// ---- CXMLStreamOutput

CXMLStreamOutput::CXMLStreamOutput(IDataStream* stream, u8 encoding) : CXMLOutput(encoding), m_stream(stream) {}

CXMLStreamOutput::~CXMLStreamOutput() {
  // After an explicit finish m_stream is null, so nothing is written twice; a failure found here
  // goes unreported.
  if (m_stream) finish();
}

int CXMLStreamOutput::write(const void* data, u32 count) {
  // Once a write has failed, later output is refused, so the stream gets no text with a gap in it.
  if (m_failed || !m_stream) return 0;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    // m_count is below kBufferSize here, since a full buffer is written out at once; each piece
    // therefore holds at least one byte and the loop ends.
    const u32 piece = std::min(count, kBufferSize - m_count);
    std::memcpy(m_buffer + m_count, bytes, piece);
    m_count += piece;
    bytes += piece;
    count -= piece;
    if (m_count == kBufferSize && !writeBuffer()) return 0;
  }
  return 1;
}

int CXMLStreamOutput::writeBuffer() {
  if (m_count > 0 && comFailed(m_stream->write(m_buffer, m_count))) {
    m_failed = true;
    return 0;
  }
  m_count = 0;
  return 1;
}

int CXMLStreamOutput::finish() {
  if (!m_stream) return 0;
  // The order matters: the remaining bytes go to the stream before it is flushed, and after an
  // earlier failure neither step runs.
  const int finished = !m_failed && writeBuffer() && !comFailed(m_stream->flush());
  m_stream = nullptr;
  return finished;
}

// ---- CXMLHdlOutput

int CXMLHdlOutput::write(const void* data, u32 count) { return ummAppendPtrToHdl(data, count, m_handle); }
