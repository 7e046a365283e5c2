// The nested interface parts of CXmlMetaBridge (XmlMetaBridge.h): each
// hands its calls to the object's operation of the same name.

#include "XmlMetaBridge.h"

#define XML_BRIDGE_FORWARD(Part, Name, Parameters, Arguments) \
  tResultCode CXmlMetaBridge::X##Part::Name Parameters {      \
    ORVAN_METHOD_PROLOGUE(CXmlMetaBridge, Part);              \
    return pThis->Name Arguments;                             \
  }

ORVAN_IMPLEMENT_IUNKNOWN(CXmlMetaBridge, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CXmlMetaBridge, IAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CXmlMetaBridge, IAssetMetadata)
ORVAN_IMPLEMENT_IUNKNOWN(CXmlMetaBridge, IAssetMetadata2)
ORVAN_IMPLEMENT_IUNKNOWN(CXmlMetaBridge, IExternalMetadata)

XML_BRIDGE_FORWARD(IPlugInModule, initialize, (IUnknown * host, IOptions* options), (host, options))
XML_BRIDGE_FORWARD(IPlugInModule, getUIName, (unsigned int language, unsigned short** name), (language, name))
XML_BRIDGE_FORWARD(IPlugInModule, getVersion, (unsigned int* version), (version))
XML_BRIDGE_FORWARD(IPlugInModule, showAboutDialog, (), ())
XML_BRIDGE_FORWARD(IPlugInModule, hasSetup, (), ())
XML_BRIDGE_FORWARD(IPlugInModule, showSetupDialog, (int* changed), (changed))

XML_BRIDGE_FORWARD(IAssetStore, countSupportedRelations, (unsigned int* count), (count))
XML_BRIDGE_FORWARD(IAssetStore, getIndSupportedRelation, (unsigned int index, _GUID* relation), (index, relation))
XML_BRIDGE_FORWARD(IAssetStore, getRelationNames,
                   (_GUID relation, unsigned int language, unsigned short** name, unsigned short** inverse),
                   (relation, language, name, inverse))
XML_BRIDGE_FORWARD(IAssetStore, readAssetInformation, (IAssetAccess * access, IAssetInformation* info), (access, info))
XML_BRIDGE_FORWARD(IAssetStore, createAssetRef, (IAssetAccess * access, IAssetRef** ref), (access, ref))
XML_BRIDGE_FORWARD(IAssetStore, createAssetRefFromStream, (IDataStream * stream, IAssetRef** ref), (stream, ref))
XML_BRIDGE_FORWARD(IAssetStore, createAssetAccess, (_GUID kind, unsigned int flags, IAssetAccess** access),
                   (kind, flags, access))
XML_BRIDGE_FORWARD(IAssetStore, browseForAsset, (unsigned int flags, unsigned short* prompt, IAssetAccess** access),
                   (flags, prompt, access))
XML_BRIDGE_FORWARD(IAssetStore, browseForMultipleAssets,
                   (unsigned int flags, unsigned short* prompt, IAssetAccessCollection** assets),
                   (flags, prompt, assets))
XML_BRIDGE_FORWARD(IAssetStore, canBrowseForAsset, (unsigned int flags), (flags))
XML_BRIDGE_FORWARD(IAssetStore, canBrowseForMultipleAssets, (unsigned int flags), (flags))
XML_BRIDGE_FORWARD(IAssetStore, createTempAssetAccess, (IAssetAccess * source, _GUID kind, IAssetAccess** temporary),
                   (source, kind, temporary))
XML_BRIDGE_FORWARD(IAssetStore, canCreateAssetRef, (), ())
XML_BRIDGE_FORWARD(IAssetStore, canConvertToAssetAccessCollection, (IUnknown * object, int* can), (object, can))
XML_BRIDGE_FORWARD(IAssetStore, convertToAssetAccessCollection, (IUnknown * object, IAssetAccessCollection** assets),
                   (object, assets))
XML_BRIDGE_FORWARD(IAssetStore, writeAssetInformation, (IAssetInformation * info, IAssetAccess* access), (info, access))

XML_BRIDGE_FORWARD(IAssetMetadata, readAssetInformation,
                   (IAssetAccess * access, void* context, unsigned int length, int mode, IAssetInformation* info),
                   (access, context, length, mode, info))
XML_BRIDGE_FORWARD(IAssetMetadata, writeAssetInformation,
                   (void* context, unsigned int length, int mode, IAssetInformation* info, IAssetAccess* access),
                   (context, length, mode, info, access))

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

XML_BRIDGE_FORWARD(IExternalMetadata, isExternalMetadata, (IAssetAccess * asset, int* is), (asset, is))
XML_BRIDGE_FORWARD(IExternalMetadata, getExternalMetadata, (IAssetAccess * asset, int create, IAssetAccess** sideCar),
                   (asset, create, sideCar))
