// Converting an asset into a container through a processor of the set's
// asset-store manager, as the asset and the item do it in this process,
// and the usage text such a conversion logs. Private to the items folder.

#ifndef VELMORA_CLASSES_PROCESSOR_CONVERSION_H
#define VELMORA_CLASSES_PROCESSOR_CONVERSION_H

#include "OrvanGUID.h"

class CAppEnv;
class CXString;
class IAssetAccess;
class IAssetInformation;

// Converts `source` with the processor `processor` into a new asset inside
// `container`; `information` (may be null) offers the values of the
// source's record. A processor that cannot convert into a container fails
// without an error of its own.
int convertWithProcessor(CAppEnv* env, const _GUID& processor, IAssetAccess* source, IAssetInformation* information,
                         const CXString& parameters, IAssetAccess* container, IAssetAccess** converted);
// The processor's name in the module's language, followed by " (", the
// parameters and ")" when there are any; 0 when the name cannot be had.
int processorUsageText(CAppEnv* env, const _GUID& processor, const CXString& parameters, CXString* text);

#endif  // VELMORA_CLASSES_PROCESSOR_CONVERSION_H
