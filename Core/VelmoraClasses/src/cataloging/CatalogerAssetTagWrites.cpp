// Writing record fields through the cataloger asset tag
// (CCatalogerAssetTag.h): the purpose decides what is taken, the record
// field map names the targets of a source field, and each target gets the
// value converted to its own type. Under the writing purposes a write
// reports success whatever became of its targets; the errors stay in the
// thread's error state for the cataloging pipeline.

#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCategoriesFieldValue.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "cataloging/AssetTagValue.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "cataloging/CategoryTexts.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// Value interpretations of an integer source field whose values say
// something other than a category ID.
constexpr unsigned kInterpretationDataSize = 4;
constexpr unsigned kInterpretationDateOnly = 5;
constexpr unsigned kInterpretationTimeOnly = 6;

// The value interpretation of the source's field `field`; 0 when the
// source cannot tell.
unsigned interpretationOf(IFieldSupport* source, const _GUID& field) {
  CInterfacePtr<IFieldSupport4> support;
  unsigned interpretation = 0;
  if (!source || comFailed(source->QueryInterface(IID_IFieldSupport4, reinterpret_cast<void**>(&support))) ||
      !support || comFailed(support->getValueInterpretation(field, &interpretation)))
    return 0;
  return interpretation;
}

}  // namespace

int CCatalogerAssetTag::setFieldBooleanValue(const _GUID& field, int value) {
  return writeRecordField(field, tAssetTagValue(tAssetTagValue::kBoolean, value));
}

int CCatalogerAssetTag::setFieldIntegerValue(const _GUID& field, int value) {
  return writeRecordField(field, tAssetTagValue(tAssetTagValue::kInteger, value));
}

int CCatalogerAssetTag::setFieldEnumValue(const _GUID& field, int value) {
  return writeRecordField(field, tAssetTagValue(tAssetTagValue::kEnum, value));
}

int CCatalogerAssetTag::setFieldRealValue(const _GUID& field, double value) {
  tAssetTagValue written(tAssetTagValue::kReal);
  written.real = value;
  return writeRecordField(field, written);
}

int CCatalogerAssetTag::setFieldDateValue(const _GUID& field, unsigned value) {
  return writeRecordField(field, tAssetTagValue(tAssetTagValue::kDate, value));
}

int CCatalogerAssetTag::setFieldStringValue(const _GUID& field, const unsigned short* text) {
  tAssetTagValue written(tAssetTagValue::kString);
  if (text) written.text = CXString(text);
  return writeRecordField(field, written);
}

// Plug-ins pass sizes read from untrusted files: a negative one never
// becomes a huge unsigned length.
int CCatalogerAssetTag::setFieldBinaryValue(const _GUID& field, const void* data, int size) {
  if (size < 0 || (size > 0 && !data)) return uerNoError(kNotAllowed);
  tAssetTagValue written(tAssetTagValue::kBinary);
  written.bytes = data;
  written.size = unsigned(size);
  return writeRecordField(field, written);
}

int CCatalogerAssetTag::setFieldPixmapValue(const _GUID& field, IPixmap* pixmap) {
  tAssetTagValue written(tAssetTagValue::kPixmap);
  written.pixmap = pixmap;
  return writeRecordField(field, written);
}

int CCatalogerAssetTag::setFieldInt64Value(const _GUID& field, long long value) {
  return writeRecordField(field, tAssetTagValue(tAssetTagValue::kInt64, value));
}

int CCatalogerAssetTag::setFieldIntArrayValue(const _GUID& field, const int* values, unsigned count) {
  tAssetTagValue written(tAssetTagValue::kIntArray);
  if (count && !values) return uerNoError(kNotAllowed);
  return written.ids.addAll(values, count) && writeRecordField(field, written);
}

int CCatalogerAssetTag::writeRecordField(const _GUID& field, const tAssetTagValue& value) {
  if (m_purpose == kCatalogerAssetTagSavingMetadata || m_purpose == kCatalogerAssetTagReadOnly)
    return uerNoError(kTagOperationRefused);
  if (isReadProblemsField(field)) {
    if (value.kind != tAssetTagValue::kString || value.text.isEmpty()) return 1;
    if (!m_readProblems.isEmpty()) m_readProblems += "\n";
    m_readProblems += value.text;
    return 1;
  }
  if (m_purpose == kCatalogerAssetTagBaseInformation) return collectBaseField(field, value);
  if (skippedByPurpose(field, value)) return 1;
  if (!m_item) {
    uerNoError(kTagOperationRefused);
    return 1;
  }
  if (buildRecordFieldMap()) writeTargets(field, value);
  return 1;
}

// The first value of each base field wins; every other write has no
// effect.
int CCatalogerAssetTag::collectBaseField(const _GUID& field, const tAssetTagValue& value) {
  const bool integer =
      value.kind == tAssetTagValue::kInteger &&
      (field == g_fidAlmostUniqueAssetID || field == g_fidAlmostUniqueAssetIDOldVersion || field == g_fidUnixFileID);
  const bool text =
      value.kind == tAssetTagValue::kString && (field == g_fidAssetModificationID || field == g_fidAssetName);
  if ((!integer && !text) || m_recordFieldsWritten.contains(field)) return 1;
  if (field == g_fidAlmostUniqueAssetID) m_almostUniqueAssetID = int32(value.integer);
  if (field == g_fidAlmostUniqueAssetIDOldVersion) m_almostUniqueAssetIDOldVersion = int32(value.integer);
  if (field == g_fidUnixFileID) m_unixFileID = int32(value.integer);
  if (field == g_fidAssetModificationID) m_assetModificationID = value.text;
  if (field == g_fidAssetName) m_assetName = value.text;
  return m_recordFieldsWritten.add(field);
}

bool CCatalogerAssetTag::skippedByPurpose(const _GUID& field, const tAssetTagValue& value) const {
  return (value.kind == tAssetTagValue::kDate && field == g_fidRecordCreationDate &&
          m_purpose != kCatalogerAssetTagAdding) ||
         (value.kind == tAssetTagValue::kString && field == g_fidAssetModificationID &&
          m_purpose == kCatalogerAssetTagUpdatingAssetReference) ||
         (value.kind == tAssetTagValue::kPixmap && !value.pixmap);
}

// A failing target ends the walk: the targets after it keep their values.
int CCatalogerAssetTag::writeTargets(const _GUID& field, const tAssetTagValue& value) {
  CStdSet<_GUID>* const targets = targetsOf(field);
  if (!targets) return 1;
  tAssetTagPictures pictures(value.pixmap);
  CStdSet<_GUID>::CIterator it;
  _GUID target = {};
  targets->iterator(&it);
  while (it.next(&target)) {
    if (m_recordFieldsWritten.contains(target) && !mayRewrite(field, target, value)) continue;
    if (value.kind == tAssetTagValue::kPixmap) {
      if (!writePictureTarget(target, &pictures) || !m_recordFieldsWritten.add(target)) return 0;
      continue;
    }
    if (target == g_fidCategories && value.kind != tAssetTagValue::kBinary && value.kind != tAssetTagValue::kPixmap &&
        value.kind != tAssetTagValue::kIntArray) {
      if (!writeCategoriesTarget(field, value)) return 0;
      continue;
    }
    if (!storeValue(m_item, recordSource(), field, target, value, m_recordAppendFields.contains(target) != 0) ||
        !m_recordFieldsWritten.add(target))
      return 0;
    if (value.kind == tAssetTagValue::kEnum && target == g_fidColorMode) m_colorMode = int32(value.integer);
  }
  return 1;
}

// Append fields take every text; the source that fills an asset's
// contained assets may write them again while it is still at it.
bool CCatalogerAssetTag::mayRewrite(const _GUID& field, const _GUID& target, const tAssetTagValue& value) const {
  if (value.kind == tAssetTagValue::kString) return m_recordAppendFields.contains(target);
  return (value.kind == tAssetTagValue::kBinary || value.kind == tAssetTagValue::kPixmap) &&
         field == g_fidContainedAssets && m_referencedAssetsSourceID == m_recordSourceID;
}

// An integer that means no date, time or size is a category ID; any other
// value becomes the text of the categories to assign.
int CCatalogerAssetTag::writeCategoriesTarget(const _GUID& field, const tAssetTagValue& value) {
  const unsigned interpretation = interpretationOf(recordSource(), field);
  if (value.kind == tAssetTagValue::kInteger && interpretation != kInterpretationDataSize &&
      interpretation != kInterpretationDateOnly && interpretation != kInterpretationTimeOnly)
    return add(int(value.integer));
  CInterfacePtr<CVelmoraSession> session;
  CXString text;
  int hasText = 0;
  if (!m_catalog->getVelmoraSession(&session) ||
      !categoryTextOf(session, m_item, recordSource(), field, value, &hasText, &text))
    return 0;
  return !hasText || createCategoriesFromString(field, text);
}

int CCatalogerAssetTag::storeValue(CItem* item, IFieldSupport* source, const _GUID& field, const _GUID& target,
                                   const tAssetTagValue& value, bool append) {
  switch (value.kind) {
    case tAssetTagValue::kBoolean:
      return setItemInfoFromBooleanValue(item, target, int(value.integer));
    case tAssetTagValue::kInteger:
    case tAssetTagValue::kInt64:
      return setItemInfoFromIntegerValue(item, target, value.integer);
    case tAssetTagValue::kEnum:
      return setItemInfoFromEnumValue(item, target, int(value.integer), field, source);
    case tAssetTagValue::kReal:
      return setItemInfoFromRealValue(item, target, value.real);
    case tAssetTagValue::kDate: {
      const unsigned seconds = unsigned(value.integer);
      return setItemInfoFromDateValue(item, target, seconds);
    }
    case tAssetTagValue::kString:
      return setItemInfoFromStringValue(item, target, value.text, append);
    case tAssetTagValue::kBinary:
      return setItemInfoFromBinaryValue(item, target, value.bytes, value.size);
    case tAssetTagValue::kIntArray:
      return setItemInfoFromIntArrayValue(item, target, value.ids);
    case tAssetTagValue::kPixmap:
      break;
  }
  return uerNoError(kTagValueNotTaken);
}

int CCatalogerAssetTag::clearField(const _GUID& field) {
  if (m_purpose == kCatalogerAssetTagSavingMetadata || m_purpose == kCatalogerAssetTagReadOnly)
    return uerNoError(kTagOperationRefused);
  if (m_purpose == kCatalogerAssetTagBaseInformation) return 1;
  if (!m_item) return uerNoError(kTagOperationRefused);
  if (!buildRecordFieldMap()) return 0;
  CStdSet<_GUID>* const targets = targetsOf(field);
  if (!targets) return 1;
  CStdSet<_GUID>::CIterator it;
  _GUID target = {};
  targets->iterator(&it);
  while (it.next(&target)) {
    if (m_recordFieldsWritten.contains(target)) continue;
    if (!m_item->clearValue(target) || (!m_recordAppendFields.contains(target) && !m_recordFieldsWritten.add(target)))
      return 0;
  }
  return 1;
}

int CCatalogerAssetTag::canSetFieldValue(const _GUID& field, int* canSet) {
  *canSet = 0;
  if (m_purpose == kCatalogerAssetTagSavingMetadata || m_purpose == kCatalogerAssetTagReadOnly) return 1;
  if (m_purpose == kCatalogerAssetTagBaseInformation) {
    *canSet = isBaseField(field) && !m_recordFieldsWritten.contains(field);
    return 1;
  }
  if (field == g_fidRecordCreationDate && m_purpose != kCatalogerAssetTagAdding) return 1;
  if (field == g_fidAssetModificationID && m_purpose == kCatalogerAssetTagUpdatingAssetReference) return 1;
  if (isReadProblemsField(field)) {
    *canSet = 1;
    return 1;
  }
  if (!buildRecordFieldMap()) return 0;
  CStdSet<_GUID>* const targets = targetsOf(field);
  if (!targets) return 1;
  if (field == g_fidContainedAssets && m_referencedAssetsSourceID == m_recordSourceID) {
    *canSet = 1;
    return 1;
  }
  CStdSet<_GUID>::CIterator it;
  _GUID target = {};
  targets->iterator(&it);
  while (!*canSet && it.next(&target))
    *canSet = m_recordAppendFields.contains(target) || !m_recordFieldsWritten.contains(target);
  return 1;
}
