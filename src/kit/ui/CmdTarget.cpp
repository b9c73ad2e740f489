/*
 * Finds the handler for a message: DispatchMessage walks the linked message maps from the object's
 * own class to the root, and the first row that Matches accepts runs and ends the search.
 */
#include "kit/ui/CmdTarget.h"

const CMessageMap* CCmdTarget::GetThisMessageMap()
{
    static const CMessageEntry s_entries[] = {{0, 0, 0, nullptr}};
    static const CMessageMap s_map = {nullptr, s_entries};
    return &s_map;
}

static bool Matches(const CMessageEntry& entry, const CMessage& message)
{
    if (entry.m_nMessage != message.m_nMessage)
        return false;
    // Many controls share these two messages, so a click on control 5 must not run the row of
    // control 6.
    if (message.m_nMessage == WM_COMMAND || message.m_nMessage == WM_NOTIFY)
        return entry.m_nCode == message.m_nCode && entry.m_nID == message.m_nID;
    return true;
}

bool CCmdTarget::DispatchMessage(CMessage& message)
{
    for (const CMessageMap* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->m_pfnGetBaseMap ? pMap->m_pfnGetBaseMap() : nullptr) {
        for (const CMessageEntry* pEntry = pMap->m_pEntries; pEntry->m_nMessage != 0; ++pEntry) {
            if (Matches(*pEntry, message)) {
                pEntry->m_pfnHandler(*this, message);
                return true;
            }
        }
    }
    return false;
}
