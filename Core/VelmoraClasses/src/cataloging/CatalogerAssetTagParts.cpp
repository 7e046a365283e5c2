// The interface parts of the cataloger asset tag (CCatalogerAssetTag.h):
// each operation calls the tag's method of the same name and turns its
// success flag into a result code.

#include "CCatalogerAssetTag.h"

#include "IUnknown.h"

// The part `Part`'s operation `name`, forwarded to the tag.
#define ASSET_TAG_FORWARD(Part, name, parameters, arguments) \
  tResultCode CCatalogerAssetTag::X##Part::name parameters { \
    ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, Part);         \
    return comResultOf(pThis->name arguments);               \
  }

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogerAssetTag, IAssetInformation)
ASSET_TAG_FORWARD(IAssetInformation, canSetFieldValue, (_GUID field, int* canSet), (field, canSet))
ASSET_TAG_FORWARD(IAssetInformation, isFieldValueSet, (_GUID field, int* isSet), (field, isSet))
ASSET_TAG_FORWARD(IAssetInformation, clearField, (_GUID field), (field))
ASSET_TAG_FORWARD(IAssetInformation, setFieldBooleanValue, (_GUID field, int value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, setFieldIntegerValue, (_GUID field, int value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, setFieldEnumValue, (_GUID field, int value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, setFieldRealValue, (_GUID field, double value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, setFieldDateValue, (_GUID field, unsigned value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, setFieldStringValue, (_GUID field, unsigned short* text), (field, text))
ASSET_TAG_FORWARD(IAssetInformation, setFieldBinaryValue, (_GUID field, void* data, int size), (field, data, size))
ASSET_TAG_FORWARD(IAssetInformation, setFieldPixmapValue, (_GUID field, IPixmap* pixmap), (field, pixmap))
ASSET_TAG_FORWARD(IAssetInformation, getFieldBooleanValue, (_GUID field, int* value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, getFieldIntegerValue, (_GUID field, int* value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, getFieldEnumValue, (_GUID field, int* value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, getFieldRealValue, (_GUID field, double* value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, getFieldDateValue, (_GUID field, unsigned* value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation, getFieldStringValue, (_GUID field, unsigned short** text), (field, text))
ASSET_TAG_FORWARD(IAssetInformation, getFieldBinaryValueSize, (_GUID field, int* size), (field, size))
ASSET_TAG_FORWARD(IAssetInformation, getFieldBinaryValue, (_GUID field, void* data, int size, int* written),
                  (field, data, size, written))
ASSET_TAG_FORWARD(IAssetInformation, getFieldPixmapValue, (_GUID field, IPixmap** pixmap), (field, pixmap))

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogerAssetTag, IAssetInformation2)
ASSET_TAG_FORWARD(IAssetInformation2, canGetFieldValue, (_GUID field, int* canGet), (field, canGet))

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogerAssetTag, IAssetInformation4)
ASSET_TAG_FORWARD(IAssetInformation4, getFieldIntArrayValue, (_GUID field, int* values, unsigned* count),
                  (field, values, count))
ASSET_TAG_FORWARD(IAssetInformation4, setFieldIntArrayValue, (_GUID field, int* values, unsigned count),
                  (field, values, count))
ASSET_TAG_FORWARD(IAssetInformation4, getFieldInt64Value, (_GUID field, long long* value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation4, setFieldInt64Value, (_GUID field, long long value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation4, getFieldDisplayValue, (_GUID field, CXString* text), (field, text))

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogerAssetTag, IAssetInformationSrc2)
ASSET_TAG_FORWARD(IAssetInformationSrc2, setInformationSource, (_GUID source, IFieldSupport* support),
                  (source, support))
ASSET_TAG_FORWARD(IAssetInformationSrc2, getInformationSource, (_GUID * source, IFieldSupport** support),
                  (source, support))
