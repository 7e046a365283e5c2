// CAssetParserServer: the stream through which the vault server lists one
// folder to a client's parser (request 17). Each entry is the text "A" +
// name for an asset folder or "C" + name for a folder or container, coded
// against the previous entry's text:
//   byte 0: p, the leading bytes shared with the previous text (<= 255)
//   byte 1: s, the trailing bytes shared with it (<= 255)
//   bytes 2-3: m, big-endian, the length of the middle
//   m bytes: the middle
// The text is the previous one's first p bytes, the middle and the
// previous one's last s bytes, in UTF-8; four zero bytes end the list.
// The list is made lazily, one folder entry per refill, and can only be
// read front to back.

#ifndef VAULT_STORE_ASSET_PARSER_SERVER_H
#define VAULT_STORE_ASSET_PARSER_SERVER_H

#include <string>

#include "COrvanTarget.h"
#include "IDataStream.h"
#include "VaultFunctionsU.h"

class CVaultServer;

class CAssetParserServer : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // Flag bit of 'PaFl': list only folders that hold a catalog list.
  static constexpr int kOnlyListedFolders = 1;

  // A new stream listing `folder` (see initialize), with one reference;
  // error 1000 when it cannot be allocated. Success flag.
  static int createInstance(CVaultServer* server, const osFileSpec& folder, int flags, bool inAsset,
                            IDataStream** out);

  CAssetParserServer();
  ~CAssetParserServer() override;
  CAssetParserServer(const CAssetParserServer&) = delete;
  CAssetParserServer& operator=(const CAssetParserServer&) = delete;

  // Lists `folder`; `inAsset` marks the version folder of a container
  // asset, whose entries are only its member assets and folders. `server`
  // tells listed folders; it outlives the stream. Returns 1.
  int initialize(CVaultServer* server, const osFileSpec& folder, int flags, bool inAsset);

  // Encodes `text` (a kind letter and a name) after the previous one.
  void putNextString(const std::string& text);
  // The pending bytes not yet delivered.
  const std::string& pending() const { return m_pending; }

  tResultCode getSize(u64* size);
  tResultCode getPos(u64* position);
  // Only the current position: the list cannot be repositioned.
  tResultCode setPos(u64 position);
  // Always delivers `count` bytes; zeros after the end of the list.
  tResultCode read(void* buffer, u64 count);

  ORVAN_BEGIN_INTERFACE_PART(IDataStream, IDataStream)
  int32 getSize(u64* size) override;
  int32 setSize(u64 size) override;
  int32 getPos(u64* position) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override;
  int32 flush() override;
  ORVAN_END_INTERFACE_PART(IDataStream)

 private:
  // Encodes the next folder entry, or ends the list. False when an entry's
  // information cannot be read.
  bool refill();
  // The entry's kind letter, or 0 to skip it; false on a failed read.
  bool kindOf(const osFileSpec& entry, char* kind);

  CVaultServer* m_server = nullptr;
  osFileSpec m_folder;
  tParserState m_enumerator;
  bool m_open = false;
  bool m_ended = false;
  std::string m_pending;
  std::string m_previous;
  u64 m_position = 0;
  int m_flags = 0;
  bool m_inAsset = false;
};

#endif  // VAULT_STORE_ASSET_PARSER_SERVER_H
