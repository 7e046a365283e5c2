// Category texts of written values (CategoryTexts.h).

#include "cataloging/CategoryTexts.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CApplicationPreferences.h"
#include "CCatalogerAssetTag.h"
#include "CInterfacePtr.h"
#include "CPreferences.h"
#include "CResolutionFieldValue.h"
#include "CStringUtils.h"
#include "CVelmoraSession.h"
#include "cataloging/AssetTagValue.h"
#include "session/BooleanWords.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kInterpretationResolution = 2;
constexpr unsigned kInterpretationLength = 3;
constexpr unsigned kInterpretationDataSize = 4;
constexpr unsigned kInterpretationDateOnly = 5;
constexpr unsigned kInterpretationTimeOnly = 6;
constexpr unsigned kInterpretationColourLabel = 8;
constexpr unsigned kInterpretationRating = 9;

constexpr unsigned char kUnitInches = 0;
constexpr unsigned char kUnitPixels = 4;
// Ratings run from 1 to 5; a name that spells more is no rating, and its
// stars stay bounded whatever a plug-in hands over.
constexpr long kMostStars = 100;

// The session user's measurement unit; pixels, which a length alone
// cannot give, become inches.
int lengthUnitOf(CVelmoraSession* session, unsigned char* unit) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CApplicationPreferences> application;
  int measurement = 0;
  if (!session || !session->getPreferences(&preferences) || !preferences->getApplicationPreferences(&application) ||
      !application->getMeasurement(&measurement))
    return 0;
  *unit = measurement == kUnitPixels ? kUnitInches : (unsigned char)measurement;
  return 1;
}

unsigned interpretationOf(IFieldSupport* source, const _GUID& field) {
  CInterfacePtr<IFieldSupport4> support;
  unsigned interpretation = 0;
  if (!source || comFailed(source->QueryInterface(IID_IFieldSupport4, reinterpret_cast<void**>(&support))) ||
      !support || comFailed(support->getValueInterpretation(field, &interpretation)))
    return 0;
  return interpretation;
}

int integerText(long long value, unsigned interpretation, CXString* text) {
  if (interpretation == kInterpretationDataSize)
    return CStringUtils::formatDataSize(nullptr, (unsigned long long)value, text);
  if (interpretation == kInterpretationDateOnly) return CStringUtils::formatDateOnly(nullptr, unsigned(value), text);
  if (interpretation == kInterpretationTimeOnly) return CStringUtils::formatTimeOnly(unsigned(value), text);
  *text = CXString(value);
  return 1;
}

int realText(CVelmoraSession* session, double value, unsigned interpretation, CXString* text) {
  if (interpretation == kInterpretationResolution) return CResolutionFieldValue::getDisplayString(value, text);
  unsigned char unit = kUnitInches;
  if (interpretation == kInterpretationLength)
    return lengthUnitOf(session, &unit) && CStringUtils::formatLengthInInch(nullptr, value, unit, 0.0, text);
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.4f", value);
  *text = CXString(digits);
  return 1;
}

// Colour labels and ratings are named by the number they stand for.
CXString enumText(const CXString& name, unsigned interpretation) {
  const long number = std::strtol(name.getUTF8String().c_str(), nullptr, 10);
  if (interpretation == kInterpretationColourLabel) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%6.6X", unsigned(number) & 0xFFFFFFu);
    return CXString(colour);
  }
  if (interpretation == kInterpretationRating)
    return CXString(std::string(size_t(number > 0 ? (number < kMostStars ? number : kMostStars) : 0), '*').c_str());
  return name;
}

}  // namespace

int categoryTextOf(CVelmoraSession* session, CItem* item, IFieldSupport* source, const _GUID& sourceField,
                   const tAssetTagValue& value, int* hasText, CXString* text) {
  *hasText = 1;
  const unsigned interpretation = interpretationOf(source, sourceField);
  switch (value.kind) {
    case tAssetTagValue::kBoolean:
      *text = booleanWord(int(value.integer), 0);
      return 1;
    case tAssetTagValue::kInteger:
      return integerText(value.integer, interpretation, text);
    case tAssetTagValue::kInt64:
      return integerText(value.integer, interpretation == kInterpretationDataSize ? interpretation : 0, text);
    case tAssetTagValue::kReal:
      return realText(session, value.real, interpretation, text);
    case tAssetTagValue::kDate:
      *text = CXString(unsigned(value.integer));
      return 1;
    case tAssetTagValue::kEnum: {
      CXString name;
      *hasText = getStringEnumName(item, sourceField, int(value.integer), source, &name);
      if (*hasText) *text = enumText(name, interpretation);
      return 1;
    }
    case tAssetTagValue::kString:
      *text = value.text;
      return 1;
    default:
      return 0;
  }
}
