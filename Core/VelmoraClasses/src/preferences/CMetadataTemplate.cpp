// One metadata template (CMetadataTemplate.h).

#include "CMetadataTemplate.h"

#include <new>

#include "CPrefsFieldList.h"
#include "FourCharCode.h"

// Wraps the pack of one metadata template and makes a field list from the entries stored in it.
CMetadataTemplate::CMetadataTemplate() : CObjectHeap("MetadataTemplate"), CPrefsSet("MetadataTemplate") {}

int CMetadataTemplate::createMetadataTemplate(CVelmoraSession* session, int childReference, IPack* set,
                                              CMetadataTemplate** out) {
  return handOutInitialized(new (std::nothrow) CMetadataTemplate, out, session, childReference, set);
}

int CMetadataTemplate::getFieldList(CPrefsFieldList** out) {
  CInterfacePtr<IPack> entries;
  // Entries that cannot be fetched are replaced with a new empty list; it is not put into the
  // template here.
  if (!getPackItem(pack(), "Enty"_4cc, &entries) && !createListPack(&entries)) return 0;
  return CPrefsFieldList::createFieldList(peekVelmoraSession(), childReference(), entries, out);
}
