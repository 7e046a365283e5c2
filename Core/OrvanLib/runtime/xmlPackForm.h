// What the writers and readers of the pack XML form (xmlPackXML.h) share:
// the element table, XML key text, the text of simple values in both
// directions, held packs and the storing of read items. The form is
// described in doc/pack_xml_form.md. Not exported.

#ifndef XML_PACK_FORM_H
#define XML_PACK_FORM_H

#include "CXMLReader.h"
#include "FourCharCode.h"
#include "OrvanTypes.h"
#include "VelmoraNamespaces.h"

class CXString;

// The attributes of the form, all in the package namespace.
inline constexpr char kxmlPackKeyAttribute[] = "key";
inline constexpr char kxmlPackStoredAsAttribute[] = "stored_as";
inline constexpr char kxmlPackByteOrderAttribute[] = "byte_order";
inline constexpr char kxmlPackDoubleBinaryAttribute[] = "double_binary";
// The values of "byte_order": little-endian, which is the host's order
// (the system runs on x86_64 only), and big-endian, the external form of
// packs (upkSwap).
inline constexpr char kxmlPackLittleEndian[] = "intel";
inline constexpr char kxmlPackBigEndian[] = "motorola";

// Elements nest at most this deep in what the writers write and the readers
// read (the XML reader refuses deeper documents anyway), so that no hostile
// pack or document can exhaust the stack of a recursive writer or reader.
inline constexpr u32 kxmlPackMaxDepth = kxmlMaxDepth;

// Bytes of the longest XML key text: four bytes written as "%XX".
inline constexpr u32 kxmlPackKeyTextSize = 13;  // terminator included

// kVelmoraPackageNamespace as text.
const CXString& xmlPackNamespace();

// The element name of an item type, or null for a type without XML form
// ('PACK' and every code outside the table).
const char* xmlPackElementName(u32 type);
// Whether no key of the record of `size` bytes at `data` (as
// upkEnumerateWith takes them) stands twice: a document of a record that
// repeats a key would read back without the repeat, so such a record is not
// written (error 1003).
bool xmlPackRecordKeysUnique(const unsigned char* data, u32 size);
// The item type of an element name (exact comparison): 1, or 0 for an
// unknown name.
int stringToPackType(const CXString& name, u32* type);

// The XML key text of `key` into `text` (kxmlPackKeyTextSize bytes): ASCII
// letters and digits stand for themselves, every other byte is "%" and two
// upper-case hexadecimal digits, first byte first.
void xmlPackKeyText(u32 key, char* text);
// Decodes XML key text: exactly four units, each a letter or digit or "%"
// and two hexadecimal digits of either case. 1, or 0 for any other text.
int stringToKey(const CXString& text, u32* key);

// The content text of a simple element of `type` holding `size` bytes of
// values, as both writers write it: values separated by one blank (a
// trailing part shorter than one value is not written), the text of a
// 'UChr' item as it is, hexadecimal bytes in lines of 128 bytes, each line
// preceded by `lineBreak` when the item is longer than one line. 1, or 0
// for 'reco', 'list' and types without XML form, and error 505 for a text
// with a character no XML document may hold (a control character but tab,
// line feed and carriage return, a lone surrogate, U+FFFE or U+FFFF),
// which would make a document that cannot be read again.
int xmlPackContentText(u32 type, const unsigned char* data, u32 size, unsigned short lineBreak, CXString* content);
// The "double_binary" text of the 'Dble' values: each value's bit pattern
// as a signed decimal integer, separated by one blank.
CXString xmlPackDoubleBits(const unsigned char* data, u32 size);

// The pack held in a 'Byte', 'Hndl' or 'PACK' item, which the writers write
// as the element of the held pack with "stored_as" and "byte_order" in
// place of the item's bytes.
class CxmlHeldPack {
 public:
  CxmlHeldPack() = default;
  CxmlHeldPack(const CxmlHeldPack&) = delete;
  CxmlHeldPack& operator=(const CxmlHeldPack&) = delete;
  ~CxmlHeldPack();

  // Whether the item holds a pack: its bytes are a pack in either byte
  // order (upkDetect) whose type is neither 'Byte', 'Hndl' nor 'PACK' (so
  // that one element stands for one item) and whose type and members all
  // have an XML form. 1 for a held pack, 0 when the item is written as
  // bytes, -1 when the host-order copy of a pack in the external form could
  // not be made (error recorded). `data` must stay put while the pack is
  // used.
  int recognise(u32 itemType, const unsigned char* data, u32 size);

  // The held pack's bytes in host order, type word included.
  const unsigned char* bytes() const { return m_bytes; }
  u32 size() const { return m_size; }
  // The "byte_order" text of the item's bytes.
  const char* byteOrder() const;

 private:
  const unsigned char* m_bytes = nullptr;
  u32 m_size = 0;
  unsigned char** m_copy = nullptr;  // the host-order copy, or null
};

// The bytes of an item of the simple element type `type` read from its text
// (and, for 'Dble', from a non-empty "double_binary" text), into a new
// handle. 1, or 0 (error 1000).
int xmlPackItemBytes(u32 type, const CXString& text, const CXString& doubleBits, unsigned char*** out);

// The item type of a "stored_as" value: 1 for "binary" and "handle" (the
// only types whose held pack the writers write), or 0.
int xmlPackStoredType(const CXString& value, u32* type);

// Stores an item into the record (under `key`) or list pack `parent`.
int xmlPackStoreItem(unsigned char** parent, bool record, u32 key, u32 type, const void* data, u32 size);
// Stores the whole typed block `held` (type word included) as an item of
// `storedType`, converted to the external form first when `bigEndian`.
// `held` stays the caller's and may be left converted.
int xmlPackStoreHeld(unsigned char** parent, bool record, u32 key, u32 storedType, unsigned char** held,
                     bool bigEndian);

#endif  // XML_PACK_FORM_H
