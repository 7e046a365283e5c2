// A record or category being cataloged, as the asset-store manager's
// information operations see it: it answers IAssetInformationSrc2 or only
// IAssetInformationSrc or neither, with or without field definitions of
// its own, and records every source marked on it and every text value set,
// with the source current at the time. It lives on the test's stack; every
// other value operation answers 0x80000001.

#ifndef VELMORACOMPONENTS_TESTS_INFORMATION_TARGET_H
#define VELMORACOMPONENTS_TESTS_INFORMATION_TARGET_H

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetInformation.h"
#include "ICategoryInformation.h"
#include "IFieldSupport.h"
#include "TestStrings.h"

#define INFORMATION_TARGET_ANSWER \
  { return kcomNotImplemented; }

class InformationTarget : public IAssetInformation,
                          public ICategoryInformation,
                          public IAssetInformationSrc,
                          public IAssetInformationSrc2,
                          public IFieldSupport {
 public:
  enum tSource { kNoSource, kSourceOnly, kSourceWithGetter };

  InformationTarget(tSource source, bool fields) : m_source(source), m_fields(fields) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetInformation) *out = static_cast<IAssetInformation*>(this);
    if (iid == IID_ICategoryInformation) *out = static_cast<ICategoryInformation*>(this);
    if (iid == IID_IAssetInformationSrc && m_source == kSourceOnly) *out = static_cast<IAssetInformationSrc*>(this);
    if (iid == IID_IAssetInformationSrc2 && m_source == kSourceWithGetter)
      *out = static_cast<IAssetInformationSrc2*>(this);
    if (iid == IID_IFieldSupport && m_fields) *out = static_cast<IFieldSupport*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  // Both source interfaces: recorded as the source's text, "none" for the
  // null GUID; with `failsRestore`, setting back the preset source fails.
  tResultCode setInformationSource(_GUID source, IFieldSupport* fields) override {
    marks.push_back(source == NULL_GUID ? "none" : utf8Of(CXString(source)));
    if (failsRestore && source == m_preset) return kcomFailure;
    m_current = source;
    m_currentFields = fields;
    return kcomSuccess;
  }
  tResultCode getInformationSource(_GUID* source, IFieldSupport** fields) override {
    *source = m_current;
    *fields = CInterfacePtr<IFieldSupport>(m_currentFields).detach();
    return kcomSuccess;
  }
  // The source as set by the test, without a mark.
  void preset(const _GUID& source) { m_current = m_preset = source; }
  const _GUID& current() const { return m_current; }

  tResultCode canSetFieldValue(_GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode isFieldValueSet(_GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode clearField(_GUID) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldBooleanValue(_GUID, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldIntegerValue(_GUID, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldEnumValue(_GUID, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldRealValue(_GUID, double) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldDateValue(_GUID, unsigned) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldStringValue(_GUID, unsigned short* value) override {
    values.push_back(utf8Of(CXString(m_current)) + "=" + utf8Of(CXString(value)));
    return kcomSuccess;
  }
  tResultCode setFieldBinaryValue(_GUID, void*, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldPixmapValue(_GUID, IPixmap*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldBooleanValue(_GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldIntegerValue(_GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldEnumValue(_GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldRealValue(_GUID, double*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldDateValue(_GUID, unsigned*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldStringValue(_GUID, unsigned short**) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldBinaryValueSize(_GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldBinaryValue(_GUID, void*, int, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldPixmapValue(_GUID, IPixmap**) override INFORMATION_TARGET_ANSWER;
  tResultCode canSetFieldValue(int, _GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode isFieldValueSet(int, _GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode clearField(int, _GUID) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldBooleanValue(int, _GUID, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldIntegerValue(int, _GUID, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldEnumValue(int, _GUID, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldRealValue(int, _GUID, double) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldDateValue(int, _GUID, unsigned) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldStringValue(int, _GUID, unsigned short*) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldBinaryValue(int, _GUID, void*, int) override INFORMATION_TARGET_ANSWER;
  tResultCode setFieldPixmapValue(int, _GUID, IPixmap*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldBooleanValue(int, _GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldIntegerValue(int, _GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldEnumValue(int, _GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldRealValue(int, _GUID, double*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldDateValue(int, _GUID, unsigned*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldStringValue(int, _GUID, unsigned short**) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldBinaryValueSize(int, _GUID, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldBinaryValue(int, _GUID, void*, int, int*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldPixmapValue(int, _GUID, IPixmap**) override INFORMATION_TARGET_ANSWER;
  tResultCode findByBooleanFieldValue(_GUID, int, IUnsortedIDList**) override INFORMATION_TARGET_ANSWER;
  tResultCode findByIntegerFieldValue(_GUID, int, IUnsortedIDList**) override INFORMATION_TARGET_ANSWER;
  tResultCode findByEnumFieldValue(_GUID, int, IUnsortedIDList**) override INFORMATION_TARGET_ANSWER;
  tResultCode findByRealFieldValue(_GUID, double, IUnsortedIDList**) override INFORMATION_TARGET_ANSWER;
  tResultCode findByDateFieldValue(_GUID, unsigned, IUnsortedIDList**) override INFORMATION_TARGET_ANSWER;
  tResultCode findByStringFieldValue(_GUID, unsigned short*, IUnsortedIDList**) override INFORMATION_TARGET_ANSWER;
  tResultCode countFields(unsigned*) override INFORMATION_TARGET_ANSWER;
  tResultCode getIndFieldID(unsigned, _GUID*) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldName(_GUID, unsigned, int*, unsigned short**) override INFORMATION_TARGET_ANSWER;
  tResultCode getFieldType(_GUID, unsigned*) override INFORMATION_TARGET_ANSWER;
  tResultCode countStringEnumValues(_GUID, unsigned*) override INFORMATION_TARGET_ANSWER;
  tResultCode getIndStringEnumValue(_GUID, unsigned, unsigned, unsigned*, unsigned short**,
                                    int*) override INFORMATION_TARGET_ANSWER;

  std::vector<std::string> marks;
  // "<source>=<text>" for each text value set.
  std::vector<std::string> values;
  bool failsRestore = false;

 private:
  const tSource m_source;
  const bool m_fields;
  _GUID m_current = NULL_GUID;
  _GUID m_preset = NULL_GUID;
  IFieldSupport* m_currentFields = nullptr;
  u32 m_count = 1;
};

#undef INFORMATION_TARGET_ANSWER

#endif  // VELMORACOMPONENTS_TESTS_INFORMATION_TARGET_H
