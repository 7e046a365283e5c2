// CMetadataTemplates: the metadata templates of a session's user (set-list
// key 'MDTL', names compared ignoring case; CPrefsSetList.h).

#ifndef C_METADATA_TEMPLATES_H
#define C_METADATA_TEMPLATES_H

#include "CPrefsSetList.h"

class CMetadataTemplate;

class CMetadataTemplates : public CPrefsSetList {
 public:
  CMetadataTemplates();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createMetadataTemplates(CVelmoraSession* session, int childReference, CMetadataTemplates** out);

  // The set object of the named set (error 33087 when there is none), with
  // one reference; with a null `set` only whether there is one. An empty
  // name gives a new default pack.
  virtual int getSet(const CXString& name, CMetadataTemplate** set);
};

#endif  // C_METADATA_TEMPLATES_H
