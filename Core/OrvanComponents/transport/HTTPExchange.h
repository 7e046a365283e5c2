// CHTTPExchange: one HTTPS request of the server port and its answer, as
// the connection manager hands it to the registered HTTP service
// (IHTTPService.h). It holds the request's bytes, the channel (which it
// keeps open while it lives) and a reference on the manager, which does
// the sending, the writing and the login checks. An exchange let go before
// its answer ended closes its connection: its client would wait for an
// answer that no one sends.
//
// One lock guards whether the answer has ended and whether the login
// throttle gave the exchange its turn; the manager is called outside it,
// so the service answers from any one thread at a time.

#ifndef HTTP_EXCHANGE_H
#define HTTP_EXCHANGE_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IChannel.h"
#include "IHTTPService.h"
#include "IPack.h"

class CConnectionManager;

class CHTTPExchange : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  ORVAN_BEGIN_INTERFACE_PART(IHTTPExchange, IHTTPExchange)
  tResultCode getRequest(const unsigned char** bytes, unsigned* length) override;
  tResultCode getPeerAddress(CXString* address) override;
  tResultCode getPlace(unsigned* connection, unsigned* sequence) override;
  tResultCode send(const unsigned char* bytes, unsigned length, int last, int close) override;
  tResultCode flush(unsigned ms) override;
  tResultCode checkLogin(const CXString& login, const CXString& password, int32* outcome, double* waitSeconds,
                         CXString* ticket) override;
  ORVAN_END_INTERFACE_PART(IHTTPExchange)

  // The exchange of `request` (an 'HTRQ' pack, MessageCodes.h) read on
  // `channel`, with one reference. Success flag.
  static int newExchange(IPack* request, IChannel* channel, CConnectionManager* manager, IHTTPExchange** exchange);

 protected:
  void OnFinalRelease() override;

 private:
  CHTTPExchange();
  ~CHTTPExchange() override;

  int init(IPack* request, IChannel* channel, CConnectionManager* manager);
  int send(const unsigned char* bytes, unsigned length, int last, int close);

  std::vector<unsigned char> m_request;
  u32 m_connection = 0;
  u32 m_sequence = 0;
  CInterfacePtr<IChannel> m_channel;
  CConnectionManager* m_manager = nullptr;  // one reference
  std::mutex m_lock;
  bool m_answered = false;
  bool m_turnTaken = false;
};

#endif  // HTTP_EXCHANGE_H
