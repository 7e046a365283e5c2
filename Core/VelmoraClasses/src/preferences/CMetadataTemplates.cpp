// The metadata templates (CMetadataTemplates.h).

#include "CMetadataTemplates.h"

#include <new>

#include "CMetadataTemplate.h"
#include "FourCharCode.h"

// Opens the list of metadata templates for a session and wraps the pack of a named entry as a
// template object.
CMetadataTemplates::CMetadataTemplates() : CObjectHeap("MetadataTemplates"), CPrefsSetList("MetadataTemplates") {}

int CMetadataTemplates::createMetadataTemplates(CVelmoraSession* session, int childReference,
                                                CMetadataTemplates** out) {
  return handOutInitialized(new (std::nothrow) CMetadataTemplates, out, session, childReference, "MDTL"_4cc, 1);
}

int CMetadataTemplates::getSet(const CXString& name, CMetadataTemplate** set) {
  CInterfacePtr<IPack> pack;
  // With a null `set` only getPackForSet runs and decides the result; no template object is built.
  return getPackForSet(name, kEmptyNameNewDefault, &pack, nullptr) &&
         (!set || CMetadataTemplate::createMetadataTemplate(peekVelmoraSession(), childReference(), pack, set));
}
