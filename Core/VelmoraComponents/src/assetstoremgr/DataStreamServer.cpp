// The server half of a remote data stream (DataStreamServer.h).

#include "assetstoremgr/DataStreamServer.h"

#include <new>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IOrvanErrorInfo.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

// The server answers with the fastest compression: its answers are many,
// and a reader waits for each.
constexpr int kAnswerLevel = 1;

// The error of the calling thread as 'Erro' and, when there is one, 'ErrP'
// of `answer`.
void putFailure(IPack* answer) {
  // The flag goes in first, so the answer still reports a failure when the error itself cannot be
  // fetched or packed.
  answer->putBool(kdsErrorKey, 1);
  CInterfacePtr<IOrvanErrorInfo> error;
  COrvanCOM* const framework = comGetFramework();
  if (!framework || comFailed(framework->GetErrorInfo(&error)) || !error) return;
  CuerSilentScope silent;
  CInterfacePtr<IPack> errorPack;
  if (uerCreatePackFromError(error, &errorPack)) answer->putPack(kdsErrorPackKey, errorPack);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CDataStreamServer, COrvanTarget)
ORVAN_INTERFACE_PART(CDataStreamServer, IID_IMessageSink, IMessageSink)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDataStreamServer, IMessageSink)

int CDataStreamServer::newObject(IDataStream* stream, ITarget* caller, IPack** reply, IUnknown** sink) {
  if (reply) *reply = nullptr;
  *sink = nullptr;
  CDataStreamServer* const made = new (std::nothrow) CDataStreamServer;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  CInterfacePtr<IPack> opened;
  int handed = made->initialize(stream, caller);
  if (handed && reply) handed = succeeded(createRecPackInstance(&opened)) && made->putSize(opened);
  // The query gives *sink a reference of its own. The release below then drops the creating one,
  // which leaves the sink as the owner on success and destroys the object on failure.
  handed = handed && succeeded(made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  made->ExternalRelease();
  // The pack is handed over only after every step has succeeded; otherwise *reply stays null and
  // the pack goes with its holder.
  if (handed && reply) *reply = opened.detach();
  return handed;
}

CDataStreamServer::CDataStreamServer() : CGDBObject("CDataStreamServer") { increaseModuleUsage(__FILE__, __LINE__); }

CDataStreamServer::~CDataStreamServer() { decreaseModuleUsage(__FILE__, __LINE__); }

int CDataStreamServer::initialize(IDataStream* stream, ITarget* caller) {
  m_stream = stream;
  m_caller = caller;
  // This setting affects only answers to 'zred'. A 'ZRED' reply is compressed because the request
  // says so, and a write is expanded according to its code.
  m_compression = CPrefs().getPrefBool(kprefRemoteStreamCompressionKey, 0);
  return 1;
}

void CDataStreamServer::OnFinalRelease() {
  {
    std::lock_guard<std::mutex> guard(m_callerLock);
    m_caller = nullptr;
  }
  m_stream = nullptr;
  m_codec = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CDataStreamServer::handleMessage(unsigned code, IPack* request, IPack** reply) {
  // Only the caller is dropped. The stream stays, so requests that still arrive are carried out,
  // and answer() counts their unsent answers as success.
  if (code == kmsgPeerGone) {
    std::lock_guard<std::mutex> guard(m_callerLock);
    m_caller = nullptr;
    return kcomSuccess;
  }
  CInterfacePtr<IPack> answer;
  if (reply && !succeeded(createRecPackInstance(&answer))) return kcomFailure;
  int done = 1;
  switch (code) {
    case kdsGetSizeCode:
      // Without a reply to fill there is nothing to read, so the request only checks that a stream
      // is present. 'READ' and 'ZRED' do the same.
      done = answer ? putSize(answer) : requireStream();
      break;
    case kdsSetSizeCode:
      done = setSize(request);
      break;
    case kdsReadNowCode:
    case kdsCompressedReadNowCode:
      done = answer ? readNow(request, code == kdsCompressedReadNowCode, answer) : requireStream();
      break;
    case kdsReadCode:
    case kdsCompressedReadCode:
      // A block that cannot be read is reported inside the message to the caller, so done becomes
      // 0 only when that message cannot be built or sent. Writes work the same way.
      done = readLater(code, request);
      break;
    case kdsWriteCode:
    case kdsCompressedWriteCode:
      done = write(code, request);
      break;
    default:
      break;
  }
  if (!done) return kcomFailure;
  // Codes that put nothing in the reply, such as 'SSiz', the writes and unknown ones, hand back an
  // empty pack. On failure *reply is not touched.
  if (reply) *reply = answer.detach();
  return kcomSuccess;
}

int CDataStreamServer::requireStream() { return m_stream ? 1 : uerNoError(kgdbErrInvalidArgument); }

int CDataStreamServer::putSize(IPack* reply) {
  if (!requireStream()) return 0;
  u64 size = 0;
  {
    std::lock_guard<std::mutex> guard(m_streamLock);
    if (!succeeded(m_stream->getSize(&size))) return 0;
  }
  return dsPutOffset(reply, kdsSizeKey, size);
}

int CDataStreamServer::setSize(IPack* request) {
  u64 size = 0;
  if (!requireStream() || !dsGetOffset(request, kdsSizeKey, &size)) return 0;
  std::lock_guard<std::mutex> guard(m_streamLock);
  return succeeded(m_stream->setSize(size));
}

int CDataStreamServer::readBlock(IPack* request, u64* position, std::vector<unsigned char>* block) {
  unsigned length = 0;
  if (!requireStream() || !dsGetOffset(request, kdsPositionKey, position) || !dsGetBlockLength(request, &length))
    return 0;
  block->resize(length);
  // The stream has one current position, so seeking and reading must share the lock; a request on
  // another thread could otherwise move the position in between.
  std::lock_guard<std::mutex> guard(m_streamLock);
  return succeeded(m_stream->setPos(*position)) && succeeded(m_stream->read(block->data(), length));
}

int CDataStreamServer::putData(IPack* pack, const std::vector<unsigned char>& block, bool compressed) {
  if (!compressed) return dsPutBlock(pack, nullptr, block.data(), unsigned(block.size()));
  CInterfacePtr<ICodec> made;
  // codec() takes m_codecLock itself, so it must be called before the lock below. That lock then
  // covers the encoding, because all requests share one codec.
  if (!codec(&made)) return 0;
  std::lock_guard<std::mutex> guard(m_codecLock);
  return dsPutBlock(pack, made, block.data(), unsigned(block.size()));
}

int CDataStreamServer::readNow(IPack* request, bool compressed, IPack* reply) {
  u64 position = 0;
  std::vector<unsigned char> block;
  // 'Size' is the length of the expanded block, also when 'Data' is compressed. A step that fails
  // may leave the reply half filled, but handleMessage then discards it.
  return readBlock(request, &position, &block) && putData(reply, block, compressed) &&
         dsPutOffset(reply, kdsPositionKey, position) &&
         succeeded(reply->putLong(kdsSizeKey, int(unsigned(block.size()))));
}

int CDataStreamServer::readLater(unsigned code, IPack* request) {
  CInterfacePtr<IPack> answer;
  if (!succeeded(createRecPackInstance(&answer))) return 0;
  // With the setting off, a 'zred' request gets plain bytes under 'read', so the code of the
  // answer tells the client whether to expand them.
  const bool compressed = code == kdsCompressedReadCode && m_compression;
  u64 position = 0;
  std::vector<unsigned char> block;
  if (!readBlock(request, &position, &block) || !putData(answer, block, compressed)) putFailure(answer);
  return putRequested(request, answer) && this->answer(compressed ? kdsCompressedReadCode : kdsReadCode, answer);
}

int CDataStreamServer::write(unsigned code, IPack* request) {
  CInterfacePtr<IPack> answer;
  // Made before the write, so that a lack of memory for the acknowledgement leaves the stream
  // unchanged.
  if (!succeeded(createRecPackInstance(&answer))) return 0;
  if (!writeBlock(code, request)) putFailure(answer);
  return putRequested(request, answer) && this->answer(code, answer);
}

int CDataStreamServer::writeBlock(unsigned code, IPack* request) {
  u64 position = 0;
  unsigned length = 0;
  CInterfacePtr<ICodec> decoder;
  // For a plain write decoder stays null, and dsGetBlock then demands an item of exactly length
  // bytes.
  if (!requireStream() || !dsGetOffset(request, kdsPositionKey, &position) || !dsGetBlockLength(request, &length) ||
      (code == kdsCompressedWriteCode && !codec(&decoder)))
    return 0;
  std::vector<unsigned char> block(length);
  {
    // Held for decoding only and released before the stream lock is taken, so a slow stream does
    // not hold up other threads that need the codec.
    std::lock_guard<std::mutex> guard(m_codecLock);
    if (!dsGetBlock(request, decoder, block.data(), length)) return 0;
  }
  std::lock_guard<std::mutex> guard(m_streamLock);
  u64 size = 0;
  // A write past the end first grows the stream to its start: with size 100 and position 300, the
  // size becomes 300 and the block follows. At position 100 the block is simply appended. One lock
  // covers all the steps, so the size cannot change between the check and the write.
  return succeeded(m_stream->getSize(&size)) && (position <= size || succeeded(m_stream->setSize(position))) &&
         succeeded(m_stream->setPos(position)) && succeeded(m_stream->write(block.data(), length));
}

int CDataStreamServer::putRequested(IPack* request, IPack* answer) {
  // The answer names the request, failed or not, so that the client finds
  // the read or write it completes; a request without them names nothing.
  u64 position = 0;
  int length = 0;
  {
    CuerSilentScope silent;
    if (!dsGetOffset(request, kdsPositionKey, &position)) position = 0;
    // The length is echoed without the kdsMaxRequestSize check, so a request refused for being too
    // long still gets an answer that carries its own numbers.
    if (!request || !succeeded(request->getLong(kdsSizeKey, &length))) length = 0;
  }
  return dsPutOffset(answer, kdsPositionKey, position) && succeeded(answer->putLong(kdsSizeKey, length));
}

int CDataStreamServer::answer(unsigned code, IPack* answer) {
  // Held while sending, so answers leave one at a time and a kmsgPeerGone on another thread waits
  // before it drops the caller.
  std::lock_guard<std::mutex> guard(m_callerLock);
  return !m_caller || succeeded(m_caller->sendAndForget(code, answer, nullptr));
}

int CDataStreamServer::codec(ICodec** codec) {
  std::lock_guard<std::mutex> guard(m_codecLock);
  // Creation happens under the lock, so two first users end up with the same codec. After a
  // failure m_codec is still null and the next request tries again.
  if (!m_codec && !dsNewCodec(kAnswerLevel, &m_codec)) return 0;
  *codec = m_codec;
  (*codec)->AddRef();
  return 1;
}

tResultCode CDataStreamServer::XIMessageSink::handleMessage(IUserInfo*, unsigned messageCode, IPack* data, ITarget*,
                                                            IPack** replyData, IUnknown**) {
  ORVAN_METHOD_PROLOGUE(CDataStreamServer, IMessageSink);
  return pThis->handleMessage(messageCode, data, replyData);
}

tResultCode CDataStreamServer::XIMessageSink::setConnectionMgrServices(IConnectionMgrServices*, int targetID) {
  ORVAN_METHOD_PROLOGUE(CDataStreamServer, IMessageSink);
  // Only the ID is kept; answers go through the caller given to newObject, not through these
  // services.
  pThis->setTargetID(targetID);
  return kcomSuccess;
}
