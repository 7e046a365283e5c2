// CFormatEntryServer: the server object of one entry of the catalog
// server's format list, made by the filter manager server for each 'gFoE'
// (FilterMgrServer.h); it has no class factory.
//
// Messages (record packs):
//   'Info' {'Lang' Long} -> {'FiID' GUID, 'Fomt' text, 'Filt' text,
//                            'Actv' Bool, 'Indx' Long, 'FlIx' Long,
//                            'dExt' text, 'dTyp' text}, in that order
//   'sAct' {'Actv' Bool}
// The names of 'Info' are those of the language asked for. 'sAct'
// switches a format for every user of the server, so it is served only to
// a caller logged in as administrator (error 27 otherwise); on an entry
// whose filter cannot read its format it succeeds and changes nothing. A
// failing message answers 0x80000008; an unknown code is error 6. After
// the peer has gone the sink holds no entry and answers 17 to everything.
//
// While an instance exists it counts as a live object of its module.

#ifndef ASSET_STORE_MGR_FORMAT_ENTRY_SERVER_H
#define ASSET_STORE_MGR_FORMAT_ENTRY_SERVER_H

#include "COrvanTarget.h"
#include "IFormatEntry.h"
#include "IMessageSink.h"
#include "ISetBaseObject.h"
#include "assetstoremgr/ServedObject.h"
#include "common/ComponentCalls.h"
#include "tables/GDBObject.h"

class CFormatEntryServer : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A server object of `entry`, handed out as its message sink with one
  // reference: 1, or 0 with the error recorded (1000 without memory).
  static int newObject(IFormatEntry* entry, IMessageSink** sink);

  CFormatEntryServer();
  ~CFormatEntryServer() override;

  // Serves `object`'s IFormatEntry from now on; the query's result.
  tResultCode setSingleObject(IUnknown* object);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack* request, ITarget* target, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  ORVAN_BEGIN_INTERFACE_PART(ISetBaseObject, ISetBaseObject)
  tResultCode setSingleObject(IUnknown* object) override;
  ORVAN_END_INTERFACE_PART(ISetBaseObject)

 private:
  // 1, or 0 with the error recorded.
  static int describe(IFormatEntry* entry, IPack* request, IPack** reply);
  static int setActive(IFormatEntry* entry, IPack* request);

  CServedObject<IFormatEntry> m_entry;
};

#endif  // ASSET_STORE_MGR_FORMAT_ENTRY_SERVER_H
