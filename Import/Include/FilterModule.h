// CFilterModule: the base class that every filter plug-in compiles in. A
// filter reads field values and previews out of the asset files of the
// formats it declares and may write metadata back into them; the filter
// manager creates every class registered under CATID_FilterModule
// (ComponentCategories.h, ProgID "Orvan.Filter.<name>.1") and drives it
// through IPlugInModule, IFilter1 to IFilter4, ISubFilter (IPlugInModule.h),
// IFieldSupport to IFieldSupport4 and ICategoryFieldSupport
// (IFieldSupport.h) and nothing else.
//
// A filter derives from CFilterModule, hands its version, field table and
// format table to the constructor, and overrides the virtuals of the
// operations it supports; every other operation gives the answer documented
// here. The nested interface parts hold no logic: each calls the virtual of
// the same name. The tables are borrowed, never copied or freed.
//
// Compiled into each filter plug-in (the FilterModule object library of
// Import/src, velmora_compile_filter_module in cmake/AppFolder.cmake), so
// that resource texts and the count of live objects are the plug-in's own.
// Takes no locks: the tables are constant, and the host and options are set
// once by initialize before any other call.

#ifndef FILTER_MODULE_H
#define FILTER_MODULE_H

#include <string>

#include "CFieldSupport.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"

class IDataStream;
class IPixmap;
class osFileSpec;

// One format of a filter: read-only data of the plug-in. A row's position in
// the table is its format index.
struct tFilterFormatEntry {
  // The default file-name extension without the dot, alternatives joined by
  // "/" ("docx/docm"); may be empty, never null.
  const char* extension;
  // The number of the format's display name among the plug-in's string
  // resources (200, 201, ... by habit).
  u32 uiNameString;
  // Macintosh file type and creator, as a rule four characters; may be
  // blank or empty, never null.
  const char* macType;
  const char* macCreator;
  // MIME-style identifier ("image/jpeg"), or null when the format has none.
  const char* formatIdentifier;
};

// The four bytes put before IPTC data taken from a resource fork when the
// caller asks for a header (CFilterModule::getAnpaHdlFromFileRsrc).
inline constexpr u8 g_kuiaAnpaHeader[4] = {0x1C, 0x01, 0x3C, 0x00};

// The empty XMP packet of CFilterModule::createEmptyXMPAsset: the packet
// wrapper around an empty x:xmpmeta element, in four lines without a final
// line feed. Its size, without the terminator, is kEmptyXMPPacketSize.
inline constexpr char g_kEmptyXMPPacket[] =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";
inline constexpr u32 kEmptyXMPPacketSize = sizeof g_kEmptyXMPPacket - 1;
static_assert(kEmptyXMPPacketSize == 123);

// 1 when `data` begin with an XMP packet header whose begin attribute holds
// the UTF-8 byte-order mark and whose id attribute is the packet
// wrapper's, each attribute quoted with apostrophes or double quotes;
// else 0.
int isXMPPacket(const u8* data, u32 length);

class CFilterModule : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The side of the square pixmaps getSystemIcon draws.
  static constexpr unsigned kSystemIconSize = 128;

  // Version 0, no fields and no formats; a filter built so gives its
  // formats with setSupportedFormats.
  CFilterModule();
  CFilterModule(u32 version, unsigned long fieldCount, const tFieldEntry3* fields, unsigned long formatCount,
                const tFilterFormatEntry* formats);
  // With a table of the category (keyword) fields the filter can fill.
  CFilterModule(u32 version, unsigned long fieldCount, const tFieldEntry3* fields, unsigned long formatCount,
                const tFilterFormatEntry* formats, unsigned long categoryFieldCount,
                const tFieldEntry3* categoryFields);
  ~CFilterModule() override;
  // Releases the options and the host, then deletes the object.
  void OnFinalRelease() override;

  // Replaces the format table; 0. A filter whose formats depend on its
  // settings calls it before the manager reads its formats.
  tResultCode setSupportedFormats(const tFilterFormatEntry* formats, unsigned long count);

  // ---- The operations of the interfaces, in slot order. Each answers a
  // result code (IUnknown.h) unless said otherwise.

  // 1.
  virtual int is76orLaterVersion();
  // Keeps one reference to `host` (the filter manager) and to `options`
  // (the filter's settings), releasing those it held; 0. A null host is
  // refused with kcomFailure, keeping what was held.
  virtual tResultCode initialize(IUnknown* host, IOptions* options);
  // kcomNotImplemented: every filter overrides it, as a rule with
  // getUIName(language, 100, name).
  virtual tResultCode getUIName(unsigned language, unsigned short** name);
  // The constructor's version.
  virtual tResultCode getVersion(unsigned* version);
  // kcomNotImplemented.
  virtual tResultCode showAboutDialog();
  // 1: no setup dialog. An override answers 0 when the filter has one.
  virtual tResultCode hasSetup();
  // *changed 0; kcomNotImplemented. An override sets *changed non-zero
  // when the filter's formats or their names may have changed.
  virtual tResultCode showSetupDialog(int* changed);

  // The field support over the field table (CFieldSupport.h): a field not
  // in the table gives kcomIndexOutOfRange, except from getFieldName, which
  // answers from the resources whether or not the table lists the field.
  virtual tResultCode countFields(unsigned* count);
  virtual tResultCode getIndFieldID(unsigned index, _GUID* field);
  virtual tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name);
  virtual tResultCode getFieldType(_GUID field, unsigned* type);
  virtual tResultCode countStringEnumValues(_GUID field, unsigned* count);
  virtual tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                            unsigned short** name, int* found);

  // The per-format queries give kcomIndexOutOfRange for an index not below
  // the format count.
  virtual tResultCode countSupportedFormats(unsigned* count);
  // The display name of the row in `language`, in language 0 when that is
  // empty; kcomFailure when it cannot be handed out.
  virtual tResultCode getIndSupportedFormat(unsigned index, unsigned language, unsigned short** name);
  virtual tResultCode getIndDefaultExtension(unsigned index, unsigned short** text);
  virtual tResultCode getIndDefaultMacType(unsigned index, unsigned short** text);
  virtual tResultCode getIndDefaultMacSignature(unsigned index, unsigned short** text);
  // Reading, writing, converting and previews: kcomNotImplemented until a
  // filter overrides them. readAssetInformation sets the values it finds
  // and answers 0 when the asset is of the format, and fails with an error
  // recorded otherwise; the manager goes on to the next format entry.
  virtual tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info);
  virtual tResultCode saveAssetInformation(IAssetAccess* asset, IAssetInformation* info);
  virtual tResultCode convertTo(IAssetAccess* source, unsigned formatIndex, IAssetAccess* destination);
  // `type` is the interface ID of the preview wanted; a filter answers
  // kcomNotImplemented for a type it cannot make.
  virtual tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                                 void** preview);
  // The answers of the forms without a format.
  virtual tResultCode hasSetup(unsigned formatIndex);
  virtual tResultCode showSetupDialog(unsigned formatIndex, int* changed);
  virtual tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset);
  // The category field support's IFieldSupport with one reference; it has
  // no fields without a category table. It lives inside the filter: the
  // caller releases it before the filter.
  virtual tResultCode getCategoryFieldSupport(IFieldSupport** support);
  // *priority 0; 0, for any index.
  virtual tResultCode getIndSupportedFormatPriority(unsigned index, int* priority);
  // The form of write-back the manager prefers; a filter that writes
  // metadata overrides this one.
  virtual tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset);
  // The row's format identifier, or an empty text when it has none.
  virtual tResultCode getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier);
  // The ISubFilter operations: kcomNotImplemented.
  virtual tResultCode readAssetInformationSubFilter(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info);
  virtual tResultCode writeAssetInformationSubFilter(IAssetInformation* info, unsigned formatIndex,
                                                     IAssetAccess* asset);
  virtual tResultCode getFieldFlags(_GUID field, unsigned* flags);
  // kcomNotImplemented.
  virtual tResultCode getDefaultMasterCategoryName(unsigned short** name);
  virtual tResultCode getValueInterpretation(_GUID field, unsigned* interpretation);
  // String `stringID` of the plug-in's resources in `language`, in language
  // 0 when that text is empty; an empty text is a valid answer. kcomFailure
  // when the copy cannot be made.
  virtual tResultCode getUIName(unsigned language, unsigned stringID, unsigned short** name);

  // ---- Services for derived filters (FilterModuleHelpers.cpp), in slot
  // order. They reach the filter manager through the host given to
  // initialize.

  virtual tResultCode getAssetAsFile(IAssetAccess* asset, int allowCopy, int* isTemporary, osFileSpec* path,
                                     IAssetAccess** fileAsset);
  virtual tResultCode callSubFilter(_GUID classID, IAssetAccess* asset, int write, IAssetInformation* info);
  // callSubFilter with CLSID_IPTCFilter (SubFilterClassIDs.h).
  virtual tResultCode callSubFilterIPTC(IAssetAccess* asset, int write, IAssetInformation* info);
  virtual tResultCode createAssetAccessFromHdl(unsigned char** data, IDataStream* resourceFork, IAssetAccess** asset);
  virtual tResultCode createAssetAccessFromPtr(void* data, const u64& size, IDataStream* resourceFork,
                                               IAssetAccess** asset);
  virtual tResultCode createAssetAccessFromStream(IDataStream* data, IDataStream* resourceFork, IAssetAccess** asset);
  // A new handle, the caller's, holding the data of the first 'ANPA'
  // resource of the asset's resource fork (MacResMgr.h), after
  // g_kuiaAnpaHeader when `withHeader` is nonzero; kcomFailure when the
  // fork does not open, has no such resource or the copy fails.
  virtual tResultCode getAnpaHdlFromFileRsrc(IAssetAccess* asset, int withHeader, unsigned char*** data);
  // Lets the IPTC sub-filter write `info` into a temporary asset over the
  // asset's 'ANPA' data and resource fork, and answers what it answered;
  // kcomFailure, with nothing written, when the asset has no 'ANPA'
  // resource or the temporary asset cannot be made.
  virtual tResultCode writeAnpaToRsrc(IAssetInformation* info, IAssetAccess* asset);
  // Sets the field to `text` when the information may set it; an empty
  // text, or a field that may not be set, does nothing and answers 0.
  // kcomFailure when a call into the information fails.
  virtual tResultCode setFieldString(IAssetInformation* info, _GUID field, CXString text);
  // The asset's resource fork in `mode` (IAssetAccess::getRsrcStream) with
  // one reference, and the asset's answer; with `silent` nonzero the
  // thread's errors are silenced for the call.
  virtual tResultCode getRsrcStream(IAssetAccess* asset, int mode, int silent, IDataStream** stream);
  // Sets g_fidFileFormat to the format's display name in language 0
  // (getIndSupportedFormat, so an override serves formats past the table)
  // and answers how that went; then, not changing the answer,
  // g_fidFormatIdentifier to the row's identifier, or, for a filter without
  // a format table, to getIndSupportedFormatIdentifier when that is not
  // empty. Each field only when the information may set it.
  virtual tResultCode setFileFormat(IAssetInformation* info, unsigned formatIndex);
  virtual tResultCode createEmptyXMPAsset(IAssetAccess** asset);
  // 0: no user interface can be shown. A filter that offers a setup dialog
  // only where one can be shown asks it.
  virtual int canShowUI();
  // The desktop's icon of the file type, drawn into a new kSystemIconSize
  // square pixmap over white (SystemFileIcons.h): the type is the asset's
  // name extension, else `extension`, and the format identifier (MIME
  // type) of the format-table row with that extension, else with
  // `macType`; a type the icon theme has no icon of gets the generic icon
  // of its media type. The creator is not used, nor is a file made.
  // kcomFailure when no icon is found or drawn.
  virtual tResultCode getSystemIcon(IAssetAccess* asset, const char* extension, const char* macType,
                                    const char* macCreator, IPixmap** icon);
  virtual tResultCode getFileAssetFromInfo(IAssetAccess* asset, const char* extension, const char* macType,
                                           const char* macCreator, int* isTemporary, osFileSpec* path,
                                           IAssetAccess** fileAsset);

  // The thumbnail of the asset `folder` from the thumbnail cache of the
  // folder that holds it, by the compound-document filter
  // (ICompoundDocumentFilter.h) the filter manager has loaded, with the
  // thread's errors silenced; kcomFailure when a step fails.
  tResultCode getThumbnailFromThumbsDB(IAssetAccess* folder, IPixmap** thumbnail);
  // The path of the file that `asset` itself is (a file store's access,
  // or one naming its file's access): false for any other asset. Unlike
  // getAssetAsFile, it takes any asset, not only one the filter manager
  // handed in, and never makes a copy.
  static bool pathOfFileAsset(IAssetAccess* asset, osFileSpec* path);
  // The asset's data stream in `mode` (0 read, 1 write), or null, with the
  // thread's errors silenced: a caller asking whether the data are its
  // format reports a failure in its own terms, or not at all.
  static CInterfacePtr<IDataStream> dataStreamOf(IAssetAccess* asset, int mode = 0);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode getVersion(unsigned* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport2, IFieldSupport2)
  tResultCode getFieldFlags(_GUID field, unsigned* flags) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport2)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport3, IFieldSupport3)
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport3)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport4, IFieldSupport4)
  tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport4)

  ORVAN_BEGIN_INTERFACE_PART(IFilter1, IFilter1)
  tResultCode countSupportedFormats(unsigned* count) override;
  tResultCode getIndSupportedFormat(unsigned index, unsigned language, unsigned short** name) override;
  tResultCode getIndDefaultExtension(unsigned index, unsigned short** text) override;
  tResultCode getIndDefaultMacType(unsigned index, unsigned short** text) override;
  tResultCode getIndDefaultMacSignature(unsigned index, unsigned short** text) override;
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  tResultCode saveAssetInformation(IAssetAccess* asset, IAssetInformation* info) override;
  tResultCode convertTo(IAssetAccess* source, unsigned formatIndex, IAssetAccess* destination) override;
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  tResultCode hasSetup(unsigned formatIndex) override;
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) override;
  ORVAN_END_INTERFACE_PART(IFilter1)

  ORVAN_BEGIN_INTERFACE_PART(IFilter2, IFilter2)
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;
  ORVAN_END_INTERFACE_PART(IFilter2)

  ORVAN_BEGIN_INTERFACE_PART(IFilter3, IFilter3)
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;
  ORVAN_END_INTERFACE_PART(IFilter3)

  ORVAN_BEGIN_INTERFACE_PART(IFilter4, IFilter4)
  tResultCode getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) override;
  ORVAN_END_INTERFACE_PART(IFilter4)

  ORVAN_BEGIN_INTERFACE_PART(ISubFilter, ISubFilter)
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;
  ORVAN_END_INTERFACE_PART(ISubFilter)

  ORVAN_BEGIN_INTERFACE_PART(ICategoryFieldSupport, ICategoryFieldSupport)
  tResultCode getCategoryFieldSupport(IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(ICategoryFieldSupport)

 protected:
  // What initialize gave, without a reference added; null before.
  IUnknown* host() const { return m_host; }
  IOptions* options() const { return m_options; }

 private:
  // A field support built into the filter object. It keeps its own count,
  // which starts with the filter's reference; a caller that releases more
  // than it took leaves it in place for the filter to destroy.
  class CMemberFieldSupport final : public CFieldSupport {
   public:
    using CFieldSupport::CFieldSupport;
    void OnFinalRelease() override {}
  };

  // The row of a format index, or null past the table.
  const tFilterFormatEntry* formatAt(unsigned index) const;
  // A new UTF-16 copy of a text of the row of `index`.
  tResultCode handOutFormatText(unsigned index, const char* tFilterFormatEntry::*text, unsigned short** out) const;

  IOptions* m_options = nullptr;
  IUnknown* m_host = nullptr;
  CMemberFieldSupport m_fieldSupport;
  CMemberFieldSupport m_categoryFieldSupport;
  // The format identifier of the first row of the format table with the
  // extension (compared without case), else of the first with the Mac
  // type; empty when none has.
  std::string formatIdentifierOf(const std::string& extension, const std::string& macType) const;

  u64 m_formatCount;
  const tFilterFormatEntry* m_formats;
  u32 m_version;
};

#endif  // FILTER_MODULE_H
