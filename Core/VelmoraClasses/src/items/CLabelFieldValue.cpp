// Colour label field values (CLabelFieldValue.h).

#include "CLabelFieldValue.h"

#include <new>

#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CStdVector.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// Holds a colour label as an ID from the field definition's list, with a flag for whether there is
// a value. The label's name is a decimal number whose low 24 bits give the colour shown as "#" and
// six hex digits. Colours and texts are set by searching the list for a label with the same shown
// text. Methods that need the definition first take a counted copy through checkConsistency, and
// so fail after a reset.
typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// The label text's colour: the text read as a decimal number.
int colorOf(CFieldDefinition* definition, int id, unsigned* color) {
  CXString text;
  long long number = 0;
  if (!definition->getStringEnumName(id, 0, &text, nullptr) || !text.stringToInt64(&number)) return 0;
  *color = unsigned(number);
  return 1;
}

int formatColor(unsigned color, CXString* out) {
  // The mask drops the top byte, which would add digits and spoil text comparison: 255 gives
  // "#0000FF", and 0x1FF8000 gives "#FF8000".
  return out->Format(CXString("#%6.6X"), int(color & 0xFFFFFF)) >= 0;
}

}  // namespace

CLabelFieldValue::CLabelFieldValue() : CFieldValue("LabelFieldValue") {}

CLabelFieldValue::~CLabelFieldValue() { reset(); }

int CLabelFieldValue::newObject(CFieldDefinition* definition, CLabelFieldValue** out) {
  auto* const object = new (std::nothrow) CLabelFieldValue;
  if (!object) return uerNoError(kOutOfMemory);
  // This overload has no failing path, so its result is not read.
  object->initialize(definition);
  *out = object;
  return 1;
}

int CLabelFieldValue::newObject(CFieldDefinition* definition, int id, CLabelFieldValue** out) {
  if (!newObject(definition, out)) return 0;
  return (*out)->initialize(definition, id);
}

int CLabelFieldValue::initialize(CFieldDefinition* definition) {
  tGuard guard(m_lock);
  m_definition = definition;
  m_hasValue = 0;
  return 1;
}

int CLabelFieldValue::initialize(CFieldDefinition* definition, int id) {
  tGuard guard(m_lock);
  m_definition = definition;
  m_hasValue = 1;
  // Stored as given, without a look at the definition's list; setID is the checked way in.
  m_id = id;
  return 1;
}

void CLabelFieldValue::reset() {
  tGuard guard(m_lock);
  // The flag and ID stay, so getID can still answer after a reset while getColor fails.
  m_definition = nullptr;
}

int CLabelFieldValue::checkConsistency(CFieldDefinition** definition) {
  tGuard guard(m_lock);
  if (!m_definition) return uerNoError(kMissingMember);
  // The caller gets its own reference, which keeps the definition alive if another thread resets
  // this value meanwhile.
  if (definition) (*definition = m_definition)->AddRef();
  return 1;
}

int CLabelFieldValue::hasValue(int* has) {
  tGuard guard(m_lock);
  *has = m_hasValue;
  return 1;
}

int CLabelFieldValue::clearValue() {
  tGuard guard(m_lock);
  // m_id keeps its old number, so an ID from getCoreValue means something only together with its
  // flag.
  m_hasValue = 0;
  return 1;
}

int CLabelFieldValue::getCoreValue(int* has, int* id) {
  tGuard guard(m_lock);
  if (has) *has = m_hasValue;
  if (id) *id = m_id;
  return 1;
}

int CLabelFieldValue::getID(int* id) {
  tGuard guard(m_lock);
  if (!m_hasValue) return uerNoError(kNoValue);
  *id = m_id;
  return 1;
}

int CLabelFieldValue::setID(int id) {
  CInterfacePtr<CFieldDefinition> definition;
  CStdVector<int> ids;
  if (!checkConsistency(&definition)) return 0;
  tGuard guard(m_lock);
  if (!definition->getStringEnumIDs(&ids)) return 0;
  // A refused ID leaves the earlier value in place.
  if (!ids.contains(id)) return uerNoError(kNotAllowed);
  m_hasValue = 1;
  m_id = id;
  return 1;
}

int CLabelFieldValue::getColor(unsigned* color) {
  CInterfacePtr<CFieldDefinition> definition;
  if (!checkConsistency(&definition)) return 0;
  tGuard guard(m_lock);
  if (!m_hasValue) return uerNoError(kNoValue);
  return colorOf(definition, m_id, color);
}

int CLabelFieldValue::setColor(unsigned color) {
  CXString text;
  // Going through the text compares colours without their top byte: 0xFF336699 becomes "#336699"
  // and finds a label named 3368601.
  return formatColor(color, &text) && setFromDisplayString(text);
}

int CLabelFieldValue::colorText(CFieldDefinition* definition, int id, CXString* out) {
  unsigned color = 0;
  return colorOf(definition, id, &color) && formatColor(color, out);
}

int CLabelFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) {
  CInterfacePtr<CFieldDefinition> definition;
  *out = CXString();
  if (!checkConsistency(&definition)) return 0;
  tGuard guard(m_lock);
  // No value counts as success, with the text left as set above.
  return !m_hasValue || colorText(definition, m_id, out);
}

int CLabelFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString& text) {
  CInterfacePtr<CFieldDefinition> definition;
  CStdVector<int> ids;
  if (!checkConsistency(&definition)) return 0;
  tGuard guard(m_lock);
  if (!definition->getStringEnumIDs(&ids)) return 0;
  int id = 0;
  for (unsigned index = 0; index < ids.size(); ++index) {
    CXString shown;
    // A label whose name is not a number ends the search with failure, even if a later label would
    // match.
    if (!ids.get(index, &id) || !colorText(definition, id, &shown)) return 0;
    // "#ff8000" finds "#FF8000"; when two labels share a colour, the first in the list wins.
    if (!shown.equals(text, kStringCompareIgnoreCase)) continue;
    m_hasValue = 1;
    m_id = id;
    return 1;
  }
  return uerNoError(kNotAllowed);
}
