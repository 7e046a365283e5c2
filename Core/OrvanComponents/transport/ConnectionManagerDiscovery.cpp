// Discovery of servers by UDP broadcast (ConnectionManager.h): a client's
// findObject broadcasts a request for a server object class, each server
// that has such an object answers the sender with its port, name and
// flags, and getFindResult hands the answers out one at a time. Requests
// and answers are single datagrams: a 4-byte big-endian length and the
// pack in stream order. Layouts: Core/OrvanComponents/doc/transport_messages.md.

#include <algorithm>
#include <mutex>
#include <vector>

#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "IAddress.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManager.h"
#include "transport/ErrorDisplayOff.h"
#include "transport/ExcludeList.h"
#include "transport/TransportPreferences.h"
#include "uerErrors.h"

namespace {

constexpr u32 kKindKey = "bMID"_4cc;
constexpr u32 kClassKey = "bSOC"_4cc;
constexpr u32 kProtocolKey = "bCPC"_4cc;
constexpr u32 kFindIDKey = "bSer"_4cc;
constexpr u32 kPortKey = "bPor"_4cc;
constexpr u32 kFlagsKey = "Flgs"_4cc;
constexpr u32 kNameKey = "bSvN"_4cc;
constexpr u32 kAddressKey = "bADR"_4cc;
constexpr u32 kRequest = "soRQ"_4cc;
constexpr u32 kAnswer = "soRP"_4cc;
// A datagram's length word, and the shortest datagram that holds a pack.
constexpr u32 kLengthSize = 4;
constexpr u32 kShortestDatagram = 5;

typedef CInterfacePtr<IPack> tPackRef;

bool put(tResultCode stored) { return !comFailed(stored); }

// The one datagram buffer of the process, of the protocol's largest
// datagram, made on first use.
struct tDatagramBuffer {
  std::mutex lock;
  std::vector<unsigned char> bytes;
};

tDatagramBuffer& datagramBuffer() {
  static tDatagramBuffer buffer;
  return buffer;
}

int longOf(IPack* pack, u32 key, int* value) { return !comFailed(pack->getLong(key, value)); }

bool has(IPack* pack, u32 key) {
  int present = 0;
  return !comFailed(pack->hasKey(key, &present)) && present;
}

CXString addressText(IAddress* address) {
  CXString text;
  if (address) address->getAsString(&text);
  return text;
}

// "host:port" of a name or address and a port.
CXString withPort(const CXString& host, int port) {
  CXString text(host);
  text.append(CXString((":" + std::to_string(port)).c_str()));
  return text;
}

}  // namespace

tResultCode CConnectionManager::XIConnectionManager::findObject(_GUID serverClassID, unsigned* findID) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(pThis->findObject(serverClassID, findID));
}

tResultCode CConnectionManager::XIConnectionManager::getFindResult(unsigned findID, CXString* name, int* port,
                                                                   CXString* address, int* flags) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IConnectionManager);
  return comResultOf(pThis->getFindResult(findID, name, port, address, flags));
}

int CConnectionManager::findObject(const _GUID& serverClassID, u32* findID) {
  if (!requireInit()) return 0;
  if (!transportBroadcastEnabled()) return 0;
  CErrorDisplayOff displayOff;
  if (!findID) return uerNoError(kcomsErrInvalidArgument);
  CInterfacePtr<IChannel> channel;
  if (!openBroadcastChannel(&channel)) return 0;
  CCthLockGuard<CCthSimpleLock> guard(m_findObjectLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  const u32 id = getNextSerialNumber();
  *findID = id;
  initFindResult(serverClassID, id);
  tPackRef request;
  if (comFailed(createRecPackInstance(&request)) || !put(request->putLong(kKindKey, int(kRequest))) ||
      !put(request->putGUID(kClassKey, serverClassID)) || !put(request->putGUID(kProtocolKey, m_protocolClassID)) ||
      !put(request->putLong(kFindIDKey, int(id)))) {
    return 0;
  }
  return sendDatagram(channel, request, nullptr);
}

int CConnectionManager::openBroadcastChannel(IChannel** channel) {
  CCthLockGuard<CCthRecursiveLock> guard(m_channelListLock);
  if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
  if (!m_broadcastChannel) {
    CInterfacePtr<IChannel> made;
    if (comFailed(m_protocol->openDefaultBroadcastChannel(&made)) || !made || !appendChannel(made)) return 0;
    m_broadcastChannel = made;
  }
  *channel = m_broadcastChannel;
  (*channel)->AddRef();
  return 1;
}

void CConnectionManager::initFindResult(const _GUID& serverClassID, u32 findID) {
  std::lock_guard<std::mutex> guard(m_findLock);
  const auto older = std::find_if(m_finds.begin(), m_finds.end(),
                                  [&](const tFindRequest& find) { return find.serverClassID == serverClassID; });
  if (older != m_finds.end()) {
    m_findAnswers.erase(older->findID);
    m_finds.erase(older);
  }
  m_findAnswers[findID];
  m_finds.insert(m_finds.begin(), tFindRequest{serverClassID, findID});
}

int CConnectionManager::getFindResult(u32 findID, CXString* name, int* port, CXString* address, int* flags) {
  if (!requireInit()) return 0;
  if (!name || !port || !address || !flags) return uerNoError(kcomsErrInvalidArgument);
  *name = CXString();
  *address = CXString();
  *port = 0;
  *flags = 1;
  CErrorDisplayOff displayOff;
  for (;;) {
    tPackRef answer;
    {
      std::lock_guard<std::mutex> guard(m_findLock);
      const auto found = m_findAnswers.find(findID);
      if (found == m_findAnswers.end() || found->second.empty()) return 1;
      answer = found->second.front();
      found->second.erase(found->second.begin());
    }
    CuerSilentScope unreadItemsAreLeftOut;
    *name = CXString();
    *address = CXString();
    answer->getString(kAddressKey, address);
    getHostName(*address, name);
    if (has(answer, kNameKey)) answer->getString(kNameKey, name);
    longOf(answer, kPortKey, port);
    if (has(answer, kFlagsKey)) longOf(answer, kFlagsKey, flags);
    if (!checkExcludeList(withPort(*address, *port), 0) && !checkExcludeList(withPort(*name, *port), 0)) return 1;
    *name = CXString();
    *address = CXString();
  }
}

int CConnectionManager::sendDatagram(IChannel* channel, IPack* pack, IAddress* destination) {
  if (!requireInit()) return 0;
  if (!channel || !pack) return uerNoError(kcomsErrInvalidArgument);
  // The caller's pack stays in host order: a copy travels.
  tPackRef wire;
  unsigned size = 0;
  if (comFailed(pack->createCopy(&wire)) || comFailed(wire->swap(1)) || comFailed(wire->getSize(&size))) return 0;
  tDatagramBuffer& buffer = datagramBuffer();
  std::lock_guard<std::mutex> guard(buffer.lock);
  if (buffer.bytes.empty()) {
    unsigned largest = 0;
    if (comFailed(m_protocol->getMaxBroadcastMessageSize(&largest))) return 0;
    buffer.bytes.resize(kLengthSize + largest);
  }
  if (size > buffer.bytes.size() - kLengthSize) return uerNoError(kcomsErrDatagramTooLarge);
  for (u32 byte = 0; byte < kLengthSize; ++byte) buffer.bytes[byte] = u8(size >> (8 * (kLengthSize - 1 - byte)));
  unsigned copied = size;
  if (comFailed(wire->copyToBuffer(buffer.bytes.data() + kLengthSize, &copied))) return 0;
  const unsigned length = kLengthSize + copied;
  return !comFailed(destination ? channel->writeTo(buffer.bytes.data(), length, destination)
                                : channel->write(buffer.bytes.data(), length));
}

int CConnectionManager::readBroadcastPackFrom(IChannel* channel, IPack** pack, IAddress** sender) {
  *pack = nullptr;
  if (sender) *sender = nullptr;
  if (!requireInit()) return 0;
  unsigned largest = 0;
  if (comFailed(m_protocol->getMaxBroadcastMessageSize(&largest))) return 0;
  // Every datagram is taken, also one too short or too long to hold a
  // pack: one left unread would keep the channel readable for good.
  std::vector<unsigned char> datagram(kLengthSize + largest + 1);
  unsigned length = unsigned(datagram.size());
  if (comFailed(channel->readFrom(datagram.data(), &length, sender))) return 0;
  if (length < kShortestDatagram || length > kLengthSize + largest) return uerNoError(kcomsErrMalformedMessage);
  u32 said = 0;
  for (u32 byte = 0; byte < kLengthSize; ++byte) said = said << 8 | datagram[byte];
  if (said != length - kLengthSize) return uerNoError(kcomsErrMalformedMessage);
  tPackRef made;
  if (comFailed(createRecPackInstance(&made)) || comFailed(made->readFromBuffer(datagram.data() + kLengthSize, said)) ||
      comFailed(made->swap(0))) {
    return 0;
  }
  *pack = made.detach();
  return 1;
}

int CConnectionManager::handleBroadcastChannelEvent(IChannel* channel) {
  if (!requireInit()) return 0;
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  tPackRef answer;
  CInterfacePtr<IAddress> sender;
  int kind = 0, findID = 0;
  if (!readBroadcastPackFrom(channel, &answer, &sender) || !sender || !longOf(answer, kKindKey, &kind) ||
      !longOf(answer, kFindIDKey, &findID)) {
    return 0;
  }
  if (u32(kind) != kAnswer) return uerNoError(kcomsErrUnknownMessageKind);
  CXString from = addressText(sender);
  if (checkExcludeList(from, 0)) return 1;
  const int32 colon = from.lastIndexOf(':');
  if (colon > 0) from = from.substring(0, u32(colon));
  if (!put(answer->putString(kAddressKey, from))) return 0;
  std::lock_guard<std::mutex> guard(m_findLock);
  const auto found = m_findAnswers.find(u32(findID));
  // An answer to a find that is unknown, over or replaced is dropped.
  if (found != m_findAnswers.end()) found->second.push_back(answer);
  return 1;
}

int CConnectionManager::handleBroadcastListenChannelEvent(IChannel* channel) {
  if (!requireInit()) return 0;
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  tPackRef request;
  CInterfacePtr<IAddress> sender;
  int kind = 0, findID = 0;
  if (!readBroadcastPackFrom(channel, &request, &sender) || !sender || !longOf(request, kKindKey, &kind) ||
      !longOf(request, kFindIDKey, &findID)) {
    return 0;
  }
  if (u32(kind) == kAnswer) return 1;
  if (u32(kind) != kRequest) return uerNoError(kcomsErrUnknownMessageKind);
  _GUID serverClassID = {}, protocolClassID = {};
  if (comFailed(request->getGUID(kClassKey, &serverClassID)) ||
      comFailed(request->getGUID(kProtocolKey, &protocolClassID))) {
    return 0;
  }
  CInterfacePtr<IMessageSink> sink;
  // Requests of another protocol, or for an object this server has not,
  // are no business of this server.
  if (protocolClassID != m_protocolClassID || !findServerObjectSink(serverClassID, &sink)) return 1;
  int port = 0;
  CXString name;
  {
    CCthLockGuard<CCthSimpleLock> guard(m_serverLock);
    if (!guard.locked()) return uerNoError(kcomsErrLockFailed);
    if (!m_listeningServer || comFailed(m_listeningServer->getAddressPort(&port))) return 0;
    m_listeningServer->getServerName(&name);
  }
  tPackRef answer;
  if (comFailed(createRecPackInstance(&answer)) || !put(answer->putLong(kKindKey, int(kAnswer))) ||
      !put(answer->putLong(kFindIDKey, findID)) || !put(answer->putLong(kPortKey, port)) ||
      !put(answer->putLong(kFlagsKey, transportIsCatalogServer() ? 1 : 0)) ||
      (name.length() && !put(answer->putString(kNameKey, name)))) {
    return 0;
  }
  return sendDatagram(channel, answer, sender);
}
