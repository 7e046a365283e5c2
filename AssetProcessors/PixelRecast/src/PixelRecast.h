// CPixelRecast: the pixel converter component. Other components create it
// by class ID (as a rule through the asset-store manager, which initialises
// it as one of its modules) and have it turn an asset, or a pixmap they
// hold, into an image file as a parameter string (Parameters.h) says, with
// the item's IPTC and XMP embedded. It keeps no conversion state between
// calls, so one object serves several threads at once; only the interfaces
// that initialize sets are held. It shows no dialog: the dialog operations
// parse what they are given and fail.
//
// The conversion entry points are in PixelRecastConversion.cpp, the two
// halves of remote conversion (RemoteConversion.h) in
// PixelRecastRemote.cpp. Interface operations answer 0 or 0x80000008
// (kcomFailure) unless said otherwise.

#ifndef PIXELRECAST_PIXEL_RECAST_H
#define PIXELRECAST_PIXEL_RECAST_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IParametersDialog.h"
#include "IPixelAssetConvert.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "IRemoteModule.h"
#include "intf_IOptions.h"

struct tPixelSize;

class CParameters;
struct tConversionRequest;
class IPack;
class IPixmap;

class CPixelRecast : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPixelRecast)
 public:
  CPixelRecast();
  ~CPixelRecast() override;
  CPixelRecast(const CPixelRecast&) = delete;
  CPixelRecast& operator=(const CPixelRecast&) = delete;

  // Takes the host's managers and remote module access, each replacing
  // what an earlier call gave; the first the host lacks ends the call with
  // kcomFailure (and leaves that one and the later ones unset).
  tResultCode initialize(IUnknown* host, IOptions* options);

  // ---- Conversion entry points (PixelRecastConversion.cpp)

  // A new asset in `container` holding `source` converted. An empty
  // parameter string fails: when interactive because there is no dialog
  // to ask, else with error 51012. On any failure after the asset was made
  // it is deleted again.
  tResultCode convertAssetInContainer(IAssetAccess* source, IAssetInformation* information, const CXString& parameters,
                                      IAssetAccess* container, int interactive, IAssetAccess** out);
  // The destination asset of converting `source`, made in `container`
  // without data, with one reference.
  tResultCode createDestinationAsset(IAssetAccess* source, const CXString& parameters, IAssetAccess* container,
                                     IAssetAccess** out);
  // The name, extension, Macintosh type and creator of the asset that a
  // conversion of `source` (named by its original name, else its name in
  // its container), or of a source named `name`, creates: the format's
  // extension replaces an extension of at most four characters, a name
  // without one stays as it is. Each text is new, for the caller to free;
  // null outputs are skipped.
  tResultCode getDestinationInfo(IAssetAccess* source, const CXString& parameters, unsigned short** name,
                                 unsigned short** extension, unsigned short** type, unsigned short** creator);
  tResultCode getDestinationInfoByName(const CXString& sourceName, const CXString& parameters, unsigned short** name,
                                       unsigned short** extension, unsigned short** type, unsigned short** creator);
  // convertAssetInContainer with the pack's 'Parm' (the default parameters
  // when missing or empty); *done 1 on success.
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* information, IPackSDK* parameters,
                           IAssetAccess* container, int interactive, int* done, IAssetAccess** out);
  // `pixmap` (an IPixmap or IICCPixmap, which stays the caller's) written
  // into `destination` from position 0, which is cut to what is written.
  tResultCode writePixmapToStream(IUnknown* pixmap, IAssetInformation* information, IDataStream* iptc,
                                  IDataStream* xmp, const CXString& parameters, IDataStream* destination);
  tResultCode writePixmapToAsset(IUnknown* pixmap, IAssetInformation* information, IDataStream* iptc,
                                 IDataStream* xmp, const CXString& parameters, IAssetAccess* destination);

  // Reads 'Parm' and 'View' of `out` and parses them; always kcomFailure,
  // since no dialog exists.
  tResultCode showDialog(IPackSDK* out);

  // ---- Remote conversion (PixelRecastRemote.cpp)

  // The server half: the request of `request` (RemoteConversion.h)
  // answered with a stream over a temporary file of the converted asset,
  // removed at the stream's last release. Only requests to
  // CLSID_PixelRecast are taken, one at a time per object; a request that
  // readConversionRequest refuses, or whose asset lies on another machine,
  // fails with no reply.
  tResultCode handleOpenDataStream(const _GUID& moduleClassID, IDataStream* request, IDataStream** reply);
  // handleOpenDataStream with the reply copied into `answer`, which then
  // holds exactly it.
  tResultCode handleMessage(const _GUID& moduleClassID, IDataStream* request, IDataStream* answer);
  // The client half (callRemoteModule of RemoteConversion.h) through this
  // object's managers and remote modules; `asset` is the one the item
  // stands for, which travels as the item's reference. 1 or 0.
  int callRemoteModule(IAssetAccess* asset, IAssetInformation* information, const CXString& parameters,
                       IDataStream* output);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert2, IAssetConvert2)
  tResultCode convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info, unsigned short* parameters,
                                      IAssetAccess* container, IAssetAccess** converted) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert3, IAssetConvert3)
  tResultCode getParameters(unsigned short** parameters) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert4, IAssetConvert4)
  tResultCode getDestinationInfo(IAssetAccess* asset, unsigned short* parameters, unsigned short** name,
                                 unsigned short** extension, unsigned short** type, unsigned short** creator) override;
  tResultCode getDestinationInfoByName(unsigned short* sourceName, unsigned short* parameters, unsigned short** name,
                                       unsigned short** extension, unsigned short** type,
                                       unsigned short** creator) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert4)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler, IRemoteHandler)
  tResultCode handleMessage(_GUID moduleClassID, unsigned short* address, IDataStream* request,
                            IDataStream* answer) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler2, IRemoteHandler2)
  tResultCode handleOpenDataStream(_GUID moduleClassID, unsigned short* address, IDataStream* request, int write,
                                   IDataStream** stream) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler2)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog3, IParametersDialog3)
  tResultCode hasCustomizedDialog(int* has) override;
  tResultCode showCustomizedDialog(IPackSDK* in, IPackSDK* out, unsigned short* title) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int unread,
                           IAssetAccess* destination, int interactive, int* done, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

  ORVAN_BEGIN_INTERFACE_PART(IPixelAssetConvert, IPixelAssetConvert)
  tResultCode writePixmapToAsset(IICCPixmap* pixmap, IAssetInformation* information, IDataStream* iptc,
                                 IDataStream* xmp, const CXString& parameters, IAssetAccess* destination) override;
  tResultCode writePixmapToStream(IICCPixmap* pixmap, IAssetInformation* information, IDataStream* iptc,
                                  IDataStream* xmp, const CXString& parameters, IDataStream* destination) override;
  tResultCode createDestinationAsset(IAssetAccess* source, const CXString& parameters, IAssetAccess* container,
                                     IAssetAccess** out) override;
  ORVAN_END_INTERFACE_PART(IPixelAssetConvert)

 private:
  void OnFinalRelease() override;

  // The parameter string under 'Parm' of a pack (null or without the key:
  // empty).
  static CXString parameterTextOf(IPack* pack);

  // The source's preview (colour-managed where UseICM asks and the
  // preview fits) converted with the item's information, or with what the
  // filters read of the asset; when the output is smaller than half the
  // picture, a preview decoded at the smallest scale that still holds it.
  // 1 or 0.
  int convertLocalAsset(IAssetAccess* source, IAssetInformation* information, IDataStream* iptc, IDataStream* xmp,
                        const CParameters& parameters, IDataStream* output);
  // The pipeline over `pixmap` with the information's resolutions and
  // metadata blocks and the preferences' transparency grid; sizes resolve
  // against `reducedFrom` when the pixmap is a reduction of a picture of
  // that size. 1 or 0.
  int convertLocalPixmap(IPixmap* pixmap, IAssetInformation* information, IDataStream* iptc, IDataStream* xmp,
                         const CParameters& parameters, IDataStream* output, const tPixelSize* reducedFrom);
  // The preview the conversion reads, with one reference; null when none.
  // `width` asks the filters for a preview of at least that width (0: the
  // full size). A colour-managed one is read through a temporary-file copy
  // that answers IPixmap as well.
  CInterfacePtr<IPixmap> previewOf(IAssetAccess* source, const CParameters& parameters, unsigned width);
  // Sets the grid of `parameters` from the application preferences, or
  // turns it off when they cannot be had.
  void takeTransparencyGrid(CParameters* parameters);
  // The conversion of a request read, under the server lock.
  tResultCode handleConvertLocal(const tConversionRequest& request, IDataStream** reply);

  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
  CInterfacePtr<IFilterMgr> m_filterMgr;
  CInterfacePtr<IRemoteModule> m_remoteModule;
  CInterfacePtr<IRemoteModule4> m_remoteModule4;
  // Serialises the server half of remote conversion on this object.
  CCthSimpleLock m_serverLock;
};

#endif  // PIXELRECAST_PIXEL_RECAST_H
