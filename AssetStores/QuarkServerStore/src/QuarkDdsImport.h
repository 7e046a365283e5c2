// CQuarkDdsImport: the filter of the QuarkServerStore plug-in for
// QuarkXPress project files. It does not read the project itself: each
// call uploads the file to the configured document server through a
// server document of its own (QuarkDDSDocument.h) and takes the project's
// information, text and first page from the server's answers; the server
// copy is deleted when the document goes. No state is kept between calls
// beyond the host and the options, so one filter serves any number of
// threads.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_IMPORT_H
#define QUARK_SERVER_STORE_QUARK_DDS_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class CQuarkDDSDocument;

// {55EC95D0-B152-47D0-8E30-BDFAF0227F97}
inline constexpr _GUID CLSID_QuarkDdsImport = {
    0x55EC95D0, 0xB152, 0x47D0, {0x8E, 0x30, 0xBD, 0xFA, 0xF0, 0x22, 0x7F, 0x97}};

class CQuarkDdsImport final : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CQuarkDdsImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CQuarkDdsImport();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;
  // 1: no setup; there is no dialog (0x80000001).
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  // Not a project (or a format other than 0): 0x80000008 without an error
  // and without asking the server. Otherwise the file format, then, when a
  // server is set up and takes the upload, the project's information, its
  // text and a thumbnail of the first page of the first layout, each as
  // far as the server answers; 0.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap only (else 0x80000001, before the file is looked at): the
  // project's pages as one multi-page picture at full size, the first page
  // of the first layout shown. The project stays on the server until the
  // caller releases the preview. 0x80000008 when there is no project,
  // server or picture (out of memory: error 1000).
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset is a QuarkXPress project and the format 0, with
  // errors silenced.
  bool quickTest(IAssetAccess* asset, unsigned formatIndex);
  // The first page of the first layout, bounded by the thumbnail-size
  // option (256 pixels when it is absent, unreadable or not positive), as
  // the record's thumbnail.
  void setThumbnail(IAssetAccess* asset, CQuarkDDSDocument* document, IAssetInformation* info);
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_IMPORT_H
