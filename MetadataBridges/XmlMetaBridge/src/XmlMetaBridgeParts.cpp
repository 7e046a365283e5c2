// The nested part of CXmlMetaBridge (XmlMetaBridge.h) beside the frame's:
// IAssetMetadata2, whose calls go to the object's operations of the same
// name.

#include "XmlMetaBridge.h"

// The bridge's IAssetMetadata2 calls are routed here to the object itself, with no logic of their
// own. This macro fixes the class argument, so each use names only the part, the operation and its
// two lists. Both lists are wrapped in parentheses because their commas would otherwise split them
// into several macro arguments.
#define XML_BRIDGE_FORWARD(Part, Name, Parameters, Arguments) \
  METADATA_BRIDGE_FORWARD(CXmlMetaBridge, Part, Name, Parameters, Arguments)

// In the lines that follow, the argument list has to repeat the parameter names in order. The
// length and the mode convert into each other silently, so a swapped pair would still compile.
ORVAN_IMPLEMENT_IUNKNOWN(CXmlMetaBridge, IAssetMetadata2)

XML_BRIDGE_FORWARD(IAssetMetadata2, getRecordReferences, (IAssetAccess * access, IPack** references),
                   (access, references))
XML_BRIDGE_FORWARD(IAssetMetadata2, readCategoryInformation,
                   (void* context, unsigned int length, int mode, ICategoryInformation* category),
                   (context, length, mode, category))
XML_BRIDGE_FORWARD(IAssetMetadata2, writeCategoryInformation,
                   (void* context, unsigned int length, int mode, ICategoryInformation* category),
                   (context, length, mode, category))
XML_BRIDGE_FORWARD(IAssetMetadata2, writeCategoryInformationTo,
                   (void* context, unsigned int length, int mode, ICategoryInformation* category, IAssetAccess* access),
                   (context, length, mode, category, access))
XML_BRIDGE_FORWARD(IAssetMetadata2, removeRecordReference,
                   (void* context, unsigned int length, int mode, IAssetInformation* info, IAssetAccess* access),
                   (context, length, mode, info, access))
XML_BRIDGE_FORWARD(IAssetMetadata2, removeCategoryReference,
                   (void* context, unsigned int length, int mode, ICategoryInformation* category),
                   (context, length, mode, category))
