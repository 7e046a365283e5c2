// XML output objects: they encode text as UTF-8 or UTF-16, escape it, and
// hand the bytes to a data stream or a memory handle. The DOM serialiser
// (xmlWrite.h) and the pack writer write through them.
//
// Escaping writes hexadecimal character references and follows the system's
// conventions for line breaks in text: character 30 (kxmlLineBreakMarker)
// marks a line break and is written as a carriage return; a carriage return
// is always written as "&#x0D;". The two encodings differ:
// - UTF-8: line feed, carriage return, the double quote, "&", "<" and ">"
//   become "&#x0A;", "&#x0D;", "&#x22;", "&#x26;", "&#x3C;" and "&#x3E;";
// - UTF-16: the same except the line feed, which stays as it is.
// Apostrophes and every other character are written as they are.
//
// Every operation returns 1 on success and 0 on failure. An encoding other
// than UTF-8 and UTF-16 fails with error 505 at the header or the first
// text written. Output objects belong to one thread.

#ifndef CXML_OUTPUT_H
#define CXML_OUTPUT_H

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CXString;

constexpr u8 kxmlEncodingUTF8 = 0;
constexpr u8 kxmlEncodingUTF16 = 1;  // in the host's byte order
constexpr int kxmlErrBadEncoding = 505;
// The character that marks a line break in document text.
constexpr unsigned short kxmlLineBreakMarker = 30;

// Replaces "&", the double quote, "<", ">", carriage return, line feed and
// tab in an attribute value by hexadecimal character references, so that
// the value reads back unchanged (a parser turns literal line ends and tabs
// of attribute values into blanks).
void xmlEscapeAttributeValue(CXString* value);

class CXMLOutput {
 public:
  explicit CXMLOutput(u8 encoding) : m_encoding(encoding) {}
  CXMLOutput(const CXMLOutput&) = delete;
  CXMLOutput& operator=(const CXMLOutput&) = delete;
  virtual ~CXMLOutput() = default;

  // The XML declaration followed by one carriage return: 39 bytes of UTF-8,
  // or the byte-order mark and the same in UTF-16 (82 bytes).
  virtual int writeHeader();
  // Markup in UTF-8 bytes. Text without control characters other than tab
  // and without bytes of 0x80 and above is written as it is in UTF-8
  // without escaping, and so is a lone tab with escaping; everything else
  // goes through the text form.
  virtual int writeString(const char* text, int escape);
  // The text, escaped when `escape` is set.
  virtual int writeString(const CXString& text, int escape);
  u8 getEncoding() const { return m_encoding; }
  // Hands `count` bytes on.
  virtual int write(const void* data, u32 count) = 0;

 private:
  int writeEscapedUTF8(const CXString& text);
  int writeEncoded(const CXString& text);

  u8 m_encoding;
};

// Writes to a data stream at its position, in blocks of kBufferSize bytes.
class CXMLStreamOutput : public CXMLOutput {
 public:
  static constexpr u32 kBufferSize = 1024;

  // Holds a reference to the stream until finish.
  CXMLStreamOutput(IDataStream* stream, u8 encoding);
  // Finishes when the owner has not (the result is then lost).
  ~CXMLStreamOutput() override;

  // Fails from the first stream write that fails on, for good.
  int write(const void* data, u32 count) override;
  // Writes what is buffered, flushes the stream and lets it go: 1 when
  // every write and the flush succeeded. Later writes fail.
  int finish();

 private:
  int writeBuffer();

  CInterfacePtr<IDataStream> m_stream;
  unsigned char m_buffer[kBufferSize];
  u32 m_count = 0;
  bool m_failed = false;
};

// Appends to a memory handle that the caller owns.
class CXMLHdlOutput : public CXMLOutput {
 public:
  CXMLHdlOutput(unsigned char** handle, u8 encoding) : CXMLOutput(encoding), m_handle(handle) {}
  int write(const void* data, u32 count) override;

 private:
  unsigned char** m_handle;
};

#endif  // CXML_OUTPUT_H
