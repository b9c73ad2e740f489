// The estimated way on servers that take pipelined commands: GROUP commands go out while
// earlier replies are still on their way, so a search costs about one round trip, not one
// per group.
#include "nntp/GroupSearch.h"

#include <deque>
#include <vector>

#include "nntp/NntpText.h"

CGroupSearch::EGroupsEnd CGroupSearch::QueryGroupCountsPipelined(const std::vector<std::string>& names,
                                                                  const CAddRow& fnAddRow)
{
    // The bytes of each command still waiting for its reply, oldest first; 0 for a name that
    // was never sent (it holds a zero byte) and so has no reply to wait for.
    std::deque<std::size_t> waiting;
    std::size_t nWaitingBytes = 0;
    std::size_t nNext = 0; // the next name to send
    std::vector<std::string> batch;
    // A TLS send waits while the socket is full, and the server may be waiting for us to read
    // its replies meanwhile: there the window stays within both sides' buffers. A plain socket
    // is only ever handed what it takes at once (QueueCommands), so the window may cover a long
    // round trip.
    const bool bTls = m_connection.IsTls();
    const std::size_t nMaxCommands = bTls ? PIPELINE_COMMANDS : PIPELINE_COMMANDS_PLAIN;
    const std::size_t nMaxBytes = bTls ? PIPELINE_BYTES : PIPELINE_BYTES_PLAIN;
    std::size_t nName = 0; // the name whose reply comes next
    while (nName < names.size()) {
        // Once half the window has drained, fill it again in one write: small writes one
        // after another would wait on each other's acknowledgements.
        if (waiting.size() <= nMaxCommands / 2 && nWaitingBytes <= nMaxBytes / 2) {
            batch.clear();
            std::size_t nBatchBytes = 0;
            while (nNext < names.size() && (waiting.empty() || (waiting.size() < nMaxCommands &&
                                                                nWaitingBytes + nBatchBytes < nMaxBytes))) {
                // One command always goes, however long its name.
                const std::string& strNextName = names[nNext++];
                if (!IsSendableText(strNextName)) {
                    waiting.push_back(0);
                    continue;
                }
                batch.push_back(GroupCommand(strNextName));
                waiting.push_back(batch.back().size() + 2);
                nBatchBytes += batch.back().size() + 2;
            }
            if (!batch.empty() && !(bTls ? m_connection.SendCommands(batch) : m_connection.QueueCommands(batch)))
                return EGroupsEnd::ReplyFailed;
            nWaitingBytes += nBatchBytes;
        }
        // The oldest command's reply is the next line to arrive.
        const std::size_t nBytes = waiting.front();
        waiting.pop_front();
        std::int64_t nCount = 0;
        bool bCounted = false;
        if (nBytes == 0) {
            NoteNotCounted(NOT_SENDABLE);
        } else {
            nWaitingBytes -= nBytes;
            switch (ReadGroupReply(nCount)) {
            case EGroupReply::Failed:
                return EGroupsEnd::ReplyFailed;
            case EGroupReply::Counted:
                bCounted = true;
                break;
            case EGroupReply::NeedsLogin:
                if (!m_bGroupLoginTried) {
                    // The commands sent after this one were asked without a login too: their
                    // replies are read and dropped (AUTHINFO is never pipelined), then this
                    // group and the rest are asked again.
                    std::int64_t nDropped = 0;
                    for (const std::size_t nWaiting : waiting) {
                        if (nWaiting != 0 && ReadGroupReply(nDropped) == EGroupReply::Failed)
                            return EGroupsEnd::ReplyFailed;
                    }
                    waiting.clear();
                    nWaitingBytes = 0;
                    if (!LogInForGroups())
                        return EGroupsEnd::ReplyFailed;
                    nNext = nName;
                    continue;
                }
                NoteNotCounted(m_strReply);
                break;
            case EGroupReply::NotCounted:
                NoteNotCounted(m_strReply);
                break;
            }
        }
        if (!fnAddRow(names[nName], nCount, bCounted))
            return EGroupsEnd::RowsStopped;
        ++nName;
    }
    return EGroupsEnd::Done;
}
