// One HTTPS request of the server port and its answer (HTTPExchange.h).

#include "transport/HTTPExchange.h"

#include <new>

#include "CXString.h"
#include "IAddress.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "transport/ConnectionManager.h"
#include "transport/MessageCodes.h"
#include "uerErrors.h"

// Carries one HTTP request from the pack it arrived in to the service that answers it. newExchange
// creates the object and has init copy the request's bytes and take the channel and the manager;
// the interface methods then read those members or pass the work on to the manager. Two flags
// under one lock outlast the single calls: one refuses sending after the last part, the other
// tells the first login check from later ones. The final release reads the former to decide
// whether the channel is removed.
ORVAN_BEGIN_INTERFACE_MAP(CHTTPExchange, COrvanTarget)
ORVAN_INTERFACE_PART(CHTTPExchange, IID_IHTTPExchange, IHTTPExchange)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CHTTPExchange, IHTTPExchange)

tResultCode CHTTPExchange::XIHTTPExchange::getRequest(const unsigned char** bytes, unsigned* length) {
  // The pointer is lent: it leads into m_request, which stays unchanged after init, so it is good
  // while the caller holds the exchange.
  ORVAN_METHOD_PROLOGUE(CHTTPExchange, IHTTPExchange);
  if (!bytes || !length) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *bytes = pThis->m_request.data();
  *length = unsigned(pThis->m_request.size());
  return kcomSuccess;
}

tResultCode CHTTPExchange::XIHTTPExchange::getPeerAddress(CXString* address) {
  ORVAN_METHOD_PROLOGUE(CHTTPExchange, IHTTPExchange);
  if (!address) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  CInterfacePtr<IAddress> peer;
  // A success that yields no address counts as a failure too, since peer is used next.
  if (comFailed(pThis->m_channel->getAddress(&peer)) || !peer) return kcomFailure;
  return peer->getAsString(address);
}

tResultCode CHTTPExchange::XIHTTPExchange::getPlace(unsigned* connection, unsigned* sequence) {
  ORVAN_METHOD_PROLOGUE(CHTTPExchange, IHTTPExchange);
  if (!connection || !sequence) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  *connection = pThis->m_connection;
  *sequence = pThis->m_sequence;
  return kcomSuccess;
}

tResultCode CHTTPExchange::XIHTTPExchange::send(const unsigned char* bytes, unsigned length, int last, int close) {
  ORVAN_METHOD_PROLOGUE(CHTTPExchange, IHTTPExchange);
  return comResultOf(pThis->send(bytes, length, last, close));
}

tResultCode CHTTPExchange::XIHTTPExchange::flush(unsigned ms) {
  ORVAN_METHOD_PROLOGUE(CHTTPExchange, IHTTPExchange);
  return comResultOf(pThis->m_manager->flushHTTPAnswer(pThis->m_channel, ms));
}

tResultCode CHTTPExchange::XIHTTPExchange::checkLogin(const CXString& login, const CXString& password, int32* outcome,
                                                      double* waitSeconds, CXString* ticket) {
  ORVAN_METHOD_PROLOGUE(CHTTPExchange, IHTTPExchange);
  if (!outcome || !waitSeconds || !ticket) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  bool turnTaken = false;
  {
    // Reading and setting the flag under one lock lets exactly one call pass false to the manager,
    // even when two arrive together; the turn stays taken whatever that check answers.
    std::lock_guard<std::mutex> guard(pThis->m_lock);
    turnTaken = pThis->m_turnTaken;
    pThis->m_turnTaken = true;
  }
  return comResultOf(
      pThis->m_manager->checkHTTPLogin(pThis->m_channel, login, password, turnTaken, outcome, waitSeconds, ticket));
}

CHTTPExchange::CHTTPExchange() { increaseModuleUsage(__FILE__, __LINE__); }

CHTTPExchange::~CHTTPExchange() { decreaseModuleUsage(__FILE__, __LINE__); }

int CHTTPExchange::newExchange(IPack* request, IChannel* channel, CConnectionManager* manager,
                               IHTTPExchange** exchange) {
  *exchange = nullptr;
  CHTTPExchange* const made = new (std::nothrow) CHTTPExchange;
  if (!made) return uerNoError(kcomsErrOutOfMemory);
  CInterfacePtr<IHTTPExchange> answer;
  made->ExternalQueryInterface(IID_IHTTPExchange, reinterpret_cast<void**>(&answer));
  // The query comes first, so that answer holds its own reference when the one from creation is
  // given up. From here a failed init needs no clean-up: answer going out of scope destroys the
  // object.
  made->ExternalRelease();
  if (!answer || !made->init(request, channel, manager)) return 0;
  *exchange = answer.detach();
  return 1;
}

int CHTTPExchange::init(IPack* request, IChannel* channel, CConnectionManager* manager) {
  unsigned type = 0, size = 0;
  int connection = 0, sequence = 0;
  if (comFailed(request->getItemInfo(kmsgHTTPTextKey, &type, &size)) || type != kmsgHTTPTextType ||
      comFailed(request->getLong(kmsgHTTPConnectionKey, &connection)) ||
      comFailed(request->getLong(kmsgHTTPSequenceKey, &sequence))) {
    return uerNoError(kcomsErrMalformedMessage);
  }
  try {
    m_request.resize(size);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an error code here, as in newExchange, so that no exception
    // reaches the caller.
    return uerNoError(kcomsErrOutOfMemory);
  }
  if (comFailed(request->getItemPtr(kmsgHTTPTextKey, &type, m_request.data(), &size))) return 0;
  // The call gets size by address and may change it, so the vector follows the value that came
  // back.
  m_request.resize(size);
  m_connection = u32(connection);
  m_sequence = u32(sequence);
  // The manager is taken only after the last step that can fail. An exchange whose init failed
  // therefore has none, and its final release leaves the channel open.
  m_channel = channel;
  m_manager = manager;
  m_manager->ExternalAddRef();
  return 1;
}

int CHTTPExchange::send(const unsigned char* bytes, unsigned length, int last, int close) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_answered) return uerNoError(kcomsErrInvalidState);
    // Set before the manager sends, so a last part that fails to go out still ends the answer.
    // Calls with last 0, 0, 1 pass; a fourth is refused.
    m_answered = last != 0;
  }
  return m_manager->sendHTTPAnswer(m_channel, bytes, length, last, close);
}

void CHTTPExchange::OnFinalRelease() {
  if (m_manager) {
    CuerSilentScope unanswered;
    // This must precede the release below, which may let go of the manager's last reference.
    if (!m_answered) m_manager->removeChannel(m_channel);
    m_manager->ExternalRelease();
  }
  m_manager = nullptr;
  m_channel = nullptr;
  COrvanTarget::OnFinalRelease();
}
