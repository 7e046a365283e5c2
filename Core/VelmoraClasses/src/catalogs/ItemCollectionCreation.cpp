// New items of a collection (CItemCollection.h): an empty record of the
// collection's host item, the initial values of the fields that the layout
// marks for presetting, and the permissions of a named permission template.
// The item is not stored until the caller saves it.

#include <cstdlib>
#include <vector>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCthLockGuard.h"
#include "CDateOnlyFieldValue.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CLabelFieldValue.h"
#include "CLayout.h"
#include "CNamedSets.h"
#include "CPermissions.h"
#include "CPreferences.h"
#include "CRatingFieldValue.h"
#include "CStringEnumFieldValue.h"
#include "CStringUtils.h"
#include "CTimeOnlyFieldValue.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "session/BooleanWords.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "upsString.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The host item ID of a collection that belongs to no host item.
constexpr int32 kNoHostItemID = -2;
constexpr unsigned kPermissionTemplates = "PeTL"_4cc;
constexpr u32 kPascalSize = 256;

// "true" in any case is true; "false" in any case, "0" and the word for
// false of any installed language are false; any other text is true.
int booleanOf(const CXString& text) {
  if (text.equals(CXString("true"), kStringCompareIgnoreCase)) return 1;
  return !(text.equals(CXString("false"), kStringCompareIgnoreCase) || text == CXString("0") ||
           isFalseWordOfInstalledLanguage(text));
}

// The text's number as the unsigned 32 bits of a date or time code, when
// the text is a number at all.
bool codeOf(const CXString& text, unsigned* code) {
  long long number = 0;
  if (!text.isNumber() || !text.stringToInt64(&number)) return false;
  *code = unsigned(number);
  return true;
}

// A date and time in the default locale's form or the universal one; with
// neither the field stays empty.
bool dateOf(const CXString& text, unsigned* seconds) {
  if (codeOf(text, seconds)) return true;
  CuerSilentScope silent;
  return CStringUtils::parseDateTime(nullptr, text, seconds) || CStringUtils::parseDateTimeUniversal(text, seconds);
}

// The text as the Pascal string of at most 255 characters that the number
// parsers read.
struct tPascal {
  explicit tPascal(const CXString& text) { text.getPStr(bytes, kPascalSize); }
  unsigned char bytes[kPascalSize] = {};
};

// Writes a date-only or time-only code through `set` when the text is a
// number; anything else writes nothing.
template <class Value>
int presetCode(CItem* item, const _GUID& field, const CXString& text,
               int (CItem::*set)(const _GUID&, Value*)) {
  unsigned code = 0;
  CInterfacePtr<Value> value;
  if (!codeOf(text, &code)) return 1;
  return Value::newObject(code, &value) && (item->*set)(field, value);
}

int presetInteger(CItem* item, CFieldDefinition* definition, const _GUID& field, const CXString& text) {
  u32 interpretation = 0;
  if (!definition->getValueInterpretation(&interpretation)) return 0;
  switch (interpretation) {
    case kValueInterpretationDateOnly:
      return presetCode(item, field, text, &CItem::setDateOnlyValue);
    case kValueInterpretationTimeOnly:
      return presetCode(item, field, text, &CItem::setTimeOnlyValue);
    default:
      return item->setInt32Value(field, ups2Long(tPascal(text).bytes));
  }
}

// Names of values that the list lacks are skipped; a colour that no label
// has leaves the label empty.
int presetStringEnum(CItem* item, CFieldDefinition* definition, const _GUID& field, const CXString& text) {
  u32 interpretation = 0;
  if (!definition->getValueInterpretation(&interpretation)) return 0;
  switch (interpretation) {
    case 0:
    case kValueInterpretationMultipleValues: {
      CInterfacePtr<CStringEnumFieldValue> value;
      return CStringEnumFieldValue::newObject(definition, &value) &&
             value->setFromDisplayString(oiuGetModuleDefaultLanguage(), text, 1) &&
             item->setStringEnumValue(field, value);
    }
    case kValueInterpretationColourLabel: {
      CInterfacePtr<CLabelFieldValue> label;
      if (!CLabelFieldValue::newObject(definition, &label)) return 0;
      {
        CuerSilentScope silent;
        const char* const digits = text.getCharBuf();
        label->setColor(unsigned(digits ? std::atol(digits) : 0));
      }
      return item->setLabelValue(field, label);
    }
    case kValueInterpretationRating: {
      CInterfacePtr<CRatingFieldValue> rating;
      return CRatingFieldValue::newObject(definition, &rating) && rating->setFromDisplayString(text) &&
             item->setRatingValue(field, rating);
    }
    default:
      return 1;
  }
}

// Each line of the text is a category path below the catalog's root
// category; paths that name no category are skipped. Only record items
// have categories.
int presetCategories(CItem* item, const CXString& text) {
  auto* const record = dynamic_cast<CRecordItem*>(item);
  if (!record || text.isEmpty()) return 1;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoriesFieldValue> value;
  CInterfacePtr<CCategoryItem> root;
  CStdVector<CXString> paths;
  if (!record->getParent(&collection) || !collection->getCatalog(&catalog) ||
      !catalog->getAllCategoriesItemCollection(&categories) || !record->getCategoriesValue(&value) ||
      !categories->getCategoryTreeCatalogRootCategory(&root) || !text.getTokens(CXString("\r\n"), &paths))
    return 0;
  bool found = false;
  for (unsigned index = 0; index < paths.size(); ++index) {
    CXString path;
    int id = 0;
    if (!paths.get(index, &path)) return 0;
    {
      CuerSilentScope silent;
      if (!categories->getCategoryTreeItemIDByPath(root, path, &id)) continue;
    }
    if (!value->addID(id)) return 0;
    found = true;
  }
  return !found || record->setCategoriesValue(value);
}

}  // namespace

int CItemCollection::createItem(const CXString& name, CItem** item) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CLayout> layout;
  if (!checkConsistency(&session, &layout, nullptr, nullptr)) return 0;
  int32 hostItemID = kNoHostItemID;
  {
    Guard guard(m_lock);
    hostItemID = m_hostItemID;
  }
  if (hostItemID == kNoHostItemID) return uerNoError(kHostItemMissing);
  CInterfacePtr<IRecord> record;
  CInterfacePtr<CFieldDefinition> host;
  u32 hostID = 0;
  CStdSet<_GUID> given;
  CInterfacePtr<CItem> made;
  if (!succeeded(createRecordInstance(&record)) || !layout->getFieldDefinition(g_fidHostItemID, &host) ||
      !host->getShortID(&hostID) || !succeeded(record->putInteger(hostID, hostItemID)) ||
      !given.add(g_fidHostItemID) || !CItem::newObject(session, this, given, record, &made) ||
      !prepareNewItem(name, made))
    return 0;
  *item = made.detach();
  return 1;
}

// The presets are a side step whose failure leaves the item as it is; the
// permission template is not.
int CItemCollection::prepareNewItem(const CXString& name, CItem* item) {
  {
    CuerSilentScope silent;
    setInitialItemValues(item);
  }
  return applyPermissionTemplate(name, item);
}

int CItemCollection::setInitialItemValues(CItem* item) {
  CInterfacePtr<CLayout> layout;
  std::vector<CInterfacePtr<CFieldDefinition>> presets;
  if (!getLayout(&layout) || !layout->getPresetFieldDefinitions(&presets)) return 0;
  for (const CInterfacePtr<CFieldDefinition>& definition : presets) {
    if (!presetFieldCustom(item, definition)) return 0;
  }
  return 1;
}

int CItemCollection::presetFieldCustom(CItem* item, CFieldDefinition* definition) {
  CXString text;
  _GUID field = {};
  u32 type = 0;
  if (!definition->getInitialValue(&text) || !definition->getFieldUID(&field)) return 0;
  if (field == g_fidCategories) return presetCategories(item, text);
  if (!definition->getFieldType(&type)) return 0;
  switch (type) {
    case kFieldTypeString:
      return item->setStringValue(field, text);
    case kFieldTypeBoolean:
      // An empty initial value leaves the field without a value.
      return text.isEmpty() || item->setBooleanValue(field, booleanOf(text));
    case kFieldTypeInt32:
      return presetInteger(item, definition, field, text);
    case kFieldTypeReal:
      return item->setRealValue(field, ups2Double(tPascal(text).bytes));
    case kFieldTypeDate: {
      unsigned seconds = 0;
      return !dateOf(text, &seconds) || item->setDateValue(field, seconds);
    }
    case kFieldTypeStringEnum:
      return presetStringEnum(item, definition, field, text);
    case kFieldTypeInt64:
      return item->setInt64Value(field, uiuStringToInt64(&text));
    default:
      return 1;
  }
}

// The template's placeholder for the current user becomes the user's
// unique ID; the item's permissions change only in the last step.
int CItemCollection::applyPermissionTemplate(const CXString& name, CItem* item) {
  CInterfacePtr<CVelmoraSession> session;
  if (!checkConsistency(&session, nullptr, nullptr, nullptr)) return 0;
  if (name.isEmpty()) return 1;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CUserContext> user;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CNamedSets> templates;
  CInterfacePtr<IPack> templatePack, personal, applied;
  CXString table;
  CPermissions named, personalised, permissions;
  return session->getPreferences(&preferences) && session->getUserContext(&user) && getCatalog(&catalog) &&
         CUserContext::canAccessSet(catalog, kPermissionTemplates, name, kHasPermissionRecord, __FILE__, __LINE__) &&
         preferences->getNamedSets(kPermissionTemplates, &templates) &&
         templates->getSetPack(name, &templatePack, nullptr) && getTableName(&table) &&
         named.initialize(table, templatePack) && named.replaceCurrentUserPlaceholder(user, &personal) &&
         personalised.initialize(CXString(), personal) && personalised.applyTemplateToPermissions(nullptr, &applied) &&
         permissions.initialize(CXString(), applied) && item->setPermissions(&permissions);
}
