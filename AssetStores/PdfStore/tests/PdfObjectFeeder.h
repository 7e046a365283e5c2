// CPDFObjectFeeder: a small stand-in for the document reader over the bytes
// of a PDF file, for the tests and the fuzz target of the encryption. It
// finds an object by its "N G obj" header, walks dictionaries with the
// reader's callback contract (the cursor at each key's value, the value
// skipped afterwards), reads names, strings, numbers and booleans, follows
// references, and gives a stream's stored bytes and a classic or
// cross-reference-stream trailer. It decrypts nothing: the tests decrypt
// through the crypt filters themselves.
//
// Every byte is read through a CByteReader, and nesting (dictionaries,
// arrays, references) is bounded, so arbitrary bytes fail a read instead of
// reading outside them or recursing without end.

#ifndef PDF_OBJECT_FEEDER_H
#define PDF_OBJECT_FEEDER_H

#include <cstring>
#include <string>

#include "CByteReader.h"
#include "PDFText.h"
#include "XRef.h"

// Objects are read straight from the file's bytes through one cursor that the methods share.
// gotoObject or seek places it, a read starts there, and a successful read leaves it behind the
// value. Dictionaries, names and strings given as references are read by running the same method
// at the referenced object, after which the cursor returns to just behind the reference. Methods
// answer 1 or 0, and a failed read can leave the cursor part-way, so place it again before reading
// on.
class CPDFObjectFeeder {
 public:
  typedef int (*tDictProc)(const CPDFText& key, CPDFObjectFeeder* doc, void* refcon, bool* more);

  explicit CPDFObjectFeeder(std::string bytes) : m_bytes(std::move(bytes)), m_reader(m_bytes.data(), m_bytes.size()) {}
  // m_reader points into this object's own m_bytes, so a copied reader would still look at the
  // other object's buffer.
  CPDFObjectFeeder(const CPDFObjectFeeder&) = delete;
  CPDFObjectFeeder& operator=(const CPDFObjectFeeder&) = delete;

  // The depth is counted over parseDictionary and skipValue together, including a walk that a
  // callback starts inside another.
  static constexpr unsigned kMaxNesting = 32;

  // ---- The reader's contract
  // Just behind the header "N G obj" of object `id` (the first one found).
  int gotoObject(const tPDFObjID& id) {
    const std::string header = std::to_string(pdfObjectNumber(id)) + " " + std::to_string(pdfGeneration(id)) + " obj";
    for (size_t at = m_bytes.find(header); at != std::string::npos; at = m_bytes.find(header, at + 1)) {
      // The number must start a token: a search for "2 0 obj" also hits the tail of "12 0 obj",
      // where the "1" before it is regular, and goes on.
      if (at > 0 && isRegular(u8(m_bytes[at - 1]))) continue;
      seek(at + header.size());
      return 1;
    }
    return 0;
  }
  // A callback that answers 0 fails the whole walk. One that clears *more ends it with success,
  // leaving the cursor at that key's value and not behind the dictionary.
  int parseDictionary(tDictProc callback, void* refcon) {
    Nesting nesting(this);
    if (!nesting.allowed()) return 0;
    skipBlanks();
    if (!consume("<<")) return followReference([&] { return parseDictionary(callback, refcon); });
    for (;;) {
      skipBlanks();
      if (consume(">>")) return 1;
      CPDFText key;
      // The slash is tested first because readName would otherwise accept a reference in place of
      // a key.
      if (!m_reader.startsWith("/", 1) || !readName(&key)) return 0;
      const u64 value = m_reader.offset();
      bool more = true;
      if (!callback(key, this, refcon, &more)) return 0;
      // The callback may have read all, part or none of the value, or jumped elsewhere, so the
      // walk returns to the value's start before skipping it.
      seek(value);
      if (!more) return 1;
      if (!skipValue()) return 0;
    }
  }
  // The bytes are kept as written, so a "#20" in a name stays three characters. A lone "/" gives
  // an empty name.
  int readName(CPDFText* name) {
    skipBlanks();
    if (!consume("/")) return followReference([&] { return readName(name); });
    std::string bytes;
    while (!m_reader.atEnd() && isRegular(*m_reader.current())) bytes.push_back(char(m_reader.readU8()));
    name->setLength(0);
    if (!bytes.empty() && !name->setData(bytes.data(), u32(bytes.size()))) return 0;
    name->setType(kPDFTextName);
    return 1;
  }
  int readByteString(bool decrypt, CPDFText* text) {
    // The flag is only counted; the caller gets the stored bytes either way.
    if (decrypt) ++m_decryptRequests;
    skipBlanks();
    std::string bytes;
    tPDFTextType type = kPDFTextLiteral;
    if (consume("(")) {
      if (!readLiteral(&bytes)) return 0;
    } else if (m_reader.startsWith("<", 1) && !m_reader.startsWith("<<", 2)) {
      m_reader.skip(1);
      if (!readHex(&bytes)) return 0;
      type = kPDFTextHex;
    } else if (!consume("null")) {
      return followReference([&] { return readByteString(decrypt, text); });
    }
    text->setLength(0);
    if (!bytes.empty() && !text->setData(bytes.data(), u32(bytes.size()))) return 0;
    text->setType(type);
    return 1;
  }
  int readInt(int32* value) {
    int64 number = 0;
    if (!readNumber(&number) || number < INT32_MIN || number > INT32_MAX) return 0;
    *value = int32(number);
    return 1;
  }
  // Takes 32 bits written signed or unsigned: 4294967292 and -4 both give -4, while readInt
  // refuses the first.
  int readIntBits(int32* value) {
    int64 number = 0;
    if (!readNumber(&number) || number < INT32_MIN || number > int64(UINT32_MAX)) return 0;
    *value = int32(u32(number));
    return 1;
  }
  int readBool(bool* value) {
    skipBlanks();
    if (consume("true")) return *value = true, 1;
    if (consume("false")) return *value = false, 1;
    return 0;
  }
  int skipValue() {
    Nesting nesting(this);
    if (!nesting.allowed()) return 0;
    skipBlanks();
    if (consume("<<")) {
      for (;;) {
        skipBlanks();
        if (consume(">>")) return 1;
        // Keys and values are skipped alike, one after the other. The end test makes an unclosed
        // dictionary fail.
        if (m_reader.atEnd() || !skipValue()) return 0;
      }
    }
    if (consume("[")) {
      for (;;) {
        skipBlanks();
        if (consume("]")) return 1;
        if (m_reader.atEnd() || !skipValue()) return 0;
      }
    }
    CPDFText ignored;
    if (m_reader.startsWith("(", 1) || m_reader.startsWith("<", 1)) return readByteString(false, &ignored);
    if (m_reader.startsWith("/", 1)) return readName(&ignored);
    u32 number = 0;
    u32 generation = 0;
    // References come before plain tokens: otherwise only the "3" of "3 0 R" would be skipped, and
    // a dictionary walk would meet "0" where it expects a key.
    if (readReference(&number, &generation)) return 1;
    // A stray delimiter such as ")" fails here; succeeding without moving would keep the loops
    // above running forever.
    if (m_reader.atEnd() || !isRegular(*m_reader.current())) return 0;
    while (!m_reader.atEnd() && isRegular(*m_reader.current())) m_reader.skip(1);
    return 1;
  }

  // ---- For the tests
  u64 offset() const { return m_reader.offset(); }
  void seek(u64 at) {
    // A fresh reader lets the cursor go backwards as well as forwards. The nesting count is left
    // alone, as walks may be open.
    m_reader = CByteReader(m_bytes.data(), m_bytes.size());
    m_reader.seek(at);
  }
  // The object ID of a reference "N G R" at the cursor.
  int readObjectID(tPDFObjID* id) {
    u32 number = 0;
    u32 generation = 0;
    if (!readReference(&number, &generation)) return 0;
    *id = pdfMakeObjID(number, generation);
    return 1;
  }
  // Moves behind the "[" of an array at the cursor.
  int enterArray() {
    skipBlanks();
    return consume("[");
  }
  // How many strings were asked for with decryption.
  unsigned decryptRequests() const { return m_decryptRequests; }
  // Moves to the value of `key` in the dictionary at the cursor, or in the
  // dictionary of object `id`.
  int findEntryHere(const char* key) {
    // 0 can stand for "not found" because a value lies behind its key and so never at offset 0.
    tFindKey find{key, 0};
    if (!parseDictionary(&findKeyProc, &find) || !find.at) return 0;
    // The walk may have followed a reference and come back, so the noted offset is what leads to
    // the value. With duplicate keys the first one wins.
    seek(find.at);
    return 1;
  }
  int findDictEntry(const tPDFObjID& id, const char* key) { return gotoObject(id) && findEntryHere(key); }
  // The stored bytes of stream object `id` (its /Length direct or by
  // reference) and its /Type (empty without).
  int readStreamBytes(const tPDFObjID& id, std::string* bytes, CPDFText* type) {
    type->setLength(0);
    int32 length = -1;
    if (findDictEntry(id, "Length") && !readInt(&length)) {
      tPDFObjID lengthID = 0;
      if (!readObjectID(&lengthID) || !gotoObject(lengthID) || !readInt(&length)) return 0;
    }
    if (findDictEntry(id, "Type")) readName(type);
    // The lookups above moved the cursor, so the object is found again and its dictionary skipped
    // to reach "stream". Without a /Length, length is still -1 and the read fails.
    if (length < 0 || !gotoObject(id) || !skipValue()) return 0;
    skipBlanks();
    if (!consume("stream")) return 0;
    // At most one CR and one LF are dropped; any further line breaks belong to the data.
    consume("\r");
    consume("\n");
    const u8* data = m_reader.readBytes(u64(length));
    if (!data) return 0;
    bytes->assign(reinterpret_cast<const char*>(data), size_t(length));
    return 1;
  }
  // The trailer that "startxref" leads to: a classic trailer dictionary or
  // a cross-reference stream's. Root, Info, Encrypt and the two IDs.
  int readTrailer(CXRefTrailer* trailer) {
    trailer->init();
    // The last one counts, since an incremental update appends its own. Only the trailer it leads
    // to is read; /Prev is not followed.
    const size_t start = m_bytes.rfind("startxref");
    if (start == std::string::npos) return 0;
    seek(start + 9);
    int32 xref = 0;
    // The range check must come before compare, which throws for a position beyond the string's
    // end.
    if (!readInt(&xref) || xref < 0 || size_t(xref) >= m_bytes.size()) return 0;
    const size_t dictionary = m_bytes.compare(size_t(xref), 4, "xref") == 0 ? m_bytes.find("trailer", size_t(xref))
                                                                             : m_bytes.find("<<", size_t(xref));
    if (dictionary == std::string::npos) return 0;
    seek(dictionary);
    // Does nothing for a cross-reference stream, where the cursor is already at "<<".
    consume("trailer");
    return parseDictionary(&trailerProc, trailer);
  }

 private:
  struct tFindKey {
    const char* key;
    u64 at;
  };
  class Nesting {
   public:
    // Counts even when the level is then refused, so the destructor's decrement balances on every
    // return path. The 32nd open level passes and the 33rd fails.
    explicit Nesting(CPDFObjectFeeder* feeder) : m_feeder(feeder) { ++m_feeder->m_nesting; }
    ~Nesting() { --m_feeder->m_nesting; }
    bool allowed() const { return m_feeder->m_nesting <= kMaxNesting; }

   private:
    CPDFObjectFeeder* m_feeder;
  };

  static bool isWhite(u8 byte) { return byte == 0 || byte == 9 || byte == 10 || byte == 12 || byte == 13 || byte == 32; }
  // Zero is ruled out as white space first; strchr would match it with the string's terminator.
  static bool isRegular(u8 byte) { return !isWhite(byte) && !std::strchr("()<>[]{}/%", byte); }

  void skipBlanks() {
    while (!m_reader.atEnd()) {
      const u8 byte = *m_reader.current();
      if (byte == '%') {
        while (!m_reader.atEnd() && *m_reader.current() != '\r' && *m_reader.current() != '\n') m_reader.skip(1);
      } else if (isWhite(byte)) {
        m_reader.skip(1);
      } else {
        return;
      }
    }
  }
  // Compares a prefix only and does not check that the token ends there. Without a match the
  // cursor stays put.
  bool consume(const char* text) {
    const u64 length = std::strlen(text);
    if (!m_reader.startsWith(text, length)) return false;
    m_reader.skip(length);
    return true;
  }
  int readNumber(int64* value) {
    skipBlanks();
    const bool negative = consume("-");
    if (!negative) consume("+");
    int64 number = 0;
    unsigned digits = 0;
    // Twelve digits cannot overflow int64, yet reach far beyond 32 bits, so the callers' range
    // checks can still refuse large numbers.
    while (!m_reader.atEnd() && *m_reader.current() >= '0' && *m_reader.current() <= '9' && digits < 12) {
      number = number * 10 + (m_reader.readU8() - '0');
      ++digits;
    }
    if (digits == 0) return 0;
    *value = negative ? -number : number;
    return 1;
  }
  // All or nothing: in "[0 0 60 40]" it reads 0 and 0, finds no "R" and goes back, so the first 0
  // can be skipped as a number.
  int readReference(u32* number, u32* generation) {
    const u64 start = m_reader.offset();
    int64 first = 0;
    int64 second = 0;
    if (readNumber(&first) && readNumber(&second) && first >= 0 && first <= UINT32_MAX && second >= 0 &&
        second <= UINT32_MAX) {
      skipBlanks();
      if (consume("R")) {
        *number = u32(first);
        *generation = u32(second);
        return 1;
      }
    }
    seek(start);
    return 0;
  }
  template <class Read>
  int followReference(Read read) {
    u32 number = 0;
    u32 generation = 0;
    if (!readReference(&number, &generation)) return 0;
    const u64 back = m_reader.offset();
    const int result = gotoObject(pdfMakeObjID(number, generation)) && read();
    // Restored after a failure too, so a dictionary walk goes on behind the reference and not
    // inside the other object.
    seek(back);
    return result;
  }
  int readLiteral(std::string* bytes) {
    // Pairs of escape letter and meaning, with the letters at even places: "t" is found at 4 and
    // gives the tab at 5. A raw tab after a backslash is found at 5, an odd place, and stands for
    // itself.
    static const char kEscapes[] = "n\nr\rt\tb\bf\f";
    unsigned depth = 1;
    while (!m_reader.atEnd()) {
      const u8 byte = m_reader.readU8();
      // Balanced parentheses are data: "(a(b)c)" gives "a(b)c". Escaped ones are taken as next
      // below and never change the depth.
      if (byte == '(') ++depth;
      if (byte == ')' && --depth == 0) return 1;
      if (byte != '\\') {
        bytes->push_back(char(byte));
        continue;
      }
      if (m_reader.atEnd()) return 0;
      const u8 next = m_reader.readU8();
      const char* escape = std::strchr(kEscapes, next);
      if (next >= '0' && next <= '7') {
        unsigned value = next - '0';
        // At most three octal digits count: "\0053" is byte 5 and then the character "3".
        for (int i = 0; i < 2 && !m_reader.atEnd() && *m_reader.current() >= '0' && *m_reader.current() <= '7'; ++i) {
          value = value * 8 + (m_reader.readU8() - '0');
        }
        bytes->push_back(char(value & 0xFF));
      } else if (next == '\r') {
        consume("\n");
      } else if (next != '\n') {
        bytes->push_back(escape && next != 0 && (escape - kEscapes) % 2 == 0 ? escape[1] : char(next));
      }
    }
    return 0;
  }
  int readHex(std::string* bytes) {
    int high = -1;
    while (!m_reader.atEnd()) {
      const u8 byte = m_reader.readU8();
      if (byte == '>') {
        // An odd last digit is the high half of a byte: "<901>" gives 0x90 and 0x10.
        if (high >= 0) bytes->push_back(char(high << 4));
        return 1;
      }
      if (isWhite(byte)) continue;
      const char* digits = "0123456789abcdef";
      // Setting bit 0x20 folds "A" to "a" and leaves the digits as they are.
      const char* digit = std::strchr(digits, byte | 0x20);
      if (!digit || byte == 0) return 0;
      const int value = int(digit - digits);
      if (high < 0) {
        high = value;
      } else {
        bytes->push_back(char(high << 4 | value));
        high = -1;
      }
    }
    return 0;
  }
  static int findKeyProc(const CPDFText& key, CPDFObjectFeeder* doc, void* refcon, bool* more) {
    auto* find = static_cast<tFindKey*>(refcon);
    if (!key.equals(find->key)) return 1;
    find->at = doc->offset();
    *more = false;
    return 1;
  }
  // Root, Info and Encrypt must be references, and ID must hold two strings; any other form fails
  // the whole trailer. Other keys are passed over.
  static int trailerProc(const CPDFText& key, CPDFObjectFeeder* doc, void* refcon, bool* more) {
    auto* trailer = static_cast<CXRefTrailer*>(refcon);
    if (key.equals("Root")) return doc->readObjectID(&trailer->m_root);
    if (key.equals("Info")) return doc->readObjectID(&trailer->m_info);
    if (key.equals("Encrypt")) return doc->readObjectID(&trailer->m_encrypt);
    if (key.equals("ID")) {
      doc->skipBlanks();
      return doc->consume("[") && doc->readByteString(false, &trailer->m_id1) &&
             doc->readByteString(false, &trailer->m_id2);
    }
    return 1;
  }

  // Must stay declared before m_reader, which is built from its data and size.
  std::string m_bytes;
  CByteReader m_reader;
  unsigned m_nesting = 0;
  unsigned m_decryptRequests = 0;
};

#endif  // PDF_OBJECT_FEEDER_H
