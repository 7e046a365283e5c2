// Field linking of the cataloger asset tag (CCatalogerAssetTag.h): which
// catalog fields of the record layout take the values of each field of the
// attached information source, and which of them append texts.

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "CCatalogerAssetTag.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CLayout.h"
#include "CModuleField.h"
#include "CStdPtrSet.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// A formula field computes its value and takes none from modules.
constexpr tFieldValueMode kFormulaValueMode = 1;

}  // namespace

// The map owns the sets it points to, and this frees them with the map.
CFieldLinkingMap::~CFieldLinkingMap() { CFieldLinkingMap::clear(); }

// Deletes the sets before the base class drops the entries, since the base knows them only as
// pointers. A pointer got from targetsOf or targetsIn is dead after this.
int CFieldLinkingMap::clear() {
  CIterator it;
  _GUID source = {};
  CStdSet<_GUID>* targets = nullptr;
  iterator(&it);
  while (it.next(&source, &targets)) delete targets;
  return CStdMap::clear();
}

// One source field can feed several targets, so each source has a set. The set is created with the
// first target and joins the map only once it is filled; until put succeeds it belongs to this
// function, which deletes it on failure.
int CFieldLinkingMap::addField(const _GUID& source, const _GUID& target) {
  CStdSet<_GUID>* targets = nullptr;
  if (get(source, &targets)) return targets->add(target);
  targets = new (std::nothrow) CStdSet<_GUID>;
  if (!targets) return uerNoError(kOutOfMemory);
  if (!targets->add(target) || !put(source, targets)) {
    delete targets;
    return 0;
  }
  return 1;
}

// Builds the map on first need and keeps it while the source stays the same. The tag as its own
// source is remembered by a flag, any other source by its pointer. With no item, layout or source
// there is nothing to link, which counts as success.
int CCatalogerAssetTag::buildRecordFieldMap() {
  if (!m_item || !m_recordLayout || !recordSource()) return 1;
  const bool built = m_sourceIsTag ? m_recordMapBuiltForTag != 0
                                   : !m_recordMapBuiltForTag && static_cast<IFieldSupport*>(m_recordMapBuiltFor) ==
                                                                    static_cast<IFieldSupport*>(m_recordSource);
  if (built) return 1;
  return buildFieldLinkingMap(false);
}

// The same for categories, where the source pointer alone tells whether the map still fits.
int CCatalogerAssetTag::buildCategoryFieldMap() {
  if (!m_allCategories || !m_categorySource ||
      static_cast<IFieldSupport*>(m_categoryMapBuiltFor) == static_cast<IFieldSupport*>(m_categorySource))
    return 1;
  return buildFieldLinkingMap(true);
}

// The append set and the fields that take linked values come from the
// first build only: both are properties of the catalog, not of the source.
// The field restriction is one of record fields.
int CCatalogerAssetTag::buildFieldLinkingMap(bool forCategories) {
  CInterfacePtr<CLayout> categoryLayout;
  // Bundles the members of one side, so that the steps below serve records and categories alike.
  tLinkingSide side = {recordSource(), &m_recordFieldMap, &m_recordAppendFields, m_recordLayout, &m_recordLinkTargets};
  if (forCategories) {
    m_categoryMapBuiltFor = m_categorySource;
    if (!m_allCategories->getLayout(&categoryLayout)) return 0;
    side = {m_categorySource, &m_categoryFieldMap, &m_categoryAppendFields, categoryLayout, &m_categoryLinkTargets};
  } else {
    m_recordMapBuiltFor = m_recordSource;
    m_recordMapBuiltForTag = m_sourceIsTag;
  }
  // Has to be read before the loop: the first field added makes the set non-empty, and a test
  // inside the loop would then turn away the remaining append fields of this same build.
  const bool appendTakesNew = side.appends->isEmpty();
  if (m_purpose == kCatalogerAssetTagReadOnly) return 1;
  // The tag as its own source also writes the per-language fields.
  if (!side.map->clear() || !findLinkTargets(side, !forCategories && m_sourceIsTag, !forCategories)) return 0;
  // Without targets the source is not asked for its fields at all.
  if (side.targets->fields.empty()) return 1;
  // The source's fields, asked once for all the targets.
  std::vector<_GUID> sourceFields;
  unsigned count = 0;
  if (comFailed(side.source->countFields(&count))) return 0;
  try {
    sourceFields.resize(count);
  } catch (const std::bad_alloc&) {
    return uerNoError(kOutOfMemory);
  }
  for (unsigned index = 0; index < count; ++index)
    if (comFailed(side.source->getIndFieldID(index, &sourceFields[index]))) return 0;
  for (const tLinkTarget& target : side.targets->fields) {
    if ((target.appends && appendTakesNew && !side.appends->add(target.field)) ||
        !linkSourceFields(side, target, sourceFields)) {
      return 0;
    }
  }
  return 1;
}

// Collects the fields that take linked values, with their module links. The list is kept until the
// language setting changes. It is gathered in a local vector and moved over at the end, so a
// failure on the way leaves the previous list in place. An empty restriction restricts nothing.
int CCatalogerAssetTag::findLinkTargets(const tLinkingSide& side, int withLanguages, bool restricted) {
  if (side.targets->withLanguages == withLanguages) return 1;
  CStdSet<_GUID> fields;
  if (!side.layout->getFieldUIDs(withLanguages, &fields) ||
      (restricted && !m_fieldRestriction.isEmpty() && !fields.retainAll(m_fieldRestriction)))
    return 0;
  std::vector<tLinkTarget> found;
  CStdSet<_GUID>::CIterator it;
  _GUID field = {};
  fields.iterator(&it);
  while (it.next(&field)) {
    CInterfacePtr<CFieldDefinition> definition;
    int takes = 0, appends = 0;
    if (!side.layout->getFieldDefinition(field, &definition) || !takesLinkedValues(definition, &takes, &appends)) {
      return 0;
    }
    if (!takes) continue;
    tLinkTarget target = {field, definition, appends, {}, 0};
    if (!readModuleLinks(definition, &target)) return 0;
    found.push_back(std::move(target));
  }
  side.targets->fields = std::move(found);
  side.targets->withLanguages = withLanguages;
  return 1;
}

int CCatalogerAssetTag::readModuleLinks(CFieldDefinition* definition, tLinkTarget* target) {
  CStdPtrSet<CModuleField*> linked;
  CStdPtrSet<CModuleField*>::CIterator it;
  CModuleField* field = nullptr;
  if (!definition->getLinkedModuleFields(0, &linked) ||
      !definition->getFieldLinkingUseAllMatchingFields(&target->allMatching) || !linked.iterator(&it))
    return 0;
  while (it.next(&field)) {
    tModuleLink link = {};
    link.link = field;
    // The link is still used after this call, so link.link has to hold a reference of its own; the
    // one that came with the set is given back here.
    field->Release();
    if (!link.link->getUIDs(&link.module, &link.field)) return 0;
    try {
      target->links.push_back(link);
    } catch (const std::bad_alloc&) {
      return uerNoError(kOutOfMemory);
    }
  }
  return 1;
}

// The purpose of the tag picks which linking mode of the field applies. A purpose not listed takes
// no values. Reading base information links without appending.
int CCatalogerAssetTag::takesLinkedValues(CFieldDefinition* definition, int* takes, int* appends) {
  tFieldValueMode mode = 0;
  int linking = 0, appending = 0;
  if (!definition->getValueMode(&mode)) return 0;
  const bool computed = mode == kFormulaValueMode;
  switch (m_purpose) {
    case kCatalogerAssetTagBaseInformation:
      linking = 1;
      break;
    case kCatalogerAssetTagAdding:
      if (!definition->getFieldLinkingModeForAdding(&linking, &appending)) return 0;
      break;
    case kCatalogerAssetTagUpdating:
    case kCatalogerAssetTagUpdatingAssetReference:
      if (!definition->getFieldLinkingModeForUpdating(&linking, &appending, nullptr)) return 0;
      break;
    case kCatalogerAssetTagSavingMetadata:
      // Saving returns early, so the formula test does not apply to it and nothing is appended.
      if (!definition->getFieldLinkingModeForSaving(&linking)) return 0;
      *takes = linking;
      *appends = 0;
      return 1;
    default:
      break;
  }
  *takes = linking && !computed;
  *appends = *takes && appending;
  return 1;
}

// Tries each source field against one target. By default a source field links to the target of the
// same ID, if the target accepts all matching fields.
int CCatalogerAssetTag::linkSourceFields(const tLinkingSide& side, const tLinkTarget& target,
                                         const std::vector<_GUID>& sourceFields) {
  for (const _GUID& source : sourceFields) {
    const auto decides = std::find_if(target.links.begin(), target.links.end(), [&](const tModuleLink& link) {
      return link.module == m_recordSourceID && link.field == source;
    });
    int link = source == target.field && target.allMatching;
    // An explicit module link overrides that default in both directions. For a source field with
    // the target's own ID and allMatching at 1, an inactive module link sets link back to 0; an
    // active one links a field with a different ID.
    if (decides != target.links.end() && !decides->link->isActive(&link)) return 0;
    if (link && !side.map->addField(source, target.field)) return 0;
  }
  return 1;
}

CStdSet<_GUID>* CCatalogerAssetTag::targetsOf(const _GUID& field) { return targetsIn(m_recordFieldMap, field); }

// Gives null for a field without targets. The set still belongs to the map, so callers must not
// delete it.
CStdSet<_GUID>* CCatalogerAssetTag::targetsIn(const CFieldLinkingMap& map, const _GUID& field) {
  CStdSet<_GUID>* targets = nullptr;
  return map.get(field, &targets) ? targets : nullptr;
}
