// String-list field values (CStringEnumFieldValue.h).

#include "CStringEnumFieldValue.h"

#include <new>

#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

constexpr u32 kValueInterpretationMultiple = 7;

// The language of `locale`, or the module's default one without a locale.
int languageOf(CLocaleDescriptor* locale, unsigned* language) {
  if (!locale) {
    *language = uiuGetModuleDefaultLanguage();
    return 1;
  }
  return locale->getLanguageID(language);
}

// Adds to `kept` those of `ids` that `enumerated` lists.
int enumeratedOnly(const CStdArray<int>& ids, const CStdVector<int>& enumerated, CStdSet<int>* kept) {
  for (u32 index = 0; index < ids.count; ++index)
    if (enumerated.contains(ids.elements[index]) && !kept->add(ids.elements[index])) return 0;
  return 1;
}

}  // namespace

CStringEnumFieldValue::CStringEnumFieldValue() : CFieldValue("StringEnumFieldValue") {}

CStringEnumFieldValue::~CStringEnumFieldValue() { reset(); }

int CStringEnumFieldValue::newObject(CFieldDefinition* definition, CStringEnumFieldValue** out) {
  return newObject(definition, CStdArray<int>(), out);
}

int CStringEnumFieldValue::newObject(CFieldDefinition* definition, const CStdArray<int>& ids,
                                     CStringEnumFieldValue** out) {
  auto* const object = new (std::nothrow) CStringEnumFieldValue;
  if (!object) return uerNoError(kOutOfMemory);
  if (!object->initialize(definition, ids)) {
    object->Release();
    return 0;
  }
  *out = object;
  return 1;
}

int CStringEnumFieldValue::initialize(CFieldDefinition* definition) {
  tGuard guard(m_lock);
  m_definition = definition;
  return m_ids.clear();
}

int CStringEnumFieldValue::initialize(CFieldDefinition* definition, const CStdArray<int>& ids) {
  if (!initialize(definition)) return 0;
  if (!ids.count) return 1;
  CStdVector<int> enumerated;
  CStdSet<int> kept;
  if (!checkConsistency(nullptr) || !definition->getStringEnumIDs(&enumerated) ||
      !enumeratedOnly(ids, enumerated, &kept))
    return 0;
  tGuard guard(m_lock);
  m_ids = kept;
  return 1;
}

void CStringEnumFieldValue::reset() {
  tGuard guard(m_lock);
  m_definition = nullptr;
}

int CStringEnumFieldValue::checkConsistency(CFieldDefinition** definition) {
  tGuard guard(m_lock);
  if (!m_definition) return uerNoError(kMissingMember);
  if (definition) (*definition = m_definition)->AddRef();
  return 1;
}

int CStringEnumFieldValue::hasValue(int* has) {
  tGuard guard(m_lock);
  *has = !m_ids.isEmpty();
  return 1;
}

int CStringEnumFieldValue::clearValue() {
  tGuard guard(m_lock);
  return m_ids.clear();
}

int CStringEnumFieldValue::getCoreValue(CStdArray<int>* ids) {
  tGuard guard(m_lock);
  return m_ids.toArray(ids);
}

int CStringEnumFieldValue::getIDs(CStdSet<int>* ids) {
  tGuard guard(m_lock);
  if (m_ids.isEmpty()) return uerNoError(kNoValue);
  *ids = m_ids;
  return 1;
}

int CStringEnumFieldValue::getID(int* id) {
  tGuard guard(m_lock);
  CStdSet<int>::CIterator it;
  if (m_ids.isEmpty()) return uerNoError(kNoValue);
  return m_ids.iterator(&it) && it.next(id);
}

int CStringEnumFieldValue::setID(int id) {
  CStdSet<int> ids;
  return ids.add(id) && setIDs(ids);
}

int CStringEnumFieldValue::setIDs(const CStdSet<int>& ids) {
  CInterfacePtr<CFieldDefinition> definition;
  if (!checkConsistency(&definition)) return 0;
  tGuard guard(m_lock);
  int multiple = 0;
  if (ids.size() > 1 && (!supportsMultipleValues(&multiple) || !multiple)) return uerNoError(kNotAllowed);
  CStdVector<int> enumerated;
  if (!ids.isEmpty() && !definition->getStringEnumIDs(&enumerated)) return 0;
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!ids.iterator(&it)) return 0;
  while (it.next(&id))
    if (!enumerated.contains(id)) return uerNoError(kNotAllowed);
  m_ids = ids;
  return 1;
}

int CStringEnumFieldValue::supportsMultipleValues(int* supports) {
  CInterfacePtr<CFieldDefinition> definition;
  u32 interpretation = 0;
  if (!checkConsistency(&definition) || !definition->getValueInterpretation(&interpretation)) return 0;
  *supports = interpretation == kValueInterpretationMultiple;
  return 1;
}

int CStringEnumFieldValue::isEqualCoreValue(CStringEnumFieldValue* other, int* equal) {
  *equal = 0;
  // One order for every pair: the lower address first.
  CStringEnumFieldValue* const first = other < this ? other : this;
  CStringEnumFieldValue* const second = other < this ? this : other;
  tGuard firstGuard(first->m_lock);
  tGuard secondGuard(second->m_lock);
  CStdSet<int> rest = m_ids;
  if (m_ids.size() != other->m_ids.size() || !rest.removeAll(other->m_ids)) return 1;
  *equal = rest.isEmpty();
  return 1;
}

int CStringEnumFieldValue::getDisplayString(CLocaleDescriptor* locale, CXString* out) {
  CInterfacePtr<CFieldDefinition> definition;
  unsigned language = 0;
  *out = CXString();
  if (!checkConsistency(&definition) || !languageOf(locale, &language)) return 0;
  tGuard guard(m_lock);
  CStdSet<int>::CIterator it;
  int id = 0;
  if (!m_ids.iterator(&it)) return 0;
  for (bool first = true; it.next(&id); first = false) {
    CXString name;
    if (!definition->getStringEnumName(id, language, &name, nullptr)) return 0;
    if (!first) out->append(CXString(", "));
    out->append(name);
  }
  return 1;
}

int CStringEnumFieldValue::setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) {
  unsigned language = 0;
  return languageOf(locale, &language) && setFromDisplayString(language, text, 0);
}

int CStringEnumFieldValue::setFromDisplayString(unsigned language, const CXString& text, int lenient) {
  CInterfacePtr<CFieldDefinition> definition;
  if (!checkConsistency(&definition)) return 0;
  tGuard guard(m_lock);
  int multiple = 0;
  CStdVector<CXString> parts;
  if (!supportsMultipleValues(&multiple)) return 0;
  if (multiple ? !text.getTokens(CXString(","), &parts) : !parts.add(text)) return 0;
  CStdVector<int> enumerated;
  if (!definition->getStringEnumIDs(&enumerated)) return 0;
  CStdSet<int> result;
  CXString part;
  for (unsigned index = 0; index < parts.size(); ++index) {
    if (!parts.get(index, &part)) return 0;
    int id = 0;
    int found = 0;
    if (!findID_locked(definition, enumerated, language, part, &id, &found)) return 0;
    if (found && !result.add(id)) return 0;
    if (!found && !lenient) {
      CXString parameter(part);
      return uerNoErrorParam(kNotAllowed, &parameter);
    }
  }
  return result.isEmpty() ? clearValue() : setIDs(result);
}

int CStringEnumFieldValue::findID_locked(CFieldDefinition* definition, const CStdVector<int>& ids, unsigned language,
                                         const CXString& part, int* id, int* found) {
  CXString name;
  *found = 0;
  for (unsigned index = 0; index < ids.size(); ++index) {
    if (!ids.get(index, id) || !definition->getStringEnumName(*id, language, &name, nullptr)) return 0;
    if (name.equals(part, kStringCompareExact)) return *found = 1;
  }
  // A name present in its language wins at once; a fallback name only when
  // no present one matches, the last such one.
  CStdSet<unsigned> languages;
  if (!CLocaleDescriptor::getInstalledLanguageIDs(&languages)) return 0;
  int candidate = 0;
  for (unsigned index = 0; index < ids.size(); ++index) {
    CStdSet<unsigned>::CIterator it;
    unsigned installed = 0;
    if (!ids.get(index, &candidate) || !languages.iterator(&it)) return 0;
    while (it.next(&installed)) {
      int present = 0;
      if (!definition->getStringEnumName(candidate, installed, &name, &present)) return 0;
      if (!name.equals(part, kStringCompareExact)) continue;
      *id = candidate;
      *found = 1;
      if (present) return 1;
    }
  }
  if (*found) return 1;
  long long number = 0;
  if (part.isNumber() && part.stringToInt64(&number) && number == int(number) && ids.contains(int(number))) {
    *id = int(number);
    *found = 1;
  }
  return 1;
}
