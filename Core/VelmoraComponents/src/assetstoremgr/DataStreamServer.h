// CDataStreamServer: the server half of a remote data stream, a message
// sink over a stream of this process (the data or resource fork of an
// asset, or a stream a store module opened) for the client stream of
// another (DataStreamClient.h). It answers the size and block requests
// and acknowledges writes; block reads asked with send-and-forget are
// answered by a message of their own to the caller's connector. A request
// for more than kdsMaxRequestSize bytes fails with error 6 before anything
// is allocated.
//
// Whether its answers to later reads travel compressed (zlib level 1) is
// this host's own setting, read once. Its calls arrive on the transport's
// dispatch threads: stream access, codec creation and use, and answers to
// the caller are each serialised under a lock of their own. It counts as a
// live object of the module while it exists.

#ifndef ASSET_STORE_MGR_DATA_STREAM_SERVER_H
#define ASSET_STORE_MGR_DATA_STREAM_SERVER_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "ICodec.h"
#include "IDataStream.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "ITarget.h"
#include "tables/GDBObject.h"

class CDataStreamServer : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // `stream` served for `caller` (the client's connector) as a new sink,
  // handed out as IMessageSink in *sink; when `reply` is given, *reply is a
  // new pack with the stream's size as 'Size'. Error 1000 when the sink
  // cannot be made.
  static int newObject(IDataStream* stream, ITarget* caller, IPack** reply, IUnknown** sink);

  CDataStreamServer();
  ~CDataStreamServer() override;

  // Keeps the two and reads the compression setting. Returns 1.
  int initialize(IDataStream* stream, ITarget* caller);

  // The message table; 0 or 0x80000008 with the error recorded. Codes it
  // does not know are served as nothing to do.
  tResultCode handleMessage(unsigned code, IPack* request, IPack** reply);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* caller, unsigned messageCode, IPack* data, ITarget* callbackTarget,
                            IPack** replyData, IUnknown** replyObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

 protected:
  void OnFinalRelease() override;

 private:
  int putSize(IPack* reply);
  int setSize(IPack* request);
  // 'READ' and 'ZRED': the block in the reply.
  int readNow(IPack* request, bool compressed, IPack* reply);
  // 'read' and 'zred': the block in a message of its own.
  int readLater(unsigned code, IPack* request);
  int write(unsigned code, IPack* request);
  int writeBlock(unsigned code, IPack* request);
  // The position and length that `request` names, into `answer`.
  int putRequested(IPack* request, IPack* answer);
  // The block that `request` asks for, read under the stream lock.
  int readBlock(IPack* request, u64* position, std::vector<unsigned char>* block);
  // `block` as 'Data' of `pack`, through the codec when `compressed`.
  int putData(IPack* pack, const std::vector<unsigned char>& block, bool compressed);
  // Sends `answer` under `code` to the caller; no caller is success.
  int answer(unsigned code, IPack* answer);
  // The codec with a reference added, made at level 1 on first use.
  int codec(ICodec** codec);
  int requireStream();

  std::mutex m_streamLock;
  CInterfacePtr<IDataStream> m_stream;
  std::mutex m_callerLock;
  CInterfacePtr<ITarget> m_caller;
  std::mutex m_codecLock;
  CInterfacePtr<ICodec> m_codec;
  int m_compression = 0;
};

#endif  // ASSET_STORE_MGR_DATA_STREAM_SERVER_H
