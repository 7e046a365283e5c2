// The pixel converter's asset information (PixelConverterAssetInformation.h):
// two resolutions kept, every other value accepted and dropped.

#include "PixelConverterAssetInformation.h"

#include <cmath>
#include <new>

#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

// Keeps the few numbers the converter needs from the fields that the filters report about an
// image. resolutionOf picks out the two resolutions, and the field methods build on it, so
// clearing, testing, setting and reading work on the same two numbers. Width and height in inches
// come in through setFieldRealValue as well but leave only through pixelSize, which multiplies
// them by the resolutions. The nested interface parts recover the outer object, call its method of
// the same name and turn its 1 or 0 into a result code. The parts for other kinds of value answer
// at once without touching the object.
ORVAN_BEGIN_INTERFACE_MAP(CPixelConverterAssetInformation, COrvanTarget)
ORVAN_INTERFACE_PART(CPixelConverterAssetInformation, IID_IAssetInformation, IAssetInformation)
ORVAN_INTERFACE_PART(CPixelConverterAssetInformation, IID_IAssetInformationSrc2, IAssetInformationSrc2)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CPixelConverterAssetInformation, IAssetInformation)
ORVAN_IMPLEMENT_IUNKNOWN(CPixelConverterAssetInformation, IAssetInformationSrc2)

CPixelConverterAssetInformation::CPixelConverterAssetInformation() { increaseModuleUsage(__FILE__, __LINE__); }

// Pairs with the count taken in the constructor; each object must give back exactly one use of the
// module.
CPixelConverterAssetInformation::~CPixelConverterAssetInformation() { decreaseModuleUsage(__FILE__, __LINE__); }

int CPixelConverterAssetInformation::newObject(IAssetInformation** out) {
  CPixelConverterAssetInformation* object = nullptr;
  return newObject(out, &object);
}

// Both outputs are nulled first, so a caller sees null in each after a failure.
int CPixelConverterAssetInformation::newObject(IAssetInformation** out, CPixelConverterAssetInformation** object) {
  *out = nullptr;
  *object = nullptr;
  // The nothrow form gives null instead of an exception when memory runs short, which the next
  // line turns into error 1000.
  auto* information = new (std::nothrow) CPixelConverterAssetInformation;
  if (!information) return uerNoError(1000);
  // The query adds the caller's reference and the release after it drops the one from
  // construction, so *out ends up with the only one. In the other order the object would be
  // destroyed before it was handed out.
  information->ExternalQueryInterface(IID_IAssetInformation, reinterpret_cast<void**>(out));
  information->ExternalRelease();
  // If the query gave nothing, the release has already destroyed the object, so its address is
  // passed on only together with *out.
  if (*out) *object = information;
  return *out ? 1 : 0;
}

// Inches times dots per inch, rounded because the extent is often a fraction: 1000 pixels at 300
// dpi are 3.3333 inches, which give 999.99 and round back to 1000. A value never set is 0, makes
// its product 0 and fails the test for at least 1. The upper bound keeps the casts to u32 defined.
// On 0 the outputs are left untouched.
int CPixelConverterAssetInformation::pixelSize(u32* width, u32* height) const {
  const double pixelWidth = std::round(m_widthInches * m_horizontalResolution);
  const double pixelHeight = std::round(m_heightInches * m_verticalResolution);
  // Comparisons that fail for NaN as well.
  if (!(pixelWidth >= 1 && pixelHeight >= 1 && pixelWidth <= 0xFFFFFFFFu && pixelHeight <= 0xFFFFFFFFu)) return 0;
  *width = u32(pixelWidth);
  *height = u32(pixelHeight);
  return 1;
}

// The pointer leads into the object itself, so callers read and write the field through it. Width
// and height give null here, which is why canSetFieldValue denies them although setFieldRealValue
// notes them.
double* CPixelConverterAssetInformation::resolutionOf(const _GUID& field) {
  if (field == g_fidHorizontalResolution) return &m_horizontalResolution;
  if (field == g_fidVerticalResolution) return &m_verticalResolution;
  return nullptr;
}

int CPixelConverterAssetInformation::canSetFieldValue(const _GUID& field, int* canSet) {
  *canSet = resolutionOf(field) != nullptr;
  return 1;
}

int CPixelConverterAssetInformation::isFieldValueSet(const _GUID& field, int* isSet) {
  const double* resolution = resolutionOf(field);
  *isSet = resolution && *resolution > 0;
  return 1;
}

// Stores 0, the value that isFieldValueSet reports as not set. Any other field succeeds unchanged,
// a noted width or height included.
int CPixelConverterAssetInformation::clearField(const _GUID& field) {
  if (double* resolution = resolutionOf(field)) *resolution = 0;
  return 1;
}

// The value is stored unchecked; isFieldValueSet and pixelSize judge it later. The order in which
// the fields arrive does not matter, since pixelSize multiplies only when asked.
int CPixelConverterAssetInformation::setFieldRealValue(const _GUID& field, double value) {
  if (double* resolution = resolutionOf(field)) *resolution = value;
  if (field == g_fidWidth) m_widthInches = value;
  if (field == g_fidHeight) m_heightInches = value;
  return 1;
}

// A resolution not set yet reads as 0 with success, so a caller that must tell the difference asks
// isFieldValueSet. For other fields *value is not written.
int CPixelConverterAssetInformation::getFieldRealValue(const _GUID& field, double* value) {
  const double* resolution = resolutionOf(field);
  if (!resolution) return 0;
  *value = *resolution;
  return 1;
}

int CPixelConverterAssetInformation::setInformationSource(const _GUID& source, IFieldSupport* support) {
  m_source = source;
  m_support = support;
  return 1;
}

int CPixelConverterAssetInformation::getInformationSource(_GUID* source, IFieldSupport** support) {
  *source = m_source;
  *support = m_support;
  // The caller gets a reference of its own; without it, the caller's release would use up the one
  // m_support holds.
  if (*support) (*support)->AddRef();
  return 1;
}

// ---- Interface parts

tResultCode CPixelConverterAssetInformation::XIAssetInformation::canSetFieldValue(_GUID field, int* canSet) {
  // The prologue derives pThis, the outer object, from the address of this nested part.
  ORVAN_METHOD_PROLOGUE(CPixelConverterAssetInformation, IAssetInformation);
  return comResultOf(pThis->canSetFieldValue(field, canSet));
}

tResultCode CPixelConverterAssetInformation::XIAssetInformation::isFieldValueSet(_GUID field, int* isSet) {
  ORVAN_METHOD_PROLOGUE(CPixelConverterAssetInformation, IAssetInformation);
  return comResultOf(pThis->isFieldValueSet(field, isSet));
}

tResultCode CPixelConverterAssetInformation::XIAssetInformation::clearField(_GUID field) {
  ORVAN_METHOD_PROLOGUE(CPixelConverterAssetInformation, IAssetInformation);
  return comResultOf(pThis->clearField(field));
}

tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldRealValue(_GUID field, double value) {
  ORVAN_METHOD_PROLOGUE(CPixelConverterAssetInformation, IAssetInformation);
  return comResultOf(pThis->setFieldRealValue(field, value));
}

tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldRealValue(_GUID field, double* value) {
  ORVAN_METHOD_PROLOGUE(CPixelConverterAssetInformation, IAssetInformation);
  return comResultOf(pThis->getFieldRealValue(field, value));
}

// Values of other kinds are accepted and dropped: the converter needs none.
tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldBooleanValue(_GUID, int) {
  return kcomSuccess;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldIntegerValue(_GUID, int) {
  return kcomSuccess;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldEnumValue(_GUID, int) { return kcomSuccess; }
tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldDateValue(_GUID, unsigned) {
  return kcomSuccess;
}
// The text is never read, so null is accepted and the caller's buffer stays the caller's.
tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldStringValue(_GUID, unsigned short*) {
  return kcomSuccess;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldBinaryValue(_GUID, void*, int) {
  return kcomSuccess;
}

// Nothing of these kinds is ever held.
tResultCode CPixelConverterAssetInformation::XIAssetInformation::setFieldPixmapValue(_GUID, IPixmap*) {
  return kcomFailure;
}
// This getter and those below fail without writing their outputs, so a caller must not read them
// afterwards.
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldBooleanValue(_GUID, int*) {
  return kcomFailure;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldIntegerValue(_GUID, int*) {
  return kcomFailure;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldEnumValue(_GUID, int*) { return kcomFailure; }
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldDateValue(_GUID, unsigned*) {
  return kcomFailure;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldStringValue(_GUID, unsigned short**) {
  return kcomFailure;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldBinaryValueSize(_GUID, int*) {
  return kcomFailure;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldBinaryValue(_GUID, void*, int, int*) {
  return kcomFailure;
}
tResultCode CPixelConverterAssetInformation::XIAssetInformation::getFieldPixmapValue(_GUID, IPixmap**) {
  return kcomFailure;
}

tResultCode CPixelConverterAssetInformation::XIAssetInformationSrc2::setInformationSource(_GUID source,
                                                                                          IFieldSupport* support) {
  ORVAN_METHOD_PROLOGUE(CPixelConverterAssetInformation, IAssetInformationSrc2);
  return comResultOf(pThis->setInformationSource(source, support));
}

tResultCode CPixelConverterAssetInformation::XIAssetInformationSrc2::getInformationSource(_GUID* source,
                                                                                          IFieldSupport** support) {
  ORVAN_METHOD_PROLOGUE(CPixelConverterAssetInformation, IAssetInformationSrc2);
  return comResultOf(pThis->getInformationSource(source, support));
}
