// The text and the kind of an XML document, for the filter of web pages:
// readText gathers the character data of the elements, one element's text
// after another's, and isSVG looks at the root element. The document is
// parsed by the UTF-16 build of expat (expatwLibrary.h), which reports
// every character as a 16-bit unit; documents in the Windows code pages
// 1252 and 1250, which expat does not know, are read through the encoding
// handlers below. No external entity is ever loaded, and expat's limits
// on entity amplification stay on.
//
// Each parse has its own parser, text and handlers: parses run on any
// number of threads at once.

#ifndef HTML_XML_PARSER_H
#define HTML_XML_PARSER_H

#include "CXString.h"
#include "IAssetAccess.h"

// What expat is told of a single-byte code page it does not know: the
// byte count of each sequence, and the string class's encoding code that
// decodes the bytes again.
class CBaseEncodingHandler {
 public:
  explicit CBaseEncodingHandler(tMultiByteEncoding encoding) : m_encoding(encoding) {}
  virtual ~CBaseEncodingHandler() = default;

  tMultiByteEncoding encoding() const { return m_encoding; }
  // The bytes of the sequence that `firstByte` starts; -1 for a byte that
  // starts none.
  virtual int getNumberOfSequenceChars(u8 firstByte) const = 0;

  // The parser's release callback: deletes the handler it was given.
  static void release(void* handler);

 private:
  const tMultiByteEncoding m_encoding;
};

class CEncoderHandlerWindows1252 final : public CBaseEncodingHandler {
 public:
  CEncoderHandlerWindows1252() : CBaseEncodingHandler(11252) {}
  int getNumberOfSequenceChars(u8) const override { return 1; }
};

class CEncoderHandlerWindows1250 final : public CBaseEncodingHandler {
 public:
  CEncoderHandlerWindows1250() : CBaseEncodingHandler(11250) {}
  int getNumberOfSequenceChars(u8) const override { return 1; }
};

// The attributes of an SVG drawing's root element that give its size.
struct tSVGRootSize {
  CXString width, height, viewBox;
};

class CXMLParser {
 public:
  virtual ~CXMLParser() = default;

  // The character data of the document's elements into `text`, a CR
  // between one element's text and the next's, runs of white space alone
  // left out, at most `maxChars` characters (0: no limit). 0 when the
  // document cannot be read or parsed; `text` then holds what was
  // gathered before.
  int readText(IAssetAccess* asset, u32 maxChars, CXString* text);
  // 1 when the document is well formed and its root element is "svg" in
  // the SVG namespace.
  int isSVG(IAssetAccess* asset);
  // isSVG, and the root element's "width", "height" and "viewBox" as
  // written (empty where it has none).
  int readSVGRoot(IAssetAccess* asset, tSVGRootSize* root);
};

#endif  // HTML_XML_PARSER_H
