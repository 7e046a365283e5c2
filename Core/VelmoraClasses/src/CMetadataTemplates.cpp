// The metadata templates (CMetadataTemplates.h).

#include "CMetadataTemplates.h"

#include <new>

#include "CMetadataTemplate.h"
#include "FourCharCode.h"

CMetadataTemplates::CMetadataTemplates() : CObjectHeap("MetadataTemplates"), CPrefsSetList("MetadataTemplates") {}

int CMetadataTemplates::createMetadataTemplates(CVelmoraSession* session, int childReference,
                                                CMetadataTemplates** out) {
  return createList(new (std::nothrow) CMetadataTemplates, session, childReference, "MDTL"_4cc, 1, out);
}

int CMetadataTemplates::getSet(const CXString& name, CMetadataTemplate** set) {
  CInterfacePtr<IPack> pack;
  return getPackForSet(name, kEmptyNameNewDefault, &pack, nullptr) &&
         (!set || CMetadataTemplate::createMetadataTemplate(peekVelmoraSession(), childReference(), pack, set));
}
