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

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IAssetInformation, queryInterface)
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

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IAssetInformation2, queryInterface)
ASSET_TAG_FORWARD(IAssetInformation2, canGetFieldValue, (_GUID field, int* canGet), (field, canGet))

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IAssetInformation4, queryInterface)
ASSET_TAG_FORWARD(IAssetInformation4, getFieldIntArrayValue, (_GUID field, int* values, unsigned* count),
                  (field, values, count))
ASSET_TAG_FORWARD(IAssetInformation4, setFieldIntArrayValue, (_GUID field, int* values, unsigned count),
                  (field, values, count))
ASSET_TAG_FORWARD(IAssetInformation4, getFieldInt64Value, (_GUID field, long long* value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation4, setFieldInt64Value, (_GUID field, long long value), (field, value))
ASSET_TAG_FORWARD(IAssetInformation4, getFieldDisplayValue, (_GUID field, CXString* text), (field, text))

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IAssetInformationSrc2, queryInterface)
ASSET_TAG_FORWARD(IAssetInformationSrc2, setInformationSource, (_GUID source, IFieldSupport* support),
                  (source, support))
ASSET_TAG_FORWARD(IAssetInformationSrc2, getInformationSource, (_GUID * source, IFieldSupport** support),
                  (source, support))

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, ICategoryList, queryInterface)
ASSET_TAG_FORWARD(ICategoryList, getCategoryName, (int id, unsigned short** name), (id, name))
ASSET_TAG_FORWARD(ICategoryList, getCategoryType, (int id, unsigned* type), (id, type))
ASSET_TAG_FORWARD(ICategoryList, countSubCategories, (int id, unsigned* count), (id, count))
ASSET_TAG_FORWARD(ICategoryList, getIndSubCategory, (int id, unsigned index, int* sub), (id, index, sub))
ASSET_TAG_FORWARD(ICategoryList, findCategory, (unsigned short* path, int* id), (path, id))
ASSET_TAG_FORWARD(ICategoryList, findDirIDCategory, (unsigned volume, unsigned directory, int* id),
                  (volume, directory, id))
ASSET_TAG_FORWARD(ICategoryList, findDirPathCategory, (unsigned short* path, int* id), (path, id))
ASSET_TAG_FORWARD(ICategoryList, addCategory, (unsigned short* path, int parent, int* id), (path, parent, id))
ASSET_TAG_FORWARD(ICategoryList, addDirIDCategory,
                  (unsigned volume, unsigned directory, unsigned short* name, int parent, int* id),
                  (volume, directory, name, parent, id))
ASSET_TAG_FORWARD(ICategoryList, addDirPathCategory, (unsigned short* path, unsigned short* name, int parent, int* id),
                  (path, name, parent, id))
ASSET_TAG_FORWARD(ICategoryList, findURLPathCategory, (unsigned short* url, int* id), (url, id))
ASSET_TAG_FORWARD(ICategoryList, addURLPathCategory, (unsigned short* url, unsigned short* name, int parent, int* id),
                  (url, name, parent, id))

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, ICategoryList2, queryInterface)
ASSET_TAG_FORWARD(ICategoryList2, getCategoryName, (int id, unsigned short** name), (id, name))
ASSET_TAG_FORWARD(ICategoryList2, getCategoryType, (int id, unsigned* type), (id, type))
ASSET_TAG_FORWARD(ICategoryList2, countSubCategories, (int id, unsigned* count), (id, count))
ASSET_TAG_FORWARD(ICategoryList2, getIndSubCategory, (int id, unsigned index, int* sub), (id, index, sub))
ASSET_TAG_FORWARD(ICategoryList2, findCategory, (unsigned short* path, int* id), (path, id))
ASSET_TAG_FORWARD(ICategoryList2, findDirectoryCategory,
                  (unsigned short* url, unsigned volume, unsigned directory, int* id), (url, volume, directory, id))
ASSET_TAG_FORWARD(ICategoryList2, findDirPathCategory, (unsigned short* path, int* id), (path, id))
ASSET_TAG_FORWARD(ICategoryList2, addCategory, (unsigned short* path, int parent, int* id), (path, parent, id))
ASSET_TAG_FORWARD(ICategoryList2, addDirectoryCategory,
                  (int parent, unsigned short* url, unsigned volume, unsigned directory, unsigned short* name, int* id),
                  (parent, url, volume, directory, name, id))
ASSET_TAG_FORWARD(ICategoryList2, addDirPathCategory, (unsigned short* path, unsigned short* name, int parent, int* id),
                  (path, name, parent, id))
ASSET_TAG_FORWARD(ICategoryList2, findURLPathCategory, (unsigned short* url, int* id), (url, id))
ASSET_TAG_FORWARD(ICategoryList2, addURLPathCategory, (unsigned short* url, unsigned short* name, int parent, int* id),
                  (url, name, parent, id))
ASSET_TAG_FORWARD(ICategoryList2, addRelatedCategory, (unsigned short* name, int parent, int target, int* id),
                  (name, parent, target, id))
ASSET_TAG_FORWARD(ICategoryList2, getParentCategory, (int id, int* parent), (id, parent))

// getCount answers 0 whatever happens: callers read the count only.
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IAssetTagCategories, queryInterface)
tResultCode CCatalogerAssetTag::XIAssetTagCategories::getCount(int* count) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IAssetTagCategories);
  pThis->getCount(count);
  return kcomSuccess;
}
ASSET_TAG_FORWARD(IAssetTagCategories, getIndCategory, (int index, int* id), (index, id))
ASSET_TAG_FORWARD(IAssetTagCategories, removeAll, (), ())
ASSET_TAG_FORWARD(IAssetTagCategories, add, (int id), (id))
ASSET_TAG_FORWARD(IAssetTagCategories, removeByID, (int id), (id))
ASSET_TAG_FORWARD(IAssetTagCategories, remove, (int index), (index))

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, ICategoryInformation, queryInterface)
ASSET_TAG_FORWARD(ICategoryInformation, canSetFieldValue, (int category, _GUID field, int* canSet),
                  (category, field, canSet))
ASSET_TAG_FORWARD(ICategoryInformation, isFieldValueSet, (int category, _GUID field, int* isSet),
                  (category, field, isSet))
ASSET_TAG_FORWARD(ICategoryInformation, clearField, (int category, _GUID field), (category, field))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldBooleanValue, (int category, _GUID field, int value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldIntegerValue, (int category, _GUID field, int value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldEnumValue, (int category, _GUID field, int value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldRealValue, (int category, _GUID field, double value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldDateValue, (int category, _GUID field, unsigned value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldStringValue, (int category, _GUID field, unsigned short* text),
                  (category, field, text))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldBinaryValue, (int category, _GUID field, void* data, int size),
                  (category, field, data, size))
ASSET_TAG_FORWARD(ICategoryInformation, setFieldPixmapValue, (int category, _GUID field, IPixmap* pixmap),
                  (category, field, pixmap))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldBooleanValue, (int category, _GUID field, int* value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldIntegerValue, (int category, _GUID field, int* value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldEnumValue, (int category, _GUID field, int* value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldRealValue, (int category, _GUID field, double* value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldDateValue, (int category, _GUID field, unsigned* value),
                  (category, field, value))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldStringValue, (int category, _GUID field, unsigned short** text),
                  (category, field, text))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldBinaryValueSize, (int category, _GUID field, int* size),
                  (category, field, size))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldBinaryValue,
                  (int category, _GUID field, void* data, int size, int* copied), (category, field, data, size, copied))
ASSET_TAG_FORWARD(ICategoryInformation, getFieldPixmapValue, (int category, _GUID field, IPixmap** pixmap),
                  (category, field, pixmap))
ASSET_TAG_FORWARD(ICategoryInformation, findByBooleanFieldValue, (_GUID field, int value, IUnsortedIDList** list),
                  (field, value, list))
ASSET_TAG_FORWARD(ICategoryInformation, findByIntegerFieldValue, (_GUID field, int value, IUnsortedIDList** list),
                  (field, value, list))
ASSET_TAG_FORWARD(ICategoryInformation, findByEnumFieldValue, (_GUID field, int value, IUnsortedIDList** list),
                  (field, value, list))
ASSET_TAG_FORWARD(ICategoryInformation, findByRealFieldValue, (_GUID field, double value, IUnsortedIDList** list),
                  (field, value, list))
ASSET_TAG_FORWARD(ICategoryInformation, findByDateFieldValue, (_GUID field, unsigned value, IUnsortedIDList** list),
                  (field, value, list))
ASSET_TAG_FORWARD(ICategoryInformation, findByStringFieldValue,
                  (_GUID field, unsigned short* value, IUnsortedIDList** list), (field, value, list))

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, ICategoryInformation2, queryInterface)
ASSET_TAG_FORWARD(ICategoryInformation2, canGetFieldValue, (int category, _GUID field, int* canGet),
                  (category, field, canGet))
