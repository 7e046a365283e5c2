// CLengthInInchFieldValue: a length (value interpretation 3 of a real
// field) kept in inches and shown in a unit: the user's measurement
// preference, or the unit asked for (0 inches, 1 centimetres, 2
// millimetres, 3 points, 4 pixels, 5 picas). Pixels need a resolution,
// which only a width or height read from an item has (its horizontal or
// vertical resolution); without one, pixels fall back to inches.
//
// Operations return 1 on success and 0 on failure; the display of an empty
// value is error 261, a failed parse leaves the value as it was.

#ifndef C_LENGTH_IN_INCH_FIELD_VALUE_H
#define C_LENGTH_IN_INCH_FIELD_VALUE_H

#include "CNumberFieldValue.h"
#include "OrvanGUID.h"

class CItem;
class CVelmoraSession;

class CLengthInInchFieldValue : public CNumberFieldValue<double> {
 public:
  // The length the item holds in `field` (none when it holds none), in
  // the unit of the item's user; fails when the item's session or
  // preferences cannot be had. Error 1000 when memory runs out.
  static int newObject(CItem* item, const _GUID& field, CLengthInInchFieldValue** out);
  // No length, in the unit of the session's user (inches without a
  // session).
  static int newObject(CVelmoraSession* session, CLengthInInchFieldValue** out);

  int setCoreValue(double inches);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // In the value's unit.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // CStringUtils::formatLengthInInch in `unit`, with the value's
  // resolution.
  virtual int getDisplayString(CLocaleDescriptor* locale, unsigned char unit, CXString* out);
  // CStringUtils::parseLengthInInch: a unit named in the text, else the
  // value's, and pixels at 72 an inch. The value's unit stays.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CLengthInInchFieldValue();
  int initialize(CVelmoraSession* session);
  int initialize(CItem* item, const _GUID& field);
  // REQUIRES: m_lock is held. The unit, pixels only with a resolution.
  unsigned char usableUnit_locked(unsigned char unit) const;

  unsigned char m_unit = 0;
  double m_resolution = 0;
};

#endif  // C_LENGTH_IN_INCH_FIELD_VALUE_H
