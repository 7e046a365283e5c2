// CPrefsFieldDef: one field display definition of a field list
// (CPrefsFieldList.h): a record pack naming one field by the text of its
// GUID ('GUID', required) with its display settings and, in a metadata
// template, a value and how cataloging fills it in.
//
// Keys: 'FTyp' field type (0 string, 1 boolean, 2 32-bit integer, 3 real,
// 4 date, 5 binary, 6 picture, 7 string enumeration, 8 audio, 9 64-bit
// integer, 10 table); 'FNam' name, 'FiNa' names by language; 'Valu' the
// value, typed by the field type; 'Frmu' a date expression standing for the
// value of a date field; 'Fill', 'FilM' (tFillMode); 'EVwM', 'TNOL', 'ALGN',
// 'VInt', 'ISep', 'IMGS' (tImageViewSize) and 'UNXF', the font pack ('FNam'
// name, 'FSiz' size, 'FSty' style, 'FCol' colour).
//
// Operations return 1 on success and 0 on failure, recording no error
// unless said; packs handed out carry one reference. Readers with a default
// never fail.

#ifndef C_PREFS_FIELD_DEF_H
#define C_PREFS_FIELD_DEF_H

#include <initializer_list>

#include "CBasePrefs.h"
#include "CModulePreferences.h"
#include "CStdSet.h"
#include "IPack.h"
#include "upkPack.h"

// How cataloging puts a template value into a record: replace the value,
// append or prepend the text, add or remove values, or fill in only an
// empty field. Other stored values are carried as they are.
enum tFillMode : int {
  kFillReplace = 0,
  kFillAppend = 1,
  kFillPrepend = 2,
  kFillAddValues = 3,
  kFillRemoveValues = 4,
  kFillWhenEmpty = 6
};

struct tPrefsFontSpec {
  CXString name;
  unsigned size = 0;
  unsigned style = 0;
  unsigned color = 0;
};

class CPrefsFieldDef : public CBasePrefs {
 public:
  // A new definition over `fieldPack` with one reference. Error 1000 when it
  // cannot be allocated; a pack without 'GUID' makes none (no error).
  static int createFieldDef(CVelmoraSession* session, int childReference, IPack* fieldPack, CPrefsFieldDef** out);

  // The font: all four keys of 'UNXF' (fails when one is missing), or one.
  virtual int getFontSpec(tPrefsFontSpec* description);
  virtual int getFontName(CXString* name);
  virtual int getFontSize(unsigned* size);
  virtual int getFontStyle(unsigned* style);
  virtual int getFontColor(unsigned* color);
  // The image size in pixels by 'IMGS' (fails when missing): small, medium
  // and large as the user's preferences of the application set them (else
  // 64, 128, 256), 0 for no image, 128 for 129, 256 for any other value.
  virtual int getImageSize(unsigned* pixels);
  // 'TNOL', 1 when missing; `present` (may be null) tells whether it is.
  virtual int getTextNumberOfLines(unsigned* lines, int* present);
  // 'ALGN' as stored; fails when missing.
  virtual int getAlignment(int* alignment);
  // 'VInt' as stored, 0 when missing.
  virtual int getValueInterpretation(int* interpretation);
  // 'GUID' as text, and parsed.
  virtual int getFieldID(CXString* id);
  virtual int getFieldID(_GUID* id);
  // 'FTyp'; fails when missing.
  virtual int getFieldType(int* type);
  // The name in language 0: 'FNam'.
  virtual int getFieldName(CXString* name);
  // 'Valu' of a string field (type 0); a missing 'Valu' leaves `value` and
  // succeeds. `mode` (may be null) gets 'FilM'.
  virtual int getStringValue(CXString* value, tFillMode* mode);
  // The value of a boolean, integer, date or enumeration field: 'Valu', or
  // for a date field with 'Frmu' that expression read as a query date
  // value (QueryUtils.h).
  virtual int getLongValue(int* value);
  // 'Valu' of a 64-bit integer field (type 9), of a real field (type 3).
  virtual int getLong64Value(long long* value);
  virtual int getRealValue(double* value);
  // 'Fill': 1 only for a stored 1; 1 when missing.
  virtual int getFill(int* fill);
  // 'EVwM' as stored, 0 when missing.
  virtual int getEnumViewMode(int* mode);
  // 'Valu' as 32-bit integers: at most *count of them into `values`, then
  // *count is the number stored. A missing 'Valu' gives 0.
  virtual int getLongArray(int* values, unsigned* count);
  // The same into a set, emptied first; error 1000 when memory runs out.
  virtual int getLongArray(CStdSet<int>* values);
  // The category names of a categories value: 'Valu' ('UChr' or 'text')
  // holds the XML form of a list pack, whose non-empty 'UChr' items are
  // taken. A missing 'Valu' gives the empty set; another item type, or XML
  // that does not read as a pack, fails.
  virtual int getCategoriesValue(CStdSet<CXString>* names);
  // 'FilM', kFillReplace when missing.
  virtual int getFillMode(tFillMode* mode);
  // 'ISep': the entry is a separator (any non-zero value), 0 when missing.
  virtual int isSeparator(int* separator);
  // The name in `language` from 'FiNa', else (and for language 0) 'FNam'.
  virtual int getFieldName(unsigned language, CXString* name);

  // The font pack 'UNXF'.
  int getFontPack(IPack** fontPack);

  // Binds to `session` and holds `fieldPack`, which must have 'GUID'.
  int initialize(CVelmoraSession* session, int childReference, IPack* fieldPack);

 private:
  CPrefsFieldDef();

  // 'FTyp' is one of `types`.
  int hasFieldType(std::initializer_list<int> types);
  // The small, medium or large size of the user's preferences of the
  // application; 0 when they cannot be had.
  int userThumbnailSize(tImageViewSize size, unsigned* pixels);
};

// The 'UNXF' pack of `pack` (a field definition, a category view set, a
// view's options); fails when it has none.
int getFontPackFromPack(IPack* pack, IPack** fontPack);

// Item callbacks that add items as UTF-16 text (size / 2 characters) to the
// CStdSet<CXString> given as context. For IPack::enumerateList: every item;
// 0 (ending the walk) when the text cannot be added.
unsigned char handleStringListItemProc(unsigned index, unsigned type, unsigned size, const unsigned char* data,
                                       void* names, unsigned char* more);
// For upkListEnumerate: only non-empty 'UChr' items; always goes on.
int getCategoriesValueProc(u32 index, u32 type, u32 size, const void* data, void* names, unsigned char* more);

#endif  // C_PREFS_FIELD_DEF_H
