// The two walks over the item list of a request pack (CatalogerOptionPacks.cpp
// lists each pack's items once, in the protocol's order, and runs the list
// with one walk or the other): tOptionPackWriter puts the caller's values
// into a new record pack, tOptionPackReader reads a received pack into the
// caller's outputs. Both take the value of an item by address, so that one
// list serves both; the kinds of item are the same in both walks:
// - text, number, flag, guid: required; the reader fails without them.
// - optionalText, optionalNumber: put only when the value is not its
//   default (empty, or the given absent value); read as the default when
//   absent.
// - version: always put; read as 0 when absent.
// - optionalPack: put only when given; read as null when absent.
// - numbers, optionalNumbers: a 'Long' array (the second put only when not
//   empty); read by a walk that empties the output first and ends at the
//   item.
// - items: pairs of catalog and record ID as a 'Long' array.
// - fields: a list pack of 'gUid' items, put only for a given, non-empty
//   set; read by adding its GUIDs to the output.
// Each walk stops at the first failure; a null output is not read.

#ifndef OPTION_PACK_ITEMS_H
#define OPTION_PACK_ITEMS_H

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IPack.h"
#include "ItemIdentifier.h"
#include "OrvanGUID.h"

class tOptionPackWriter {
 public:
  // Makes the pack; *out gets it from done().
  explicit tOptionPackWriter(IPack** out);

  tOptionPackWriter& text(u32 key, const CXString* value);
  tOptionPackWriter& number(u32 key, const int* value);
  tOptionPackWriter& number(u32 key, const u32* value);
  tOptionPackWriter& flag(u32 key, const int* value);
  tOptionPackWriter& guid(u32 key, const _GUID* value);
  tOptionPackWriter& optionalText(u32 key, const CXString* value);
  tOptionPackWriter& optionalNumber(u32 key, const int* value, int absent);
  tOptionPackWriter& optionalNumber(u32 key, const u32* value, u32 absent);
  tOptionPackWriter& version(u32 key, const u32* value) { return number(key, value); }
  tOptionPackWriter& optionalPack(u32 key, IPack* value);
  tOptionPackWriter& numbers(u32 key, const CStdSet<int>* values);
  tOptionPackWriter& optionalNumbers(u32 key, const CStdSet<int>* values);
  tOptionPackWriter& items(u32 key, const CStdVector<tItemIdentifier>* values);
  tOptionPackWriter& fields(u32 key, const CStdSet<_GUID>* values);

  // Hands the pack out with one reference and returns 1, or returns 0 and
  // hands out null.
  int done();

 private:
  template <class Put>
  tOptionPackWriter& put(bool when, Put put);
  tOptionPackWriter& longs(u32 key, const int* values, unsigned count, bool when);

  IPack** m_out;
  CInterfacePtr<IPack> m_pack;
  bool m_ok;
};

class tOptionPackReader {
 public:
  // A null pack fails the read.
  explicit tOptionPackReader(IPack* pack) : m_pack(pack), m_ok(pack != nullptr) {}

  tOptionPackReader& text(u32 key, CXString* out);
  tOptionPackReader& number(u32 key, int* out);
  tOptionPackReader& number(u32 key, u32* out);
  tOptionPackReader& flag(u32 key, int* out);
  tOptionPackReader& guid(u32 key, _GUID* out);
  tOptionPackReader& optionalText(u32 key, CXString* out);
  tOptionPackReader& optionalNumber(u32 key, int* out, int absent);
  tOptionPackReader& optionalNumber(u32 key, u32* out, u32 absent);
  tOptionPackReader& version(u32 key, u32* out) { return optionalNumber(key, out, 0u); }
  tOptionPackReader& optionalPack(u32 key, IPack** out);
  tOptionPackReader& numbers(u32 key, CStdSet<int>* out);
  tOptionPackReader& optionalNumbers(u32 key, CStdSet<int>* out) { return numbers(key, out); }
  tOptionPackReader& items(u32 key, CStdVector<tItemIdentifier>* out);
  tOptionPackReader& fields(u32 key, CStdSet<_GUID>* out);

  // Whether every wanted item could be read.
  int done() const { return m_ok; }

 private:
  template <class Read>
  tOptionPackReader& read(const void* out, Read read);
  // Whether the item is wanted and present.
  bool has(const void* out, u32 key);

  IPack* m_pack;
  bool m_ok;
};

#endif  // OPTION_PACK_ITEMS_H
