// Rating field values (CRatingFieldValue.h).

#include "CRatingFieldValue.h"

#include <cstdlib>
#include <new>

#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CStdVector.h"
#include "items/HeldMember.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The language whose names rating entries hold.
constexpr unsigned kRatingLanguage = 0;

// The leading decimal number of an enumeration value's name; 0 without
// one.
unsigned ratingOfName(const CXString& name) {
  const char* const text = name.getCharBuf();
  if (!text) return 0;
  unsigned rating = 0;
  for (const char* digit = text; *digit >= '0' && *digit <= '9'; ++digit) {
    rating = rating * 10 + unsigned(*digit - '0');
    if (rating > 0xFFFFFFF) break;
  }
  return rating;
}

}  // namespace

CRatingFieldValue::CRatingFieldValue() : CFieldValue("RatingFieldValue") {}

CRatingFieldValue::~CRatingFieldValue() { reset(); }

int CRatingFieldValue::newObject(CFieldDefinition* definition, CRatingFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CRatingFieldValue,
      [definition](CRatingFieldValue* made) { return made->initialize(definition); }, out);
}

int CRatingFieldValue::newObject(CFieldDefinition* definition, int enumID, CRatingFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CRatingFieldValue,
      [definition, enumID](CRatingFieldValue* made) {
        Guard guard(made->m_lock);
        return made->initialize(definition) && made->takeRatingOf_locked(definition, enumID);
      },
      out);
}

int CRatingFieldValue::initialize(CFieldDefinition* definition) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_definition = definition;
  m_rating = 0;
  return 1;
}

void CRatingFieldValue::reset() { dropHeldMember(m_lock, m_definition); }

int CRatingFieldValue::definition(CFieldDefinition** out) { return handOutHeldMember(m_lock, m_definition, out); }

int CRatingFieldValue::takeRatingOf_locked(CFieldDefinition* definition, int enumID) {
  CStdVector<int> ids;
  CXString name;
  if (!definition->getStringEnumIDs(&ids)) return 0;
  m_rating = 0;
  if (!ids.contains(enumID)) return 1;
  if (!definition->getStringEnumName(enumID, kRatingLanguage, &name, nullptr)) return 0;
  m_rating = ratingOfName(name);
  return 1;
}

int CRatingFieldValue::getRatingEnumID_locked(CFieldDefinition* definition, unsigned rating, int* found,
                                              int* enumID) {
  CStdVector<int> ids;
  *found = 0;
  if (!definition->getStringEnumIDs(&ids)) return 0;
  for (unsigned index = 0; index < ids.size(); ++index) {
    CXString name;
    int id = 0;
    if (!ids.get(index, &id) || !definition->getStringEnumName(id, &name)) return 0;
    if (ratingOfName(name) != rating) continue;
    *found = 1;
    *enumID = id;
    return 1;
  }
  return 1;
}

int CRatingFieldValue::hasValue(int* has) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *has = m_rating != 0;
  return 1;
}

int CRatingFieldValue::clearValue() {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_rating = 0;
  return 1;
}

int CRatingFieldValue::getRating(unsigned* rating) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *rating = m_rating;
  return 1;
}

int CRatingFieldValue::setRating(unsigned rating) {
  CInterfacePtr<CFieldDefinition> held;
  if (!definition(&held)) return 0;
  Guard guard(m_lock);
  int found = 0;
  int enumID = 0;
  if (!guard.locked() || (rating && !getRatingEnumID_locked(held, rating, &found, &enumID))) return 0;
  if (rating && !found) return uerNoError(kNotAllowed);
  m_rating = rating;
  return 1;
}

int CRatingFieldValue::getCoreValue(int* has, int* enumID) {
  CInterfacePtr<CFieldDefinition> held;
  if (!definition(&held)) return 0;
  Guard guard(m_lock);
  int found = 0;
  int id = 0;
  if (!guard.locked() || (m_rating && !getRatingEnumID_locked(held, m_rating, &found, &id))) return 0;
  if (has) *has = found;
  if (enumID) *enumID = id;
  return 1;
}

int CRatingFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  *out = CXString();
  for (unsigned star = 0; star < m_rating; ++star) out->append(CXString("*"));
  return 1;
}

int CRatingFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString& text) {
  if (text.isNumber()) {
    CInterfacePtr<CFieldDefinition> held;
    long long id = 0;
    if (!definition(&held) || !text.stringToInt64(&id)) return 0;
    Guard guard(m_lock);
    return guard.locked() && takeRatingOf_locked(held, int(id));
  }
  return setRating(text.countUChar('*'));
}
