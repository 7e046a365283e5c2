// Length field values (CLengthInInchFieldValue.h).

#include "CLengthInInchFieldValue.h"

#include <new>

#include "CApplicationPreferences.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CPreferences.h"
#include "CStringUtils.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"

namespace {

// Keeps a length in inches and turns it into text, and back, in the unit the user prefers.
// Initialization takes the unit from the session's preferences and, for an item's width or height,
// also reads the matching resolution, without which pixels mean nothing. Display and parsing both
// pass their unit through usableUnit_locked, which falls back to inches in that case. Changing the
// unit affects the text, not the stored number.
constexpr unsigned char kUnitInches = 0;
constexpr unsigned char kUnitPixels = 4;
// What parsing counts a pixel, whatever the value's resolution.
constexpr double kParsedPixelsPerInch = 72;

// The measurement unit of the session's user.
int measurementOf(CVelmoraSession* session, unsigned char* unit) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CApplicationPreferences> application;
  int measurement = 0;
  // The unit is written after all three steps succeed, so a failure leaves the caller's value
  // alone.
  if (!session->getPreferences(&preferences) || !preferences->getApplicationPreferences(&application) ||
      !application->getMeasurement(&measurement))
    return 0;
  *unit = (unsigned char)measurement;
  return 1;
}

// The resolution field that goes with a width or height; null for any
// other field.
const _GUID* resolutionFieldOf(const _GUID& field) {
  if (field == g_fidWidth) return &g_fidHorizontalResolution;
  if (field == g_fidHeight) return &g_fidVerticalResolution;
  return nullptr;
}

}  // namespace

CLengthInInchFieldValue::CLengthInInchFieldValue() : CNumberFieldValue("LengthInInchFieldValue") {}

int CLengthInInchFieldValue::newObject(CVelmoraSession* session, CLengthInInchFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CLengthInInchFieldValue,
      [session](CLengthInInchFieldValue* made) { return made->initialize(session); }, out);
}

int CLengthInInchFieldValue::newObject(CItem* item, const _GUID& field, CLengthInInchFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CLengthInInchFieldValue,
      [item, &field](CLengthInInchFieldValue* made) { return made->initialize(item, field); }, out);
}

int CLengthInInchFieldValue::initialize(CVelmoraSession* session) {
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  m_unit = kUnitInches;
  // Zero stands for an unknown resolution; usableUnit_locked tests for exactly this.
  m_resolution = 0;
  // A null session is allowed and keeps inches.
  return !session || measurementOf(session, &m_unit);
}

// The resolution is read silently: a width or height without one is shown
// in another unit, not refused.
int CLengthInInchFieldValue::initialize(CItem* item, const _GUID& field) {
  Guard guard(m_lock);
  CInterfacePtr<CVelmoraSession> session;
  if (!guard.locked() || !item->getVelmoraSession(&session) || !measurementOf(session, &m_unit)) return 0;
  m_resolution = 0;
  if (const _GUID* const resolutionField = resolutionFieldOf(field)) {
    CuerSilentScope silent;
    int has = 0;
    // Read into a local, so a failed read leaves the member at zero, meaning unknown.
    double resolution = 0;
    if (item->hasValue(*resolutionField, &has) && has && item->getRealValue(*resolutionField, &resolution))
      m_resolution = resolution;
  }
  // Has to follow the resolution step: run earlier, it would see zero and turn pixels into inches
  // for every item.
  m_unit = usableUnit_locked(m_unit);
  int has = 0;
  double inches = 0;
  // Outside the silent scope: failing to read the field itself fails the creation, whereas a
  // missing resolution does not.
  if (!item->hasValue(field, &has)) return 0;
  // An item without a value still gives a valid object; no number is set.
  return !has || (item->getRealValue(field, &inches) && setNumber(inches));
}

unsigned char CLengthInInchFieldValue::usableUnit_locked(unsigned char unit) const {
  // Pixels (4) with resolution 0 become inches (0); with resolution 300 they stay 4. Other units
  // pass unchanged.
  return unit == kUnitPixels && m_resolution == 0 ? kUnitInches : unit;
}

int CLengthInInchFieldValue::setCoreValue(double inches) { return setNumber(inches); }

int CLengthInInchFieldValue::getDisplayString(CLocaleDescriptor* locale, CXString* out) {
  // Held across the inner call, which locks again, so the unit and number shown belong to the same
  // state.
  Guard guard(m_lock);
  return guard.locked() && getDisplayString(locale, m_unit, out);
}

int CLengthInInchFieldValue::getDisplayString(CLocaleDescriptor* locale, unsigned char unit, CXString* out) {
  Guard guard(m_lock);
  double inches = 0;
  // The unit is checked again because a caller may ask for pixels on a value without a resolution.
  return guard.locked() && getNumber(&inches) &&
         CStringUtils::formatLengthInInch(locale, inches, usableUnit_locked(unit), m_resolution, out);
}

int CLengthInInchFieldValue::setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) {
  Guard guard(m_lock);
  double inches = 0;
  // In pixels, 144 counts as 144 / 72 = 2 inches, even at a resolution of 300. Text that does not
  // parse stops before setNumber, so the old number stays.
  return guard.locked() &&
         CStringUtils::parseLengthInInch(locale, text, usableUnit_locked(m_unit), kParsedPixelsPerInch, &inches) &&
         setNumber(inches);
}
