// CMetadataTemplate: one metadata template, a named set of the list 'MDTL'
// (CMetadataTemplates.h): a field list ('Enty') of field definitions whose
// values, fill flags and fill modes cataloging writes into new records
// (CPrefsFieldDef.h).

#ifndef C_METADATA_TEMPLATE_H
#define C_METADATA_TEMPLATE_H

#include "CPrefsSet.h"

class CPrefsFieldList;

class CMetadataTemplate : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0 (error 1000
  // when it cannot be allocated).
  static int createMetadataTemplate(CVelmoraSession* session, int childReference, IPack* set, CMetadataTemplate** out);

  // The field list over 'Enty', bound like the template; without 'Enty' a
  // new empty list that the template does not keep.
  virtual int getFieldList(CPrefsFieldList** out);

 private:
  CMetadataTemplate();
};

#endif  // C_METADATA_TEMPLATE_H
