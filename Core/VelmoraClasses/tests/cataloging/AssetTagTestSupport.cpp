/*
 * Builds a catalog whose fields link to module fields in different ways, and a fake module to read
 * from. One table of rows drives the setup: the TagScope constructor creates a field for each row,
 * with its links and flags packed as additional properties, then makes a collection and loads its
 * item. A test gets a tag from the scope, attaches a TestFieldSupport under a module's GUID, and
 * moves text with writeText and readText. The fake answers from its own list of fields, and two
 * public pointers decide which optional interfaces it admits to.
 */
#include "cataloging/AssetTagTestSupport.h"

#include <gtest/gtest.h>

#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ITable.h"
#include "TestErrors.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

// Only the first GUID part varies, so distinct numbers give distinct fields: 30 gives 0x7A6E001E
// and 0x101 gives 0x7A6E0101.
_GUID tagTestField(unsigned number) {
  return {0x7A6E0000u + number, 0x1A2B, 0x4C3D, {0x8E, 0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65}};
}

// A const at namespace scope is normally local to its source file; the extern declarations in the
// included header are what let other tests link to these.
const _GUID kTitle = tagTestField(1), kIgnored = tagTestField(2), kSubtitle = tagTestField(3),
            kShared = tagTestField(4), kNotes = tagTestField(5), kFormula = tagTestField(6), kFlag = tagTestField(7),
            kCount = tagTestField(8), kAmount = tagTestField(9), kWhen = tagTestField(10), kBig = tagTestField(11),
            kColours = tagTestField(12), kNumberText = tagTestField(13), kHeadline = tagTestField(20),
            kNumber = tagTestField(21), kUnlinked = tagTestField(22), kPictureFirst = tagTestField(30),
            kPictureLast = tagTestField(0x101);
const _GUID kModuleA = {0x0A0A0A0A, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
const _GUID kModuleB = {0x0B0B0B0B, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

namespace {

constexpr int kLinkOnAddAndUpdate = kFieldFlagEditable | kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate;
constexpr int kLinkAll = kLinkOnAddAndUpdate | kFieldFlagLinkAllMatching;

// Uses EXPECT because gtest's ASSERT macros return without a value and so compile only in void
// functions.
CInterfacePtr<IPack> newPack(bool list = false) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, list ? createListPackInstance(&pack) : createRecPackInstance(&pack));
  return pack;
}

struct tLink {
  _GUID module;
  _GUID field;
  // Stored as "fAct"; with 0 the link is still listed, but as inactive.
  int active;
};

struct tCatalogField {
  _GUID id;
  const char* name;
  unsigned type;
  // Becomes the qualifier of the field type; of the rows below only kColours names a table.
  const char* valueTable;
  int flags;
  // Nonzero only for kFormula, which is how that row differs from an ordinary text field.
  int valueMode;
  int interpretation;
  std::vector<tLink> links;
};

const std::vector<tCatalogField>& catalogFields() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. A row's position is also its order of creation.
  static const std::vector<tCatalogField> fields = {
      {kTitle, "Title", 0, "", kLinkOnAddAndUpdate, 0, 0, {{kModuleA, kHeadline, 1}}},
      {kIgnored, "Ignored", 0, "", kLinkOnAddAndUpdate, 0, 0, {{kModuleA, kHeadline, 0}}},
      {kSubtitle, "Subtitle", 0, "", kLinkAll, 0, 0, {{kModuleA, kSubtitle, 0}}},
      {kShared, "Shared", 0, "", kLinkAll, 0, 0, {}},
      {kNotes, "Notes", 0, "", kLinkAll | kFieldFlagLinkOnAddSecond | kFieldFlagLinkOnUpdateSecond, 0, 0, {}},
      {kFormula, "Formula", 0, "", kLinkAll, 1, 0, {}},
      {kFlag, "Flag", 1, "", kLinkAll, 0, 0, {}},
      {kCount, "Count", 2, "", kLinkAll, 0, 0, {{kModuleA, kNumber, 1}}},
      {kAmount, "Amount", 3, "", kLinkAll, 0, 0, {}},
      {kWhen, "When", 4, "", kLinkAll, 0, 0, {}},
      {kBig, "Big", 9, "", kLinkAll, 0, 0, {}},
      {kColours, "Colours", 7, "ColorMode", kLinkAll, 0, 7, {}},
      {kNumberText, "NumberText", 0, "", kLinkOnAddAndUpdate, 0, 0, {{kModuleA, kNumber, 1}}},
      {kPictureFirst, "PictureFirst", 6, "", kLinkOnAddAndUpdate, 0, 0, {{kModuleA, g_fidThumbnail, 1}}},
      {kPictureLast, "PictureLast", 6, "", kLinkOnAddAndUpdate, 0, 0, {{kModuleA, g_fidThumbnail, 1}}},
  };
  return fields;
}

// Packs the parts of a row that createField does not take. For kTitle the link list gets one
// entry: kModuleA, kHeadline, active 1.
CInterfacePtr<IPack> optionsOf(const tCatalogField& field) {
  CInterfacePtr<IPack> options = newPack(), links = newPack(true);
  options->putLong("fFlg"_4cc, field.flags);
  options->putLong("FVMd"_4cc, field.valueMode);
  options->putLong("fVlI"_4cc, field.interpretation);
  for (const tLink& link : field.links) {
    CInterfacePtr<IPack> entry = newPack();
    entry->putGUID("fCls"_4cc, link.module);
    entry->putGUID("fFid"_4cc, link.field);
    entry->putLong("fAct"_4cc, link.active);
    links->appendPack(entry);
  }
  // A field without links gets no "fMtL" entry at all, rather than an empty list.
  if (!field.links.empty()) options->putPack("fMtL"_4cc, links);
  return options;
}

// The field's short ID in *made when asked.
void addCatalogField(ITable* table, const tCatalogField& field, unsigned* made = nullptr) {
  unsigned id = 0;
  CInterfacePtr<IFieldProperties> properties;
  tFieldType type;
  type.type = field.type;
  type.qualifier = CXString(field.valueTable);
  // The short ID has to come first: creating the field, setting its GUID and storing its options
  // are all keyed by it. A failing ASSERT leaves only this function, so the caller carries on with
  // its next step.
  ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&id)) << takeError();
  ASSERT_EQ(kcomSuccess, table->createField(id, CXString(field.name), type)) << field.name << takeError();
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, field.id)) << takeError();
  ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, optionsOf(field))) << takeError();
  // Reached only when each step above succeeded; otherwise the caller's variable keeps its old
  // value.
  if (made) *made = id;
}

}  // namespace

// Each cast yields the address of that base within the object, which a void pointer could not
// adjust later. IUnknown and IFieldSupport give the same pointer. A refused interface leaves null
// in *out and takes no reference.
tResultCode TestFieldSupport::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IFieldSupport) *out = static_cast<IFieldSupport*>(this);
  if (iid == IID_IFieldSupport3 && masterCategory) *out = static_cast<IFieldSupport3*>(this);
  if (iid == IID_IFieldSupport4) *out = static_cast<IFieldSupport4*>(this);
  if (iid == IID_ICategoryFieldSupport && categoryResult) *out = static_cast<ICategoryFieldSupport*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

// The result points into m_fields, and the first entry wins if a GUID occurs twice.
const TestFieldSupport::tField* TestFieldSupport::find(const _GUID& field) const {
  for (const tField& entry : m_fields)
    if (entry.id == field) return &entry;
  return nullptr;
}

tResultCode TestFieldSupport::countFields(unsigned* count) {
  *count = unsigned(m_fields.size());
  return kcomSuccess;
}

tResultCode TestFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  if (index >= m_fields.size()) return kcomIndexOutOfRange;
  *field = m_fields[index].id;
  return kcomSuccess;
}

// Succeeds but reports no name for any field, leaving the name pointer untouched.
tResultCode TestFieldSupport::getFieldName(_GUID, unsigned, int* found, unsigned short**) {
  *found = 0;
  return kcomSuccess;
}

// An unknown field gives the same code as an index past the end.
tResultCode TestFieldSupport::getFieldType(_GUID field, unsigned* type) {
  const tField* const entry = find(field);
  if (!entry) return kcomIndexOutOfRange;
  *type = entry->type;
  return kcomSuccess;
}

tResultCode TestFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  const tField* const entry = find(field);
  if (!entry) return kcomIndexOutOfRange;
  *count = unsigned(entry->values.size());
  return kcomSuccess;
}

// The index is a position, not a value ID: for module A's g_fidColorMode, index 1 gives ID 2 and
// "Color". The language is ignored, and the name is a new string handed to the caller.
tResultCode TestFieldSupport::getIndStringEnumValue(_GUID field, unsigned, unsigned index, unsigned* valueID,
                                                    unsigned short** name, int* found) {
  const tField* const entry = find(field);
  if (!entry || index >= entry->values.size()) return kcomIndexOutOfRange;
  *valueID = entry->values[index].first;
  *found = 1;
  return CXString(entry->values[index].second.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
}

// Relies on masterCategory being set, the condition under which QueryInterface offers
// IFieldSupport3. An empty string counts as set.
tResultCode TestFieldSupport::getDefaultMasterCategoryName(unsigned short** name) {
  return CXString(masterCategory).getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode TestFieldSupport::getValueInterpretation(_GUID field, unsigned* interpretation) {
  const tField* const entry = find(field);
  if (!entry) return kcomIndexOutOfRange;
  *interpretation = entry->interpretation;
  return kcomSuccess;
}

// categoryResult has three states: null hides the interface, a pointer to a failure code offers it
// but refuses here with that code, and a pointer to kcomSuccess hands out this object. The code is
// read on each call, so the variable must outlive the use.
tResultCode TestFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  *support = nullptr;
  if (*categoryResult != kcomSuccess) return *categoryResult;
  // This reference belongs to the caller and shows up in held() until it is released.
  AddRef();
  *support = static_cast<IFieldSupport*>(this);
  return kcomSuccess;
}

// Each row is GUID, type, interpretation and enumeration values. kTitle, kIgnored and kNumberText
// are absent, so a lookup of their own GUIDs here finds nothing; their links name kHeadline or
// kNumber instead.
std::vector<TestFieldSupport::tField> moduleAFields() {
  return {{kHeadline, 0, 0, {}},
          {kSubtitle, 0, 0, {}},
          {kShared, 0, 0, {}},
          {kNotes, 0, 0, {}},
          {kFormula, 0, 0, {}},
          {kFlag, 1, 0, {}},
          {kCount, 2, 0, {}},
          {kAmount, 3, 0, {}},
          {kWhen, 4, 0, {}},
          {kBig, 9, 0, {}},
          {kColours, 7, 7, {}},
          {g_fidColorMode, 7, 0, {{0, "Line Art"}, {2, "Color"}}},
          {g_fidRecordCreationDate, 4, 0, {}},
          {g_fidAssetModificationID, 0, 0, {}},
          {kNumber, 2, 0, {}},
          {kUnlinked, 0, 0, {}}};
}

TagScope::TagScope() : SaveScope(1) {
  // The words for true and false of the library's languages.
  EXPECT_EQ(1, xStringInit());
  EXPECT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  CInterfacePtr<ITable> table = engineTable(client);
  for (const tCatalogField& field : catalogFields()) addCatalogField(table, field);
  collection = newCollection("AssetRecords", true);
  // Without a collection the item stays null, and tag() then passes a null item.
  if (collection) item = storedItem(collection, ids[0]);
}

// Lets go of the item before its collection, and of both before the SaveScope destructor runs.
TagScope::~TagScope() {
  item = nullptr;
  collection = nullptr;
}

// A failure is recorded with the pending error, but the test goes on, so callers should check the
// result for null.
CInterfacePtr<IAssetInformation> TagScope::tag(tCatalogerAssetTagPurpose purpose, bool withItem,
                                               const CStdSet<_GUID>* restriction) {
  CInterfacePtr<IAssetInformation> made;
  EXPECT_EQ(1, CCatalogerAssetTag::newObject(CXString(), CXString(), catalog,
                                             withItem ? static_cast<CItem*>(item) : nullptr, -1, purpose, nullptr,
                                             restriction, IID_IAssetInformation, reinterpret_cast<void**>(&made)))
      << takeError();
  return made;
}

void TagScope::attach(IAssetInformation* tag, const _GUID& module, IFieldSupport* source) {
  CInterfacePtr<IAssetInformationSrc2> sources;
  ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&sources)));
  ASSERT_EQ(kcomSuccess, sources->setInformationSource(module, source)) << takeError();
}

void TagScope::addCategoryField(const _GUID& id, const char* name, bool appends, bool indexed) {
  CInterfacePtr<ITable> table = engineTable(client, "Categories");
  // Appending covers adding and updating only; the save flag set below has no appending
  // counterpart here.
  const int appending = appends ? kFieldFlagLinkOnAddSecond | kFieldFlagLinkOnUpdateSecond : 0;
  unsigned shortID = 0;
  addCatalogField(table, {id, name, 0, "", int(kLinkAll | kFieldFlagLinkOnSave | appending), 0, 0, {}}, &shortID);
  if (indexed) {
    // Indexing is addressed by the short ID that addCatalogField reported, not by the GUID.
    EXPECT_EQ(kcomSuccess, table->setIndexing(shortID, 1)) << takeError();
  }
}

// Reads the field's current options, puts in the new link list and writes them back, so the other
// options survive. A second call replaces the links of the first instead of adding to them.
void TagScope::linkCategories(const std::vector<tCategoriesLink>& links) {
  CInterfacePtr<ITable> table = engineTable(client);
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IPack> options, list = newPack(true);
  const unsigned categoriesID = shortID(g_fidCategories);
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(categoriesID, &options)) << takeError();
  for (const tCategoriesLink& link : links) {
    CInterfacePtr<IPack> entry = newPack();
    entry->putGUID("fCls"_4cc, link.module);
    entry->putGUID("fFid"_4cc, link.field);
    // An empty path leaves "fCtT" out of the entry; master itself must not be null, since its
    // first character is read.
    if (*link.master) entry->putString("fCtT"_4cc, CXString(link.master));
    list->appendPack(entry);
  }
  options->putPack("fMtL"_4cc, list);
  ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(categoriesID, options)) << takeError();
}

// Returns the tag's result unchecked, so a test can expect a refusal as well as a success.
tResultCode writeText(IAssetInformation* tag, const _GUID& field, const char* text) {
  unsigned short* units = nullptr;
  EXPECT_EQ(1, CXString(text).getNewUString(&units));
  const tResultCode result = tag->setFieldStringValue(field, units);
  uStringDispose(units);
  return result;
}

std::string readText(IAssetInformation* tag, const _GUID& field) {
  unsigned short* units = nullptr;
  // The marker lets a test tell a failed read from a field that holds empty text.
  if (tag->getFieldStringValue(field, &units) != kcomSuccess) return "<failed>";
  // Copies the text before the tag's string is disposed of.
  const std::string text = CXString(units).getUTF8String();
  uStringDispose(units);
  return text;
}

