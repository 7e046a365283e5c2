// The asset information a store writes a record's fields into, as the
// cataloger's asset tag will offer it: it records every value by field,
// refuses the fields a test names, keeps a small category tree with types
// (ICategoryList) and answers the keep-categories-unique option
// (IOptions, its optionValue).
// Safe to share among threads.

#ifndef POSIX_FILE_STORE_TESTS_RECORDING_ASSET_INFORMATION_H
#define POSIX_FILE_STORE_TESTS_RECORDING_ASSET_INFORMATION_H

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CXString.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "OneIntegerOptions.h"
#include "uStringUtils.h"

// Takes the place of a record in memory: code under test writes through the COM interfaces, and
// the test reads the result through plain accessors such as integer() and string(). Values go into
// one map per value type, keyed by the text of the field's GUID, and categories into a list whose
// positions give their IDs. One mutex guards the maps and the list; the helpers lock it
// themselves, so it must not be held when they are called. The reference count never deletes the
// object, which belongs to the test.
class RecordingAssetInformation : public IAssetInformation,
                                  public IAssetInformation4,
                                  public ICategoryList,
                                  public OneIntegerOptions {
 public:
  struct tCategory {
    int id;
    // 0 stands for the top level, which is free for this use because IDs start at 1.
    int parent;
    std::string name;
    std::string key;  // empty for categories not found by URL
    unsigned type;
  };

  // Without IAssetInformation4 when `wide` is false.
  explicit RecordingAssetInformation(bool wide = true)
      : OneIntegerOptions(oidKeepCategoriesUnique, 0), m_wide(wide) {}

  // ---- What the test sets up and reads

  std::set<std::string> refused;  // GUID texts of fields refused
  // Read without the lock, like the set of refused fields, so both are to be set before other
  // threads use the object. False only makes QueryInterface refuse ICategoryList.
  bool offersCategories = true;

  // The ID is the position in the list plus one, so the third category gets 3. Entries are never
  // removed or moved, which keeps the IDs valid. Duplicates and unknown parents are accepted as
  // they come.
  int addCategory(const std::string& name, int parent, unsigned type, const std::string& key = "") {
    std::lock_guard<std::mutex> guard(m_lock);
    const int id = int(m_categories.size()) + 1;
    m_categories.push_back({id, parent, name, key, type});
    return id;
  }
  // Hands out a copy made under the lock, so the test can walk it while others go on adding.
  std::vector<tCategory> categories() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_categories;
  }
  // True when the field was written with any of the four supported types.
  bool has(const _GUID& field) {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::string key = text(field);
    return m_integers.count(key) || m_wides.count(key) || m_texts.count(key) || m_dates.count(key);
  }
  // These readers answer 0 or an empty string for a field that was not written; has() tells that
  // apart from a stored zero.
  int integer(const _GUID& field) { return lookup(m_integers, field); }
  unsigned date(const _GUID& field) { return lookup(m_dates, field); }
  long long wide(const _GUID& field) { return lookup(m_wides, field); }
  std::string string(const _GUID& field) { return lookup(m_texts, field); }
  // A field written with two types lies in two maps and counts twice.
  size_t countValues() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_integers.size() + m_wides.size() + m_texts.size() + m_dates.size();
  }

  // ---- IUnknown

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // IUnknown is answered through the same base each time, so that callers comparing identities
    // see one pointer.
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) {
      *out = static_cast<IAssetInformation*>(this);
    } else if (iid == IID_IAssetInformation4 && m_wide) {
      *out = static_cast<IAssetInformation4*>(this);
    } else if (iid == IID_ICategoryList && offersCategories) {
      *out = static_cast<ICategoryList*>(this);
    } else if (iid == IID_IOptions) {
      *out = static_cast<IOptions*>(this);
    } else {
      return kcomNoInterface;
    }
    // Each successful answer carries a reference that the caller has to release.
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  // Reaching zero has no effect, so the object may live on the stack or as a member. It must
  // outlive everyone who holds a pointer to it.
  u32 Release() override { return --m_references; }

  // ---- IAssetInformation

  tResultCode canSetFieldValue(_GUID field, int* canSet) override {
    *canSet = refused.count(text(field)) ? 0 : 1;
    // A refusal shows only in canSet. The setters do not look at the refused set, so a writer that
    // skips this question still gets its value recorded.
    return kcomSuccess;
  }
  tResultCode isFieldValueSet(_GUID field, int* isSet) override {
    *isSet = has(field) ? 1 : 0;
    return kcomSuccess;
  }
  tResultCode clearField(_GUID) override { return kcomNotImplemented; }
  tResultCode setFieldBooleanValue(_GUID, int) override { return kcomNotImplemented; }
  tResultCode setFieldIntegerValue(_GUID field, int value) override { return store(m_integers, field, value); }
  tResultCode setFieldEnumValue(_GUID, int) override { return kcomNotImplemented; }
  tResultCode setFieldRealValue(_GUID, double) override { return kcomNotImplemented; }
  tResultCode setFieldDateValue(_GUID field, unsigned value) override { return store(m_dates, field, value); }
  tResultCode setFieldStringValue(_GUID field, unsigned short* units) override {
    // The UTF-16 units are converted and copied, so the caller may free its buffer right after the
    // call.
    return store(m_texts, field, std::string(CXString(units).getCharBuf()));
  }
  tResultCode setFieldBinaryValue(_GUID, void*, int) override { return kcomNotImplemented; }
  tResultCode setFieldPixmapValue(_GUID, IPixmap*) override { return kcomNotImplemented; }
  tResultCode getFieldBooleanValue(_GUID, int*) override { return kcomNotImplemented; }
  // The code under test cannot read values back through the interface; only the test's accessors
  // can.
  tResultCode getFieldIntegerValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldEnumValue(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldRealValue(_GUID, double*) override { return kcomNotImplemented; }
  tResultCode getFieldDateValue(_GUID, unsigned*) override { return kcomNotImplemented; }
  tResultCode getFieldStringValue(_GUID, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getFieldBinaryValueSize(_GUID, int*) override { return kcomNotImplemented; }
  tResultCode getFieldBinaryValue(_GUID, void*, int, int*) override { return kcomNotImplemented; }
  tResultCode getFieldPixmapValue(_GUID, IPixmap**) override { return kcomNotImplemented; }

  // ---- IAssetInformation4

  tResultCode getFieldIntArrayValue(_GUID, int*, unsigned*) override { return kcomNotImplemented; }
  tResultCode setFieldIntArrayValue(_GUID, int*, unsigned) override { return kcomNotImplemented; }
  tResultCode getFieldInt64Value(_GUID, long long*) override { return kcomNotImplemented; }
  // Kept apart from the 32-bit integers, so a test can tell which of the two setters was used.
  tResultCode setFieldInt64Value(_GUID field, long long value) override { return store(m_wides, field, value); }
  tResultCode getFieldDisplayValue(_GUID, CXString*) override { return kcomNotImplemented; }

  // ---- ICategoryList: names and keys are looked up exactly.

  tResultCode getCategoryName(int, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getCategoryType(int id, unsigned* type) override {
    std::lock_guard<std::mutex> guard(m_lock);
    // With three categories, 1 to 3 pass while 0 and 4 fail. The test for less than 1 is needed
    // because ID 0 would pass the size comparison and then wrap around as an index. On failure
    // type stays untouched.
    if (id < 1 || size_t(id) > m_categories.size()) return kcomFailure;
    *type = m_categories[size_t(id) - 1].type;
    return kcomSuccess;
  }
  tResultCode countSubCategories(int, unsigned*) override { return kcomNotImplemented; }
  tResultCode getIndSubCategory(int, unsigned, int*) override { return kcomNotImplemented; }
  // The path is compared as a whole with the names of top-level categories. It is not split, so a
  // nested category is not found this way.
  tResultCode findCategory(unsigned short* path, int* id) override {
    const std::string name = CXString(path).getCharBuf();
    return find([&](const tCategory& c) { return c.parent == 0 && c.name == name; }, id);
  }
  tResultCode findDirIDCategory(unsigned, unsigned, int*) override { return kcomNotImplemented; }
  tResultCode findDirPathCategory(unsigned short*, int*) override { return kcomNotImplemented; }
  tResultCode addCategory(unsigned short*, int, int*) override { return kcomNotImplemented; }
  tResultCode addDirIDCategory(unsigned, unsigned, unsigned short*, int, int*) override { return kcomNotImplemented; }
  tResultCode addDirPathCategory(unsigned short*, unsigned short*, int, int*) override { return kcomNotImplemented; }
  tResultCode findURLPathCategory(unsigned short* url, int* id) override {
    const std::string key = CXString(url).getCharBuf();
    return find([&](const tCategory& c) { return c.key == key; }, id);
  }
  // Takes no lock, because the helper it calls locks a mutex that is not recursive. The URL
  // becomes the key that findURLPathCategory compares. Adding the same URL twice makes two
  // entries, and the first is then found.
  tResultCode addURLPathCategory(unsigned short* url, unsigned short* name, int parent, int* id) override {
    *id = addCategory(CXString(name).getCharBuf(), parent, kCategoryTypeURLDirectory, CXString(url).getCharBuf());
    return kcomSuccess;
  }


 private:
  // The maps and the set need keys with an order, which the text of a GUID provides.
  static std::string text(const _GUID& field) { return CXString(field).getCharBuf(); }

  template <class Map, class Value>
  tResultCode store(Map& map, const _GUID& field, const Value& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A later value for the same field replaces the earlier one.
    map[text(field)] = value;
    return kcomSuccess;
  }
  template <class Map>
  typename Map::mapped_type lookup(Map& map, const _GUID& field) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto entry = map.find(text(field));
    return entry == map.end() ? typename Map::mapped_type() : entry->second;
  }
  // Gives the first match in the order of adding and leaves id untouched when there is none. The
  // match runs under the lock, so it must not call the public methods of this object.
  template <class Match>
  tResultCode find(Match match, int* id) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const tCategory& category : m_categories) {
      if (match(category)) {
        *id = category.id;
        return kcomSuccess;
      }
    }
    return kcomFailure;
  }

  const bool m_wide;
  // Starts at 1 for the test's own hold, so a test can see whether its users released all they
  // took.
  std::atomic<u32> m_references{1};
  std::mutex m_lock;
  std::map<std::string, int> m_integers;
  std::map<std::string, unsigned> m_dates;
  std::map<std::string, long long> m_wides;
  std::map<std::string, std::string> m_texts;
  std::vector<tCategory> m_categories;
};

#endif  // POSIX_FILE_STORE_TESTS_RECORDING_ASSET_INFORMATION_H
