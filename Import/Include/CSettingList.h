// CSettingList: single settings of one module, each an entry of a list pack
// keyed by an option ID: a record {'OpID': the ID, 'OpVl': a 32-bit
// integer, a UTF-16 string or bytes}. Options named by a GUID use its
// lower-case braced text (guidToString.h); IDs are compared ignoring case.
// Setters keep one entry per option: the old entry goes and the new one is
// appended, so the most recently changed setting is last. The list is the
// object's pack (CBasePrefs.h); without one, setters store nothing and
// succeed. No value operation records an error.

#ifndef C_SETTING_LIST_H
#define C_SETTING_LIST_H

#include "CBasePrefs.h"
#include "OrvanGUID.h"

class CSettingList : public CBasePrefs {
 public:
  explicit CSettingList(const char* typeName);

  // By option GUID: the same as by its option text.
  virtual int setOptionIntegerValue(const _GUID& id, int value);
  virtual int setOptionStringValue(const _GUID& id, const CXString& value);
  virtual int setOptionBinaryValue(const _GUID& id, const void* data, unsigned size);
  virtual int getOptionIntegerValue(const _GUID& id, int* value);
  virtual int getOptionStringValue(const _GUID& id, CXString* value);
  virtual int getOptionBinaryValue(const _GUID& id, void* buffer, unsigned bufferSize, unsigned* size);
  virtual int optionHasValue(const _GUID& id, int* has);
  virtual int deleteOption(const _GUID& id);

  // An integer or a string equal to the stored one (case included) changes
  // nothing; bytes are always replaced.
  virtual int setOptionIntegerValue(const CXString& id, int value);
  virtual int setOptionStringValue(const CXString& id, const CXString& value);
  virtual int setOptionBinaryValue(const CXString& id, const void* data, unsigned size);
  // Fail when the option is missing or holds another type.
  virtual int getOptionIntegerValue(const CXString& id, int* value);
  virtual int getOptionStringValue(const CXString& id, CXString* value);
  // Copies at most `bufferSize` bytes when a buffer is given; `size` (may
  // be null) gets the stored size, also when the copy was cut short.
  virtual int getOptionBinaryValue(const CXString& id, void* buffer, unsigned bufferSize, unsigned* size);
  // Always succeeds.
  virtual int optionHasValue(const CXString& id, int* has);
  // Succeeds also when the option is not there; fails without a list. An
  // entry whose ID cannot be read is passed over.
  virtual int deleteOption(const CXString& id);

  // The list with one reference.
  virtual int getIPack(IPack** list);

  // The entry of the option (`entry` may be null). The walk ends at the
  // first entry whose ID cannot be read.
  int getOptionPack(const CXString& id, IPack** entry);

 protected:
  int isModified() const { return m_modified; }
  void clearModified() { m_modified = 0; }

 private:
  // The option's entry when its value is of `type`, and the value's size.
  int valueEntry(const CXString& id, unsigned type, IPack** entry, unsigned* size);
  // Replaces the option's entry by one whose 'OpVl' `put` writes.
  template <class Put>
  int replaceEntry(const CXString& id, Put put);

  int m_modified = 0;
};

#endif  // C_SETTING_LIST_H
