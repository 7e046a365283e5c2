// CMetadataTemplate: one metadata template, a named set of the list 'MDTL'
// (CMetadataTemplates.h). It comes with the metadata templates; until then
// its factory makes no object and fails as not implemented (error
// 0x80000001).

#ifndef C_METADATA_TEMPLATE_H
#define C_METADATA_TEMPLATE_H

#include "CPrefsSet.h"

class CMetadataTemplate : public CPrefsSet {
 public:
  // A new set object over `set` with one reference: 1, or 0.
  static int createMetadataTemplate(CVelmoraSession* session, int childReference, IPack* set, CMetadataTemplate** out);
};

#endif  // C_METADATA_TEMPLATE_H
