// The nested part of CPackSideCarBridge (CPackSideCarBridge.h) beside the
// frame's: IAssetMetadata2, whose calls go to the object's operations of
// the same name.

#include "CPackSideCarBridge.h"

// Fixes the class argument so that each use below gives just the part, the method and two lists.
// Both lists stay in parentheses because their commas would otherwise split them into separate
// macro arguments. Arguments pass by position: `mode` arrives as `recordID` in
// removeRecordReference but as `categoryID` in the category operations, and the last `access` of
// writeCategoryInformationTo arrives as its `folder`.
#define PACK_BRIDGE_FORWARD(Part, Name, Parameters, Arguments) \
  METADATA_BRIDGE_FORWARD(CPackSideCarBridge, Part, Name, Parameters, Arguments)

// The forwards after this line match, one for one, the methods the header declares inside the
// IAssetMetadata2 part. A method added there needs its own forward here, or its override stays
// declared without a definition.
ORVAN_IMPLEMENT_IUNKNOWN(CPackSideCarBridge, IAssetMetadata2)

PACK_BRIDGE_FORWARD(IAssetMetadata2, getRecordReferences, (IAssetAccess * access, IPack** references),
                    (access, references))
PACK_BRIDGE_FORWARD(IAssetMetadata2, readCategoryInformation,
                    (void* context, unsigned int length, int mode, ICategoryInformation* category),
                    (context, length, mode, category))
PACK_BRIDGE_FORWARD(IAssetMetadata2, writeCategoryInformation,
                    (void* context, unsigned int length, int mode, ICategoryInformation* category),
                    (context, length, mode, category))
PACK_BRIDGE_FORWARD(IAssetMetadata2, writeCategoryInformationTo,
                    (void* context, unsigned int length, int mode, ICategoryInformation* category,
                     IAssetAccess* access),
                    (context, length, mode, category, access))
PACK_BRIDGE_FORWARD(IAssetMetadata2, removeRecordReference,
                    (void* context, unsigned int length, int mode, IAssetInformation* info, IAssetAccess* access),
                    (context, length, mode, info, access))
PACK_BRIDGE_FORWARD(IAssetMetadata2, removeCategoryReference,
                    (void* context, unsigned int length, int mode, ICategoryInformation* category),
                    (context, length, mode, category))
