// CMyMetaXAP: typed access to the properties of one XMP packet, over the
// exempi library. Properties are named by a namespace URI and a path of the
// XMP path syntax. Every operation returns 1 on success and 0 on failure;
// nothing throws, and readers leave their out-parameters untouched when
// they fail.
//
// One process-wide lock, g_xmpToolkitLock, is held from `initialize` to
// `close`, so at most one wrapper in the process holds a packet at a time:
// a second thread's `initialize` waits. The lock is not recursive, so a
// thread holding a wrapper must not initialise another. Over the same span
// the wrapper hears what exempi writes to std::cerr on the thread (the
// complaints of a parse or a value it cannot read), which a reader reports
// with the file.

#ifndef MY_META_XAP_H
#define MY_META_XAP_H

#include <optional>
#include <string>
#include <vector>

#include "CCthSimpleLock.h"
#include "CListOf.h"
#include "CStandardErrorHearing.h"
#include "XmpPropertyIndex.h"

class CXString;
class IDataStream;
class IPixmap;

// Option bits of a property (exempi's property bits).
constexpr unsigned kXmpPropIsStruct = 0x0100;
constexpr unsigned kXmpPropIsArray = 0x0200;
constexpr unsigned kXmpPropArrayIsOrdered = 0x0400;
constexpr unsigned kXmpPropArrayIsAlternate = 0x0800;
constexpr unsigned kXmpPropArrayIsAltText = 0x1000;
constexpr unsigned kXmpPropCompositeMask = 0x1F00;

// Serialisation option of a read-only packet.
constexpr unsigned kXmpSerialReadOnlyPacket = 0x0020;

extern CCthSimpleLock g_xmpToolkitLock;

class CMyMetaXAP {
 public:
  // Pieces in which `parse` reads its stream.
  static constexpr unsigned kParsePieceSize = 2048;

  CMyMetaXAP() = default;
  virtual ~CMyMetaXAP();
  CMyMetaXAP(const CMyMetaXAP&) = delete;
  CMyMetaXAP& operator=(const CMyMetaXAP&) = delete;

  // Takes g_xmpToolkitLock, opens the hearing of exempi's complaints and
  // makes an empty packet; the lock and the hearing stay until `close`. When no packet can be made, error 1000 is recorded. The
  // toolkit starts with the first packet of the module and ends when the
  // module unloads.
  int initialize();
  // Drops the packet and releases the lock; nothing when there is none.
  void close();

  // Reads the whole stream in pieces of kParsePieceSize bytes and parses it.
  virtual int parse(IDataStream* stream);
  // Raw value (when `value` is given) and option bits of an existing property.
  virtual int get(const char* ns, const char* path, std::string* value, unsigned* options);
  virtual int set(const char* ns, const char* path, const std::string& value, unsigned options);
  virtual int getBoolean(const char* ns, const char* path, int* value);
  virtual int getInteger(const char* ns, const char* path, int* value);
  virtual int getInteger64(const char* ns, const char* path, long long* value);
  // Seconds since 1970 of the value taken as local time (zone and fraction
  // ignored). Years 1 to 99 mean 1901 to 1999; a date outside what the
  // unsigned seconds can hold fails.
  virtual int getDate(const char* ns, const char* path, unsigned* seconds);
  // Date-only and time-only values (uiuDateTime.h); either may be null.
  virtual int getDateOnlyTimeOnly(const char* ns, const char* path, unsigned* date, unsigned* time);
  // Appends the non-empty texts of the property (every item of a structure
  // or array, all alternatives of a language alternative) to `list`. An
  // alias names the whole array it points into. 1 when an array had items
  // and all were read; a single empty value is a success that adds nothing.
  virtual int getStringList(const char* ns, const char* path, int allowDuplicates, int clearFirst,
                            CListOf<CXString>* list);
  // "n/d" with d not 0 gives n / d; any other text is read as atof does.
  virtual int getFloat(const char* ns, const char* path, double* value);
  // The first JPEG thumbnail of an array of thumbnail structures, with one
  // reference for the caller.
  virtual int getPixmap(const char* ns, const char* path, IPixmap** pixmap);
  // Writes a language alternative as its single "x-default" item, dropping
  // the other languages; anything else as a plain value.
  virtual int setString(const char* ns, const char* path, const CXString& text);
  virtual int setBoolean(const char* ns, const char* path, int value);
  virtual int setInteger(const char* ns, const char* path, int value);
  virtual int setInteger64(const char* ns, const char* path, long long value);
  virtual int setDate(const char* ns, const char* path, unsigned seconds);
  // Appends the texts as items of the array the path names, or an alias
  // stands for (ordered when the existing one is, or the alias's array is
  // ordered); existing items stay.
  virtual int setStringList(const char* ns, const char* path, CListOf<CXString>& list);
  virtual int setFloat(const char* ns, const char* path, double value);
  // A writable packet with its wrapper and 4096 bytes of padding replaces
  // the stream's content.
  virtual int serializeToStream(IDataStream* stream);
  // A read-only packet without padding.
  virtual int serializeToString(CXString* text);
  // 0 on any failure.
  virtual int countArrayItems(const char* ns, const char* path);
  virtual void deleteProperty(const char* ns, const char* path);

  int getString(const char* ns, const char* path, CXString* text);
  // The property an alias stands for, or the given one; with `cut` an alias
  // of one array item names the whole array. `options` receives the actual
  // property's option bits (xmpRights:UsageTerms is always a language
  // alternative).
  int getRealXMPPath(const char* ns, const char* path, int cut, std::string* actualNs, std::string* actualPath,
                     unsigned* options);

  // Whether the wrapper knows which top-level properties the packet holds
  // (from a successful `parse` until the next write), so that it answers
  // reads of absent ones without asking exempi.
  bool knowsItsProperties() const { return m_index.known(); }
  // False only when the packet surely lacks the property `path` names (its
  // first step, an alias taken for what it stands for): a read of it fails.
  bool mayHold(const char* ns, const char* path) const { return m_index.mayHold(ns, path); }

  // What exempi wrote to std::cerr since `initialize`, one complaint a
  // text ("Duplicate property or field node").
  std::vector<std::string> toolkitComplaints() const;

  // Sizes of the pieces the last `parse` read.
  const std::vector<unsigned>& parsedPieceSizes() const { return m_pieceSizes; }

  // "array[index]" (index from 1; -1 is the last item).
  static int ComposeArrayItemPath(const char* ns, const char* arrayName, long index, std::string* path);
  // "struct/prefix:field" with the registered prefix of `fieldNs`.
  static int ComposeStructFieldPath(const char* ns, const char* structName, const char* fieldNs, const char* fieldName,
                                    std::string* path);
  // Standard base64; fails on a character outside the alphabet.
  static int DecodeFromBase64(const char* text, unsigned long length, std::string* data);

 private:
  // getRealXMPPath, also telling whether the actual property exists and,
  // when `value` is given, its raw value: a caller that reads the property
  // then asks exempi once, not twice.
  bool resolveXMPPath(const char* ns, const char* path, int cut, std::string* actualNs, std::string* actualPath,
                      unsigned* options, std::string* value);

  // The packet, for a read of the property `path` names: null when there is
  // no packet or the property is not in it.
  struct _Xmp* readable(const char* ns, const char* path) const;
  // The packet, for a write: the index forgets what it held.
  struct _Xmp* writable();

  struct _Xmp* m_xmp = nullptr;  // exempi's packet
  std::optional<CStandardErrorHearing> m_complaints;
  CXmpPropertyIndex m_index;
  std::vector<unsigned> m_pieceSizes;
};

#endif  // MY_META_XAP_H
