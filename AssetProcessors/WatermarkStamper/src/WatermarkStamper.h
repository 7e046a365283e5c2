// CWatermarkStamper: the watermark processor component. It takes one
// raster asset (JPEG, TIFF, BMP, PNG, PCX, GIF or Scitex CT), stamps an
// image and/or a text watermark onto its pixels and writes the result as a
// new asset of the same format, name, Macintosh type and creator into a
// destination container. The stamped pixels are written by the pixel
// converter (IPixelAssetConvert), which the asset-store manager gives, with
// the source's IPTC and XMP; a PNG source's text chunks are carried over.
//
// Created by class ID through the component registry and driven through
// the generic processor interfaces; initialize must run first. It keeps no
// state between calls besides the options and the manager. It shows no
// dialog. Interface operations answer 0 or 0x80000008 (kcomFailure) unless
// said otherwise, and never throw.

#ifndef WATERMARKSTAMPER_WATERMARK_STAMPER_H
#define WATERMARKSTAMPER_WATERMARK_STAMPER_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "WatermarkParameters.h"
#include "intf_IOptions.h"

// {B7CEE547-6506-43C7-A29F-DCC627D1FDBD}
inline constexpr _GUID CLSID_WatermarkStamper = {
    0xB7CEE547, 0x6506, 0x43C7, {0xA2, 0x9F, 0xDC, 0xC6, 0x27, 0xD1, 0xFD, 0xBD}};
// The preference key of the last parameters, the text form of
// {DFFAA0AB-3063-4D16-8702-34298DD91555}.
inline constexpr char g_oidLastParamters[] = "{DFFAA0AB-3063-4D16-8702-34298DD91555}";

class CWatermarkStamper : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CWatermarkStamper)
 public:
  CWatermarkStamper();
  ~CWatermarkStamper() override;
  CWatermarkStamper(const CWatermarkStamper&) = delete;
  CWatermarkStamper& operator=(const CWatermarkStamper&) = delete;

  // Keeps `options` and the host's asset-store manager (replacing what an
  // earlier call gave); kcomFailure when the host has none.
  tResultCode initialize(IUnknown* host, IOptions* options);

  // A stamped copy of `source` in `container` as the parameter string
  // says. An empty string fails (error 51012 when no user interface may
  // be shown), and so does one with a refused item.
  tResultCode convertAssetInContainer(IAssetAccess* source, IAssetInformation* information, const CXString& parameters,
                                      IAssetAccess* container, IAssetAccess** out);
  // The same with the settings of an options pack; *done 1 on success.
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* information, IPackSDK* parameters,
                           IAssetAccess* container, int* done, IAssetAccess** out);
  // The road of a run: 1 with the destination in *out (one reference), or
  // 0 with no destination left behind.
  int processAssetInContainer(IAssetAccess* source, const watermark::CParameters& parameters,
                              IAssetInformation* information, IAssetAccess* container, IAssetAccess** out);

  // The destination's name (the source's original name, else its name in
  // its container), extension (the text after the last dot but a leading
  // one, or empty), Macintosh type and creator (empty when unknown). Each
  // text is new, for the caller to free; null outputs are skipped.
  tResultCode getDestinationInfo(IAssetAccess* source, unsigned short** name, unsigned short** extension,
                                 unsigned short** type, unsigned short** creator);
  static tResultCode getDestinationInfoByName(const CXString& sourceName, const CXString& sourceType,
                                              const CXString& sourceCreator, unsigned short** name,
                                              unsigned short** extension, unsigned short** type,
                                              unsigned short** creator);
  // A new asset without data in `container`, named as getDestinationInfo
  // says, with one reference; 0 with *out null on failure.
  int createDestinationAsset(IAssetAccess* source, IAssetAccess* container, IAssetAccess** out);

  // The parameters as the last ones used (the image by path), under
  // g_oidLastParamters.
  int saveOptionsToPrefs(const watermark::CParameters& parameters);
  // The last parameters, or the defaults when none are stored (1 then as
  // well).
  int loadOptionsFromPrefs(watermark::CParameters* parameters);
  // No dialog exists: always false.
  bool showParameterDialog(const watermark::CParameters& current, watermark::CParameters* parameters);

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

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* parameters, int unread,
                           IAssetAccess* destination, int interactive, int* done, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

 private:
  void OnFinalRelease() override;

  // The image watermark of the parameters, scaled to `width` x `height`
  // as the scale flags say; null when it cannot be had.
  CInterfacePtr<IPixmap> watermarkImage(const watermark::CParameters& parameters, u32 width, u32 height);

  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
};

#endif  // WATERMARKSTAMPER_WATERMARK_STAMPER_H
