// The estimated way on servers that take pipelined commands: GROUP commands go out while
// earlier replies are still on their way, so a search costs about one round trip, not one
// per group.
#include "nntp/GroupSearch.h"

#include <deque>

#include "nntp/NntpText.h"

bool CGroupSearch::QueryGroupCountsPipelined(const std::vector<std::string>& names, CResultSink& sink)
{
    // The bytes of each command still waiting for its reply, oldest first; 0 for a name that
    // was never sent (it holds a zero byte) and so has no reply to wait for.
    std::deque<std::size_t> waiting;
    std::size_t nWaitingBytes = 0;
    std::size_t nNext = 0; // the next name to send
    std::string strLine;
    for (const std::string& strName : names) {
        // Fill the window; one command always goes, however long its name.
        while (nNext < names.size() &&
               (waiting.empty() || (waiting.size() < PIPELINE_COMMANDS && nWaitingBytes < PIPELINE_BYTES))) {
            const std::string& strNextName = names[nNext++];
            if (!IsSendableText(strNextName)) {
                waiting.push_back(0);
                continue;
            }
            // NOTE: the space before the line end is what the server has always been sent.
            const std::string strCommand = "group " + strNextName + " ";
            if (!m_connection.SendCommand(strCommand))
                return false;
            waiting.push_back(strCommand.size() + 2);
            nWaitingBytes += strCommand.size() + 2;
        }
        // The oldest command's reply is the next line to arrive.
        const std::size_t nBytes = waiting.front();
        waiting.pop_front();
        std::int64_t nCount = 0;
        if (nBytes != 0) {
            nWaitingBytes -= nBytes;
            if (!m_connection.ReadStatusLine(strLine))
                return false;
            nCount = GroupReplyCount(strLine);
        }
        sink.AddResult(strName, nCount);
    }
    return true;
}
