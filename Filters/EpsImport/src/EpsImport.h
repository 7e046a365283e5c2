// CEpsImport: the filter of Encapsulated PostScript and Illustrator files
// (the EpsImport plug-in). It never runs PostScript: it reads the header
// comments (flt_EPS.h) into the page size, resolution, colour, fonts,
// custom colours, required files, creator and copyright; hands the IPTC
// record of the Photoshop resources (else of the resource fork) and the
// XMP packet to the IPTC and XMP sub-filters; takes the thumbnail and the
// preview from the images such files carry (EpsPreview.h) or from a
// 'PICT' resource of the resource fork (MacPictPixmap.h), else has
// Ghostscript draw the first page (GhostscriptPage.h); and reports the
// files a document needs as its contained assets. PostScript documents
// that are not encapsulated are read the same way, as a format of their
// own; a file that does not end as the conventions require, or that
// Ghostscript cannot draw, gets a read problem (AssetInformationText.h). One plate of a DCS set
// is refused (error 2000): the set is cataloged through its main file.
// The catalog's IPTC and XMP values go back into the file's Photoshop
// block and XMP packet (EpsImportWrite.cpp).
//
// Every operation works on its own reader, header record and information
// (EPSInformation.h); the filter keeps only the base class's host and
// options, so calls from several threads at once are safe.

#ifndef EPS_IMPORT_H
#define EPS_IMPORT_H

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "EPSInformation.h"
#include "EPSSetupValues.h"
#include "FilterModule.h"
#include "flt_EPS.h"

class IAssetAccess;
class IAssetInformation;
class IDataStream;
class IPixmap;

// The format indexes of the format table: Encapsulated PostScript (DOS EPS
// files and those whose first line names their EPSF version), Illustrator
// documents (by their creator), other PostScript.
enum : unsigned { kepsFormatEPS = 0, kepsFormatIllustrator = 1, kepsFormatPostScript = 2 };

class CEpsImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CEpsImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {098021E9-8F63-11D2-8E16-008048FDADA5}
  static constexpr _GUID guid = {0x098021E9, 0x8F63, 0x11D2, {0x8E, 0x16, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};

  CEpsImport();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  using CFilterModule::hasSetup;
  using CFilterModule::showSetupDialog;
  // 1 for every format.
  tResultCode hasSetup(unsigned formatIndex) override;
  // 0x80000001: this system has no setup dialog.
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  // 1 for every index.
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;

  // 0 when the asset's data are of format `formatIndex`: index 1 takes a
  // PostScript file whose first 512 bytes name an Illustrator creator at
  // offsets 10 to 479, index 0 another that is Encapsulated PostScript,
  // index 2 any other; else 0x80000008. Runs silently. *isDosEps (may be
  // null) tells whether a DOS EPS header leads the data.
  static tResultCode quickTest(IAssetAccess* asset, unsigned formatIndex, int streamMode, int* isDosEps);
  // The fields of the file, its IPTC and XMP data, thumbnail, document
  // text and contained assets: 0, or 0x80000008 for a file of another
  // format or one plate of a DCS set (error 2000). A missing thumbnail,
  // IPTC record, XMP packet or text is no failure.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap (the page fitted into `width` x `height`, or at its own
  // resolution when either is 0) or IID_IColorSyncPixmap (the full image
  // in its source colours, with the file's embedded profile) in *preview
  // with one reference; 0x80000001 for another interface, 0x80000008 when
  // no image can be had.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // The settings in the filter's options; defaults are written back for
  // those missing.
  void loadSettings(IOptions* options, CEPSSetupValues* values);
  void saveSettings(IOptions* options, const CEPSSetupValues& values);

  // Writes the item's IPTC values (not of Illustrator files) into the file's
  // Photoshop block and its XMP values into the file's XMP packet, in
  // place, and corrects a DOS EPS header. A file without such a block or
  // packet gets none. 0, also when nothing needed writing; 0x80000008 when
  // the file cannot be read, holds places that do not fit it, or a write
  // failed, which leaves the file's bytes as they were. The former
  // modification date comes back after a change unless oidUpdateDate says
  // otherwise. The caller holds the asset for writing.
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;
  // Replaces the packet the parse found in the data `reader` reads (with
  // its "%begin_xml_packet:" line, when it has one) by the one the XMP
  // sub-filter writes into a copy held in a temporary file: 1 when
  // replaced; 0 when nothing changed or it failed, the file then as it was.
  int writeXMP(CPSData* reader, epsInfoRec* record, int isDosEps, IAssetInformation* info);
  // Adds `change` to the PostScript length of the DOS EPS header at the
  // stream's start, and to the metafile and TIFF offsets that lie behind
  // the PostScript section's; the checksum stays. 1, also for a change of
  // 0; 0 without such a header or when a value would leave 32 bits.
  static int writeNewDosHeader(IDataStream* stream, int64 change);

  // The common parse: refuses a DCS plate (error 2000), opens `reader` on
  // the asset and parses the header into `record`, reads a DCS set's
  // resolution from its first plate, and fills `information`. 0, or
  // 0x80000008 with the reader closed.
  tResultCode getInformation(IAssetAccess* asset, CEPSInformation* information, epsInfoRec* record, CPSData* reader,
                             int streamMode);

  // The 'PICT' resource 256, else 130, else the first one, rendered: 0
  // with one reference in *out, or 0x80000008.
  static tResultCode getPICTThumbnail(IAssetAccess* asset, const CEPSInformation& information, IPixmap** out);
  // 'PICT' resource 9080 rendered into the thumbnail field: 0, or
  // 0x80000008 when there is none.
  static tResultCode getDefaultThumbnail(IAssetAccess* asset, IAssetInformation* info);
  // The first 'TEXT' resource (MacRoman) as the document text, as the
  // settings say: 1 when set, else 0.
  int getNotes(IAssetAccess* asset, const CEPSSetupValues& settings, IAssetInformation* info);

  // True when the plate processor names another asset as the main file
  // of the set `asset` belongs to.
  static bool isDCSSeparation(IAssetAccess* asset, const CEPSInformation& information);
  // The first plate of the set whose main file is `asset`: 0 with one
  // reference in *plate, or 0x80000008.
  static tResultCode getSeparationDCS(IAssetAccess* asset, const CEPSInformation& information, IAssetAccess** plate);
  // The resolution and colour class from the plate's "%ImageData:" line.
  static void readInfoFromSeparation(IAssetAccess* plate, epsInfoRec* record);
  // Columns and rows over the page size into the resolutions, the depth
  // and mode into the colour class. A page side of 0 leaves its
  // resolution unset.
  static void readPhotoshopImageInfo(u8* line, epsInfoRec* record);

  // The IPTC data of the Photoshop resources, with the 4-byte header when
  // asked, else those of the resource fork, in a new handle of the
  // caller's: 1, or 0 when there are none.
  int getAnpaHdl(IAssetAccess* asset, const epsInfoRec& record, int withHeader, unsigned char*** out);
  // The length-prefixed names of `names` joined with `separator`.
  static void convertPascalStringsToCXStrings(unsigned char** names, const char* separator, CXString* text);
  // Hands the files `names` lists, resolved beside the asset, to the
  // information's IReferencedAssets. 0, or 0x80000008.
  tResultCode setReferencedAssets(IAssetAccess* asset, IAssetInformation* info, const CXString& names);

 protected:
  ~CEpsImport() override = default;

 private:
  struct tWriteBack;
  // The writes of writeAssetInformation into the parsed file; false on a
  // failure.
  bool writeInto(IAssetAccess* asset, unsigned formatIndex, int isDosEps, IAssetInformation* info, bool* changed);
  bool writeIPTC(IAssetAccess* asset, tWriteBack& write, IAssetInformation* info);
  void readIPTC(IAssetAccess* asset, const epsInfoRec& record, IAssetInformation* info);
  void readXMP(CPSData* reader, const epsInfoRec& record, IAssetInformation* info);
  // The fields of the record and the information.
  void transferData(IAssetAccess* asset, const epsInfoRec& record, const CEPSInformation& information,
                    IAssetInformation* info);
  // The document's title, author (for whom it was made), creation date and
  // page count of its header (EpsDocument.cpp).
  void transferDocumentValues(const epsInfoRec& record, IAssetInformation* info);
  // A read problem when the PostScript section does not end with the
  // "%%EOF" line that the conventions require: the file has been cut
  // short.
  void checkEnding(CPSData* reader, IAssetInformation* info);
  // The first page drawn by Ghostscript fitted into `width` x `height`,
  // for a file without a picture of its own: 1 with one reference in
  // *out, or 0. When `info` is given, a file Ghostscript cannot draw gets
  // a read problem that says why.
  int drawWithGhostscript(IAssetAccess* asset, unsigned formatIndex, const CEPSInformation& information, unsigned width,
                          unsigned height, IPixmap** out, IAssetInformation* info);
  void setICCProfileName(const epsInfoRec& record, IAssetInformation* info);
  tResultCode getThumbnail(IAssetAccess* asset, unsigned formatIndex, epsInfoRec* record, CPSData* reader,
                           const CEPSInformation& information, IAssetInformation* info);
  void setText(IAssetInformation* info, const _GUID& field, const u8* pascal);
};

#endif  // EPS_IMPORT_H
