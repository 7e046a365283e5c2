// The channel tables of the test owner (ListenerTestSupport.h).

#include "notifications/ListenerTestSupport.h"

CUpdateSourceClosing<CTestOwner> CTestOwner::g_updateSourceClosing;

ORVAN_OFFSETOF_BEGIN
long long CTestOwner::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CTestOwner, m_closing),
                                              UPDATE_SOURCE_ENTRY(CTestOwner, m_userManagement), 0};
ORVAN_OFFSETOF_END
long long CTestOwner::g_StaticUpdateSourceList[] = {reinterpret_cast<long long>(&g_updateSourceClosing), 0};
