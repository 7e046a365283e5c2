// The formats of the configurable filter: definitions an administrator
// makes (a name, a file name extension, a Macintosh file type, a format
// identifier, a thumbnail image, external commands that write a preview),
// kept in the filter's options (IOptions):
//
//   {57473960-0F6F-11D3-A016-0000C0E166DC}  binary   the definition IDs in
//       format order, 16-byte GUIDs in the host's memory layout (a size
//       remainder is ignored)
//   {9A6853F1-6A30-11D5-A0D3-0080AD783050}  integer  0: the list is to be
//       read again; set to 1 after each reading
//   <definition ID>                         binary   the definition, a
//       record pack in the byte order of the host that saved it:
//
//   'name' 'extn' 'type'      string  required
//   'FFID'                    string  format identifier, when not empty
//   'thmb'                    'Byte'  JPEG or PNG thumbnail, when present
//   'eapp'                    Bool    the external application is used
//   'cmdW' 'cmdM' 'cmdL' 'cmdS' string  the commands of Windows, Macintosh,
//                                     Linux and Solaris (CExternalCommands.h)
//   'lckW' 'lckM' 'lckL' 'lckS' Bool  their lock flags, when set
//
// A definition deleted is overwritten by a single 0 byte; its ID stays in
// the list. Definitions and the list are reference counted and each guarded
// by its own recursive lock, held for the whole of an operation (the run of
// an external command included). Operations answer 1 for success and 0 for
// failure; those that need the options record error 51012 without them.

#ifndef CONFIGURABLE_IMPORT_GENERIC_FORMAT_H
#define CONFIGURABLE_IMPORT_GENERIC_FORMAT_H

#include <vector>

#include "CCthRecursiveLock.h"
#include "CExternalCommands.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetStoreMgr;
class IOptions;
class IPixmap;

// {57473960-0F6F-11D3-A016-0000C0E166DC}
inline constexpr _GUID kGenericFormatIDListOption = {
    0x57473960, 0x0F6F, 0x11D3, {0xA0, 0x16, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {9A6853F1-6A30-11D5-A0D3-0080AD783050}
inline constexpr _GUID kGenericFormatListReadOption = {
    0x9A6853F1, 0x6A30, 0x11D5, {0xA0, 0xD3, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class CGenericFormat : public virtual CObjectHeap {
 public:
  // A definition bound to `options` (may be null), with one reference; 0
  // with error 1000 when memory runs out.
  static int newObject(IOptions* options, CGenericFormat** out);

  void initialize(IOptions* options);
  // A new ID, empty texts, no thumbnail, no external application or
  // commands; newly created.
  int createNew();
  // Reads the definition stored under `id`, or, when there is none, the
  // one a host of the other byte order stored under the ID with its first
  // three parts byte-reversed (whose ID the definition keeps). The texts
  // are taken as read; thumbnail, external application, commands and locks
  // only when every key read. 0 when a required key is missing or a read
  // fails.
  int load(const _GUID& id);
  // Stores the definition under its ID in host order.
  int save();
  // Overwrites the stored definition with a single 0 byte.
  int deleteFormat();
  void reset() override;

  _GUID getID();
  CXString getName();
  CXString getExtension();
  CXString getFileType();
  CXString getFileFormatIdentifier();
  int useExternalApplication();
  CXString getExternalCommand(int platform);
  int getLockExternalCommand(int platform);
  // A copy of the thumbnail's bytes; empty without one.
  std::vector<unsigned char> getCustomThumbnailData();
  int isNewlyCreated();
  int hasChanged();

  // Each marks the definition changed when the value differs.
  int setName(const CXString& name);
  int setExtension(const CXString& extension);
  int setFileType(const CXString& type);
  int setFileFormatIdentifier(const CXString& identifier);
  int setUseExternalApplication(int use);
  int setExternalCommand(int platform, const CXString& command);
  int setLockExternalCommand(int platform, int lock);
  // The thumbnail's bytes (empty: none); a thumbnail turns the external
  // application off.
  int setCustomThumbnailData(const std::vector<unsigned char>& data);

  // The thumbnail decoded: JPEG (more than 4 bytes from FF D8 FF) or PNG.
  int getCustomThumbnail(IPixmap** pixmap);
  // The file type after "$PREVIEW" in the running platform's command; 0
  // when the command has no "$PREVIEW".
  int getPreviewFileType(CXString* type);
  // Runs the command for `asset` with the preview and metadata files
  // (either may be null).
  int getExternalInfo(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* preview, IAssetAccess* metadata);
  // The bound options with a reference (when asked for); 0 with error
  // 51012 without them.
  int checkConsistency(IOptions** options);

 private:
  CGenericFormat();
  ~CGenericFormat() override = default;
  // Stores a text field, marking a change.
  int setText(CXString* field, const CXString& text);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IOptions> m_options;
  _GUID m_id = NULL_GUID;
  CXString m_name, m_extension, m_fileType, m_identifier;
  std::vector<unsigned char> m_thumbnail;
  int m_useExternalApplication = 0;
  CExternalCommands m_commands;
  int m_newlyCreated = 0;
  int m_changed = 0;
};

// The definitions in format order.
class CGenericFormatList {
 public:
  // Without `force`, keeps the list unless the options' list flag is 0 (or
  // cannot be read). Otherwise reads every definition of the ID list, in
  // order, passing over one that cannot be loaded (deleted or damaged), and
  // sets the list flag to 1. Nothing without options.
  void load(IOptions* options, int force);
  unsigned size();
  // Definition `index` with a reference; 0 past the end.
  int get(unsigned index, CGenericFormat** format);
  void clear();

 private:
  CCthRecursiveLock m_lock;
  std::vector<CInterfacePtr<CGenericFormat>> m_formats;
};

#endif  // CONFIGURABLE_IMPORT_GENERIC_FORMAT_H
