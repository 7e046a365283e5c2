// What the cataloger asset tag tests share: a test module's field support
// over a table of fields, and a real local catalog whose records layout
// links fields to that module in each way field linking allows, with the
// item of its one record.
//
// The catalog's own fields, by how they link (the source field of the same
// GUID unless said otherwise):
//   kTitle       text; the module's field kHeadline is an active linked
//                module field of it
//   kIgnored     text; lists kHeadline, inactive
//   kSubtitle    text; links all matching fields, but lists an inactive
//                entry for module A
//   kShared      text; links all matching fields
//   kNotes       text; links all matching fields and appends
//   kFormula     text computed by a formula; links all matching fields
//   kFlag, kCount, kAmount, kWhen, kBig: boolean, 32-bit integer, real,
//                date and 64-bit integer; link all matching fields
//   kColours     string enumeration of several colour-mode values; links
//                all matching fields
//   kNumberText  text; lists kNumber active (as kCount does too)
//   kPictureFirst, kPictureLast: pictures; list the module's thumbnail
//                field active, and are written before and after the
//                record's own thumbnail field
// The standard fields (colour mode, record creation date...) link all
// matching fields as a new catalog has them.

#ifndef VELMORA_CLASSES_TESTS_ASSET_TAG_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_ASSET_TAG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "CCatalogerAssetTag.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "support/ItemText.h"

// A catalog field or a module field of the tests.
_GUID tagTestField(unsigned number);

extern const _GUID kTitle, kIgnored, kSubtitle, kShared, kNotes, kFormula, kFlag, kCount, kAmount, kWhen, kBig,
    kColours, kNumberText, kHeadline, kNumber, kUnlinked, kPictureFirst, kPictureLast;
// The class IDs of the two test modules.
extern const _GUID kModuleA, kModuleB;

// A module's field support over `fields`; answers IFieldSupport and
// IFieldSupport4, with `categoryResult` set ICategoryFieldSupport, handing
// out itself with that result, and with `masterCategory` set
// IFieldSupport3. Lives on the test's stack.
class TestFieldSupport : public IFieldSupport,
                         public IFieldSupport3,
                         public IFieldSupport4,
                         public ICategoryFieldSupport {
 public:
  struct tField {
    _GUID id;
    unsigned type;
    unsigned interpretation;
    // Enumeration values: ID and name.
    std::vector<std::pair<unsigned, std::string>> values;
  };

  explicit TestFieldSupport(std::vector<tField> fields) : m_fields(std::move(fields)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;
  tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) override;
  tResultCode getCategoryFieldSupport(IFieldSupport** support) override;

  u32 held() const { return m_count - 1; }

  const tResultCode* categoryResult = nullptr;
  const char* masterCategory = nullptr;

 private:
  const tField* find(const _GUID& field) const;

  std::vector<tField> m_fields;
  std::atomic<u32> m_count{1};
};

// The fields of module A: every source field above, and kUnlinked, which
// no catalog field links.
std::vector<TestFieldSupport::tField> moduleAFields();

// The catalog with the fields above, one record and the default
// asset-handling set, with the library's texts and languages loaded.
struct TagScope : SaveScope {
  TagScope();
  ~TagScope();

  // A tag for `purpose` over the record's item (or none), asked for
  // IAssetInformation; null when it cannot be made.
  CInterfacePtr<IAssetInformation> tag(tCatalogerAssetTagPurpose purpose, bool withItem = true,
                                       const CStdSet<_GUID>* restriction = nullptr);
  // Attaches `source` as module `module` to `tag`.
  static void attach(IAssetInformation* tag, const _GUID& module, IFieldSupport* source);

  // A module field that the categories field lists: `module`'s field
  // `field`, filing its categories below the path `master` (none: "").
  struct tCategoriesLink {
    _GUID module;
    _GUID field;
    const char* master;
  };
  // Adds the text field `id` to the categories table: it links all
  // matching fields on adding, updating and saving, appending with
  // `appends` (on adding and updating), and
  // has a sort index with `indexed`.
  void addCategoryField(const _GUID& id, const char* name, bool appends, bool indexed);
  // Makes `links` the linked module fields of the categories field.
  void linkCategories(const std::vector<tCategoriesLink>& links);

  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
};

// The part `iid` of `tag`; null (and a failed expectation) when it has none.
template <class Interface>
CInterfacePtr<Interface> tagPart(IUnknown* tag, const _GUID& iid) {
  CInterfacePtr<Interface> part;
  EXPECT_EQ(kcomSuccess, tag->QueryInterface(iid, reinterpret_cast<void**>(&part)));
  return part;
}

// Writes `text` to source field `field` through `tag`.
tResultCode writeText(IAssetInformation* tag, const _GUID& field, const char* text);
// The text the tag reads for `field`, or "<failed>".
std::string readText(IAssetInformation* tag, const _GUID& field);

#endif  // VELMORA_CLASSES_TESTS_ASSET_TAG_TEST_SUPPORT_H
