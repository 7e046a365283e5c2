// Resolution field values (CResolutionFieldValue.h).

#include "CResolutionFieldValue.h"

#include <new>

#include "session/ClassLibraryErrors.h"
#include "upsString.h"

namespace {

constexpr int kShownDecimals = 6;

}  // namespace

CResolutionFieldValue::CResolutionFieldValue() : CNumberFieldValue("ResolutionFieldValue") {}

int CResolutionFieldValue::newObject(CResolutionFieldValue** out) {
  return handOutValue(new (std::nothrow) CResolutionFieldValue, out);
}

int CResolutionFieldValue::newObject(double resolution, CResolutionFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CResolutionFieldValue,
      [resolution](CResolutionFieldValue* made) { return made->setNumber(resolution); }, out);
}

int CResolutionFieldValue::getDisplayString(const double& dpi, CXString* out) {
  unsigned char number[kupsStr255Size] = {};
  upsDouble2PStr(kShownDecimals, number, dpi);
  *out = CXString(number);
  out->append(CXString(" dpi"));
  return 1;
}

int CResolutionFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) {
  Guard guard(m_lock);
  double dpi = 0;
  return guard.locked() && getNumber(&dpi) && getDisplayString(dpi, out);
}

int CResolutionFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString& text) {
  if (text.isEmpty()) return uerNoError(kNotAllowed);
  // getPStr keeps two bytes of the buffer for itself: one more lets 255
  // bytes of text through.
  unsigned char pascal[kupsStr255Size + 1] = {};
  text.getPStr(pascal, sizeof pascal);
  return setNumber(ups2Double(pascal));
}
