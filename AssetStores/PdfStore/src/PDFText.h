// The values that the PDF plug-in writes into a file: the abstract object
// with its object and dictionary-entry forms, and the text value that
// carries every string, name, hexadecimal string and comment.
//
// Every piece of syntax written here ends its lines with a single carriage
// return. Writing goes through an IDataStream; an operation stops at the
// first failed write and answers 0. Success is 1.

#ifndef PDF_TEXT_H
#define PDF_TEXT_H

#include <cstring>

#include "OrvanTypes.h"

class IDataStream;
class CPDFText;

// A PDF object ID: object number in the upper 32 bits, generation in the
// lower 32; 0 is none.
typedef u64 tPDFObjID;
inline u32 pdfObjectNumber(tPDFObjID id) { return u32(id >> 32); }
inline u32 pdfGeneration(tPDFObjID id) { return u32(id); }
inline tPDFObjID pdfMakeObjID(u32 number, u32 generation) { return tPDFObjID(number) << 32 | generation; }
// The 32-bit form: number times 65536 plus generation, kept to 32 bits.
inline u32 pdfObjID32(tPDFObjID id) { return pdfObjectNumber(id) * 65536u + pdfGeneration(id); }

// The line end of everything the plug-in writes.
constexpr char kPDFLineEnd[] = "\r";

class CPDFObject {
 public:
  virtual ~CPDFObject() = default;
  // "N G obj" CR, the value, CR "endobj" CR.
  virtual int writeObject(tPDFObjID objectID, IDataStream* stream);
  // The key as a name, one space, the value, and CR when `newline` is set.
  virtual int writeDictEntry(const char* key, int newline, IDataStream* stream);
  // As above; sets the key's kind to name.
  virtual int writeDictEntry(CPDFText* key, int newline, IDataStream* stream);
  // The value alone.
  virtual int writeObjectData(IDataStream* stream) = 0;

  // One write of `count` bytes; 1, or 0 when the stream fails.
  static int writeBytes(IDataStream* stream, const void* bytes, u64 count);
  // A zero-terminated text.
  static int writeChars(IDataStream* stream, const char* text);
};

enum tPDFTextType : u32 {
  kPDFTextRaw = 0,
  kPDFTextLiteral = 1,
  kPDFTextHex = 2,
  kPDFTextComment = 3,
  kPDFTextName = 4,
};

// A byte string with a kind that decides its written form. Values below 32
// bytes live inline without allocation; longer ones in a heap buffer whose
// capacity is a multiple of 256. The bytes are not terminated.
class CPDFText : public CPDFObject {
 public:
  CPDFText() = default;
  explicit CPDFText(const char* chars);
  explicit CPDFText(unsigned char byte);
  // A length-prefixed string: the first byte is the length.
  explicit CPDFText(const unsigned char* pascal);
  // Copies the kind too.
  CPDFText(const CPDFText& other);
  CPDFText& operator=(const CPDFText& other);
  ~CPDFText() override;

  // Each fails (0) on a null pointer or a failed allocation, leaving the
  // value unchanged.
  int setData(const void* bytes, u32 length);
  int setChars(const char* chars);
  int setPStr(const unsigned char* pascal);
  int append(const CPDFText& other);
  int appendChar(unsigned char byte);
  int appendBytes(const void* bytes, u32 length);
  // Keeps the first min(n, length) bytes; bytes gained read as zero.
  int setLength(u32 n);
  // Room for `n` bytes; with `keep` the bytes stay, otherwise the value is
  // emptied.
  int resizeBuffer(u32 n, int keep);

  void setType(tPDFTextType type) { m_type = type; }
  tPDFTextType getType() const { return m_type; }
  const unsigned char* getDataPtr() const { return m_heap ? m_heap : m_inline; }
  u32 getLength() const { return m_length; }
  u32 getCapacity() const { return m_capacity; }
  bool isEmpty() const { return m_length == 0; }
  // A length byte and at most min(length, 255, size - 1) bytes; nothing
  // when size is 0.
  void getPStr(unsigned char* buffer, u32 size) const;

  // Byte-wise; the kind is not compared. Inline, so that the length of a
  // literal is known where the dictionary walks compare each key with
  // theirs.
  bool equals(const char* chars) const { return chars && equalsBytes(chars, u32(std::strlen(chars))); }
  bool equals(const unsigned char* pascal) const;
  bool equals(const CPDFText& other) const;
  bool operator<(const CPDFText& other) const;

  // Appends the escaped form of this value's kind (literal, hexadecimal or
  // name, without the delimiters) to `out`; 0 for other kinds, appending
  // nothing.
  int replaceSpecialChars(CPDFText* out) const;
  int writeObjectData(IDataStream* stream) override;

  static constexpr u32 kInlineSize = 32;
  static constexpr u32 kHeapStep = 256;

 private:
  bool equalsBytes(const void* bytes, u32 length) const {
    return length == m_length && (length == 0 || std::memcmp(getDataPtr(), bytes, length) == 0);
  }

  tPDFTextType m_type = kPDFTextRaw;
  unsigned char* m_heap = nullptr;
  unsigned char m_inline[kInlineSize] = {};
  u32 m_length = 0;
  u32 m_capacity = 0;
};

#endif  // PDF_TEXT_H
