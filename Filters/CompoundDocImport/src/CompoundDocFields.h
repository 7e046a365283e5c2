// The fields the compound-document filter fills (g_supportedFields): the
// format fields, the document properties of the property sets, the
// thumbnail, and the fields of the application readers (mail, image size,
// document text, slides, microscope images).

#ifndef COMPOUND_DOC_FIELDS_H
#define COMPOUND_DOC_FIELDS_H

#include "CFieldSupport.h"

inline constexpr unsigned kCompDocFieldCount = 62;
extern const tFieldEntry3 g_supportedFields[kCompDocFieldCount];

class IAssetInformation;

// Whether `info` answers that it may set `field`; a failed question is a no.
bool canSetField(IAssetInformation* info, const _GUID& field);

#endif  // COMPOUND_DOC_FIELDS_H
