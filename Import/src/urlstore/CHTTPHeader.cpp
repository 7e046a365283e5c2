// The response header record of one HTTP request.

#include "CHTTPHeader.h"

#include "oiuTime.h"

CHTTPHeader::CHTTPHeader(const PtrReference<CURL>& url) : m_lastModified(oiuCurrentTime()), m_url(url) {}
