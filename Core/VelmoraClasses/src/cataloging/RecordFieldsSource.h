// The values the cataloger writes itself go through a record's asset tag
// like any module's, so that the tag judges them against the catalog's own
// fields: for as long as a CRecordFieldsSource lives, the tag's information
// source is the record layout's field support, and the source it had
// before comes back afterwards.

#ifndef RECORD_FIELDS_SOURCE_H
#define RECORD_FIELDS_SOURCE_H

#include "CInterfacePtr.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"

class CCataloger;

class CRecordFieldsSource {
 public:
  CRecordFieldsSource(CCataloger* cataloger, IAssetInformation* tag);
  ~CRecordFieldsSource();
  CRecordFieldsSource(const CRecordFieldsSource&) = delete;
  CRecordFieldsSource& operator=(const CRecordFieldsSource&) = delete;

  // 0 when the tag could not take the record fields as its source.
  int isSet() const { return m_set; }

 private:
  CInterfacePtr<IAssetInformationSrc2> m_sources;
  _GUID m_previousID = {};
  CInterfacePtr<IFieldSupport> m_previous;
  int m_set = 0;
};

// Whether the tag lets `field` be written; a failed question answers no.
bool canSetField(IAssetInformation* tag, const _GUID& field);

#endif  // RECORD_FIELDS_SOURCE_H
