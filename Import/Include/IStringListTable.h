// IStringListTable: a string-list table of the catalog engine, the ordered
// entries (ID and a text per language) of a string-enumeration field. The
// slot order is the interface's contract. Results: 0, or kcomFailure with
// the error recorded.

#ifndef I_STRING_LIST_TABLE_H
#define I_STRING_LIST_TABLE_H

#include "IUnknown.h"

class CXString;
class IPack;

// Where insertEntryAtEntry puts the new entry beside the reference entry.
enum tDirection : int32 { kDirectionBefore = 0, kDirectionAfter = 1 };

// {D345F6B3-4BCC-11D2-A7F1-0000C000CDD3}
inline constexpr _GUID IID_IStringListTable = {
    0xD345F6B3, 0x4BCC, 0x11D2, {0xA7, 0xF1, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IStringListTable : public IUnknown {
 public:
  virtual tResultCode close() = 0;
  virtual tResultCode isValid(int* valid) = 0;
  virtual tResultCode getName(CXString* name) = 0;
  virtual tResultCode countEntries(int* count) = 0;
  virtual tResultCode getIndEntry(int position, unsigned language, int* id, CXString* text, int* inLanguage) = 0;
  virtual tResultCode getEntryByID(int id, unsigned language, CXString* text, int* inLanguage) = 0;
  virtual tResultCode getEntriesPack(IPack** entries) = 0;
  // `found` tells whether an entry has that text.
  virtual tResultCode findEntryByName(const CXString& text, int* id, int* found) = 0;
  // Appends an entry with a new ID, its text stored for the language and as
  // the default text.
  virtual tResultCode appendEntry(unsigned language, const CXString* text, int* newID) = 0;
  virtual tResultCode appendEntryGivenID(unsigned language, const CXString* text, int id) = 0;
  virtual tResultCode insertEntry(unsigned language, const CXString* text, int position, int* newID) = 0;
  virtual tResultCode insertEntryGivenID(unsigned language, const CXString* text, int position, int id) = 0;
  virtual tResultCode insertEntryAtEntry(unsigned language, const CXString* text, int referenceID, tDirection direction,
                                         int* newID) = 0;
  virtual tResultCode insertEntryAtEntryGivenID(unsigned language, const CXString* text, int referenceID,
                                                tDirection direction, int id) = 0;
  virtual tResultCode updateEntry(int id, unsigned language, const CXString* text) = 0;
  virtual tResultCode deleteEntry(int position) = 0;
  virtual tResultCode deleteEntryByID(int id) = 0;
  virtual tResultCode startBulkUpdate() = 0;
  virtual tResultCode endBulkUpdate() = 0;

 protected:
  ~IStringListTable() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go: the table's state
// (closing and validity), then the operations on its name and entries.
// clang-format off
#define ISTRINGLISTTABLE_OPERATIONS(X) ISTRINGLISTTABLE_STATE_OPERATIONS(X) ISTRINGLISTTABLE_ENTRY_OPERATIONS(X)
#define ISTRINGLISTTABLE_STATE_OPERATIONS(X)                                                           \
  X(close, (), ())                                                                                     \
  X(isValid, (int* valid), (valid))
#define ISTRINGLISTTABLE_ENTRY_OPERATIONS(X)                                                           \
  X(getName, (CXString* name), (name))                                                                 \
  X(countEntries, (int* count), (count))                                                               \
  X(getIndEntry, (int position, unsigned language, int* id, CXString* text, int* inLanguage),          \
    (position, language, id, text, inLanguage))                                                        \
  X(getEntryByID, (int id, unsigned language, CXString* text, int* inLanguage),                        \
    (id, language, text, inLanguage))                                                                  \
  X(getEntriesPack, (IPack** entries), (entries))                                                      \
  X(findEntryByName, (const CXString& text, int* id, int* found), (text, id, found))                   \
  X(appendEntry, (unsigned language, const CXString* text, int* newID), (language, text, newID))       \
  X(appendEntryGivenID, (unsigned language, const CXString* text, int id), (language, text, id))       \
  X(insertEntry, (unsigned language, const CXString* text, int position, int* newID),                  \
    (language, text, position, newID))                                                                 \
  X(insertEntryGivenID, (unsigned language, const CXString* text, int position, int id),               \
    (language, text, position, id))                                                                    \
  X(insertEntryAtEntry,                                                                                \
    (unsigned language, const CXString* text, int referenceID, tDirection direction, int* newID),      \
    (language, text, referenceID, direction, newID))                                                   \
  X(insertEntryAtEntryGivenID,                                                                         \
    (unsigned language, const CXString* text, int referenceID, tDirection direction, int id),          \
    (language, text, referenceID, direction, id))                                                      \
  X(updateEntry, (int id, unsigned language, const CXString* text), (id, language, text))              \
  X(deleteEntry, (int position), (position))                                                           \
  X(deleteEntryByID, (int id), (id))                                                                   \
  X(startBulkUpdate, (), ())                                                                           \
  X(endBulkUpdate, (), ())
// clang-format on

#endif  // I_STRING_LIST_TABLE_H
