// CFieldValueRange: one range (bucket) of a field's statistics in a
// multi-catalog collection (CMultiItemCollection.h): the field, a display
// text, the number of items in the range and whether it can be expanded
// into finer ranges. The range is its record pack, which travels unchanged
// to the statistics component and the Java API; a range made over a pack
// shares it.
//
// The range pack:
//   'GUID' GUID    the field              'Type' long   its type code
//   'VInt' long    its value              'Locl' string the locale of the
//                  interpretation                       display strings
//   'dStr' string  the display string: the field's name for a whole-field
//                  range, the value text of a bucket
//   'nItm' long    the items in the range
//   'Flag' long    bit 0: expandable; the other bits are kept
//   'TzOf' long    local time minus UTC in seconds when the range was made
//   'TopI' long    when not 0: the number of top items asked for
//   'minV', 'maxV' the bounds, in the statistics component's form; for the
//                  Categories field the item identifier as an unsigned
//                  64-bit value (catalog ID high, item ID low), in both
//   'Levl'         the component's drill-down depth, passed through
//
// Operations return 1 on success and 0 on failure, the error on the calling
// thread: 25 for a range without its pack, 1000 when memory runs out; a
// missing key on a read fails without an error of its own.

#ifndef C_FIELD_VALUE_RANGE_H
#define C_FIELD_VALUE_RANGE_H

#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "ItemIdentifier.h"
#include "OrvanGUID.h"

class CFieldDefinition;
class IPack;

class CFieldValueRange : public virtual CObjectHeap {
 public:
  // A whole-field range of `field` with its name in the language of
  // `locale` (else its name for language 0).
  static int newObject(CFieldDefinition* field, const CXString& locale, CFieldValueRange** range);
  // A range over a copy of the source's pack.
  static int newObject(CFieldValueRange* source, CFieldValueRange** range);
  // A range over `pack` itself.
  static int newObject(IPack* pack, CFieldValueRange** range);
  ~CFieldValueRange() override;

  // Replaces the pack by a new one holding the field's GUID, type, value
  // interpretation, `locale` as given and the field's name.
  int initialize(CFieldDefinition* field, const CXString& locale);
  int initialize(CFieldValueRange* source);
  int initialize(IPack* pack);
  // Drops the pack.
  void reset() override;

  int getPack(IPack** pack);
  int getFieldUID(_GUID* field);
  int getFieldType(unsigned int* type);
  int getFieldValueInterpretation(unsigned int* interpretation);
  int getDisplayString(CXString* text);
  int setDisplayString(const CXString& text);
  int getItemCount(unsigned int* count);
  int setItemCount(unsigned int count);
  // A range without 'Flag' is not expandable.
  int isExpandable(int* expandable);
  int setExpandable(int expandable);
  // {-1, -1} for a range without 'minV'.
  int getItemIdentifier(tItemIdentifier* item);
  int setItemIdentifier(const tItemIdentifier& item);
  // Whether top items are asked for, and how many; either may be null.
  int getTopItems(int* isTop, unsigned int* count);
  int setTimeZoneOffset(int seconds);
  // Writes the current offset of local time from UTC unless the range has
  // one.
  int assureTimeZoneOffset();

 protected:
  CFieldValueRange();

 private:
  // The pack with a reference, or error 25.
  int pack(IPack** pack);
  int readLong(unsigned key, int* value);
  int writeLong(unsigned key, int value);

  CInterfacePtr<IPack> m_pack;
};

#endif  // C_FIELD_VALUE_RANGE_H
