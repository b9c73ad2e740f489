#include "kestrum/ResultWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <charconv>
#include <cstring>
#include <memory>
#include <ranges>
#include <cstdio>

#include "kestrum/TerminalText.h"
#include "nntp/GroupDescriptions.h"
#include "kit/sys/ServerText.h"

namespace {

// Names longer than this are not padded to: one very long name would otherwise widen every
// other row of the table to its width.
constexpr std::size_t MAX_NAME_WIDTH = 64;

std::size_t DisplayWidth(std::string_view strText)
{
    // Counts characters, not bytes, so UTF-8 names line up on a terminal.
    return static_cast<std::size_t>(std::count_if(strText.begin(), strText.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Gathers output and hands it to the stream in large blocks: one write per block, not one
// stream call per field. Each row is written straight into the block; Flush is called
// between rows, so a row never waits for the block to be handed on.
class CBlockWriter {
public:
    explicit CBlockWriter(std::ostream& out) : m_out(out), m_pBlock(std::make_unique_for_overwrite<char[]>(BLOCK_SIZE))
    {
        m_pPos = m_pBlock.get();
    }
    ~CBlockWriter() { Flush(); }
    CBlockWriter(const CBlockWriter&) = delete;
    CBlockWriter& operator=(const CBlockWriter&) = delete;

    CBlockWriter& operator<<(std::string_view text)
    {
        if (text.size() > Room()) {
            Flush();
            if (text.size() > Room()) { // larger than a block: straight to the stream
                m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
                return *this;
            }
        }
        std::memcpy(m_pPos, text.data(), text.size());
        m_pPos += text.size();
        return *this;
    }
    CBlockWriter& operator<<(char c)
    {
        if (Room() == 0)
            Flush();
        *m_pPos++ = c;
        return *this;
    }
    CBlockWriter& operator<<(std::int64_t nValue)
    {
        if (Room() < MAX_DIGITS)
            Flush();
        m_pPos = std::to_chars(m_pPos, m_pPos + MAX_DIGITS, nValue).ptr;
        return *this;
    }
    // Room for nBytes at once, the block handed on first when it has too little: where they
    // go (Advance says where they ended), or nullptr when they would not fit a block.
    char* Claim(std::size_t nBytes)
    {
        if (nBytes > Room()) {
            Flush();
            if (nBytes > Room())
                return nullptr;
        }
        return m_pPos;
    }
    void Advance(char* pEnd) { m_pPos = pEnd; }
    // Ends a row: the block goes out once it is nearly full.
    void EndRow()
    {
        if (Room() < FLUSH_ROOM)
            Flush();
    }
    void Flush()
    {
        if (m_pPos != m_pBlock.get())
            m_out.write(m_pBlock.get(), m_pPos - m_pBlock.get());
        m_pPos = m_pBlock.get();
    }

private:
    static constexpr std::size_t BLOCK_SIZE = 256 * 1024;
    static constexpr std::size_t FLUSH_ROOM = 4 * 1024;
    static constexpr std::size_t MAX_DIGITS = 20; // an int64 with its sign
    std::size_t Room() const { return BLOCK_SIZE - static_cast<std::size_t>(m_pPos - m_pBlock.get()); }

    std::ostream& m_out;
    std::unique_ptr<char[]> m_pBlock;
    char* m_pPos;
};

// One tab-separated row: the name as the server sent it, a tab, the count. A million rows
// are written so: the room for a row is made once, not per field.
void WriteTsvRow(CBlockWriter& writer, const CGroupResult& result)
{
    constexpr std::size_t MAX_COUNT = 20; // an int64 with its sign
    const std::string_view name = result.m_strName;
    char* p = writer.Claim(name.size() + MAX_COUNT + 2); // with the tab and the line end
    if (p == nullptr) { // a name larger than a block
        writer << name << '\t' << result.m_nCount << '\n';
        return;
    }
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = '\t';
    p = std::to_chars(p, p + MAX_COUNT, result.m_nCount).ptr;
    *p++ = '\n';
    writer.Advance(p);
}

// A description in a tsv line: the server's bytes, but a TAB, CR or LF in it would break the
// columns or the line, so each of those is written as a space.
void WriteTsvDescription(CBlockWriter& writer, std::string_view description)
{
    std::size_t nStart = 0;
    for (std::size_t i = description.find_first_of("\t\r\n"); i != std::string_view::npos;
         i = description.find_first_of("\t\r\n", i + 1)) {
        writer << description.substr(nStart, i - nStart) << ' ';
        nStart = i + 1;
    }
    writer << description.substr(nStart);
}

// The description of a row, or nullptr when there is none (or no descriptions were asked).
std::optional<std::string_view> DescriptionOf(const CGroupDescriptions* pDescriptions, std::string_view name)
{
    return pDescriptions == nullptr ? std::nullopt : pDescriptions->Find(name);
}

bool NeedsCsvQuotes(std::string_view text)
{
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

} // namespace

std::string JsonString(std::string_view strText)
{
    std::string strOut = "\"";
    for (std::size_t i = 0; i < strText.size();) {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        const std::size_t nLength = Utf8SequenceLength(strText, i);
        if (nLength > 1) {
            strOut.append(strText, i, nLength);
            i += nLength;
            continue;
        }
        ++i;
        if (c == '"' || c == '\\') {
            strOut += '\\';
            strOut += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x80 && c != 0x7F) {
            strOut += static_cast<char>(c);
        } else {
            // Control characters, and bytes that are no UTF-8, as the code point of that byte.
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\u%04x", c);
            strOut += szEscape;
        }
    }
    strOut += '"';
    return strOut;
}

std::string CsvField(std::string_view strText)
{
    if (!NeedsCsvQuotes(strText))
        return std::string(strText);
    std::string strOut = "\"";
    for (const char c : strText) {
        if (c == '"')
            strOut += '"';
        strOut += c;
    }
    strOut += '"';
    return strOut;
}

namespace {

// TRows: a random-access range of CGroupResult, in the order to write.
// pDescriptions adds the description column (each row's, or none).
template <class TRows>
void WriteRows(std::ostream& out, const TRows& results, EOutputFormat eFormat, const CNameSet* pNotCounted,
               const CGroupDescriptions* pDescriptions)
{
    const bool bDescribed = pDescriptions != nullptr;
    switch (eFormat) {
    case EOutputFormat::Tsv: {
        CBlockWriter writer(out);
        for (const CGroupResult& result : results) {
            if (!bDescribed) {
                WriteTsvRow(writer, result);
                continue;
            }
            writer << result.m_strName << '\t' << result.m_nCount << '\t';
            if (const auto description = DescriptionOf(pDescriptions, result.m_strName))
                WriteTsvDescription(writer, *description);
            writer << '\n';
            writer.EndRow();
        }
        break;
    }
    case EOutputFormat::Csv: {
        CBlockWriter writer(out);
        writer << (bDescribed ? "group,count,description\r\n" : "group,count\r\n");
        for (const CGroupResult& result : results) {
            if (NeedsCsvQuotes(result.m_strName))
                writer << std::string_view(CsvField(result.m_strName));
            else
                writer << result.m_strName;
            writer << ',' << result.m_nCount;
            if (bDescribed) {
                writer << ',';
                if (const auto description = DescriptionOf(pDescriptions, result.m_strName))
                    writer << std::string_view(CsvField(*description));
            }
            writer << "\r\n";
            writer.EndRow();
        }
        break;
    }
    case EOutputFormat::Json: {
        CBlockWriter writer(out);
        writer << '[';
        for (std::size_t i = 0; i < results.size(); ++i) {
            writer << (i == 0 ? "\n  " : ",\n  ") << "{\"group\": " << std::string_view(JsonString(results[i].m_strName))
                   << ", \"count\": " << results[i].m_nCount;
            if (bDescribed) {
                const auto description = DescriptionOf(pDescriptions, results[i].m_strName);
                writer << ", \"description\": "
                       << (description ? std::string_view(JsonString(*description)) : std::string_view("null"));
            }
            if (pNotCounted != nullptr && !pNotCounted->empty() && pNotCounted->contains(results[i].m_strName))
                writer << ", \"counted\": false";
            writer << '}';
            writer.EndRow();
        }
        writer << (results.empty() ? "]\n" : "\n]\n");
        break;
    }
    case EOutputFormat::Table: {
        if (results.empty()) {
            out << "No groups found.\n";
            break;
        }
        // The table is for reading on a terminal: names are shown escaped (see TerminalText.h).
        std::size_t nNameWidth = 5; // "Group"
        std::size_t nCountWidth = 5; // "Count"
        for (const CGroupResult& result : results) {
            nNameWidth = std::max(nNameWidth, std::min(DisplayWidth(EscapeForTerminal(result.m_strName)), MAX_NAME_WIDTH));
            nCountWidth = std::max(nCountWidth, std::to_string(result.m_nCount).size());
        }
        // The description, escaped as names are, after the count; nothing after a row without.
        const auto writeRow = [&](std::string_view strName, const std::string& strCount, std::string_view description) {
            const std::size_t nWidth = DisplayWidth(strName);
            out << strName << std::string(nWidth < nNameWidth ? nNameWidth - nWidth + 2 : 2, ' ')
                << std::string(nCountWidth - strCount.size(), ' ') << strCount;
            if (!description.empty())
                out << "  " << description;
            out << '\n';
        };
        writeRow("Group", "Count", bDescribed ? "Description" : "");
        for (const CGroupResult& result : results) {
            const auto description = DescriptionOf(pDescriptions, result.m_strName);
            writeRow(EscapeForTerminal(result.m_strName), std::to_string(result.m_nCount),
                     description ? EscapeForTerminal(*description) : std::string());
        }
        out << results.size() << (results.size() == 1 ? " group\n" : " groups\n");
        break;
    }
    }
}

} // namespace

void WriteResults(std::ostream& out, const std::vector<CGroupResult>& results, EOutputFormat eFormat,
                  const CNameSet* pNotCounted, const CGroupDescriptions* pDescriptions)
{
    WriteRows(out, results, eFormat, pNotCounted, pDescriptions);
}

namespace {

// How many rows ahead a walk in sorted order fetches the records: they lie far from their
// arrival order, and the walk would otherwise wait on memory once per row.
constexpr std::ptrdiff_t PREFETCH_AHEAD = 32;

// A record's first line, and the line where a usual one (a name of about 25 bytes) ends.
void PrefetchRecord(const CGroupRecord* pRecord)
{
    const auto* pStart = reinterpret_cast<const char*>(pRecord);
    __builtin_prefetch(pStart);
    __builtin_prefetch(pStart + 30);
}

// Tab-separated rows straight from the records, in the given order: the format scripts read
// a million rows in.
void WriteTsv(std::ostream& out, std::span<const CGroupRecord* const> records)
{
    CBlockWriter writer(out);
    // Rows are read in batches before any is written: the writes' addresses depend on the
    // rows before, and loads queued behind them would wait for each record in turn instead
    // of fetching many at once.
    constexpr std::size_t BATCH = 32;
    std::array<CGroupResult, BATCH> batch;
    const std::size_t nRecords = records.size();
    for (std::size_t nFirst = 0; nFirst < nRecords; nFirst += BATCH) {
        const std::size_t nBatch = std::min(BATCH, nRecords - nFirst);
        for (std::size_t k = 0; k < nBatch; ++k) {
            if (nFirst + k + PREFETCH_AHEAD < nRecords)
                PrefetchRecord(records[nFirst + k + PREFETCH_AHEAD]);
            batch[k] = records[nFirst + k]->Result();
        }
        for (std::size_t k = 0; k < nBatch; ++k)
            WriteTsvRow(writer, batch[k]);
    }
}

} // namespace

void WriteResults(std::ostream& out, const CGroupRows& rows, EOutputFormat eFormat, const CNameSet* pNotCounted,
                  const CGroupDescriptions* pDescriptions)
{
    const std::span<const CGroupRecord* const> records = rows.Sorted();
    if (records.empty()) {
        const auto arrived = rows.Records();
        WriteRows(out, arrived | std::views::transform([](const CGroupRecord* pRecord) { return pRecord->Result(); }),
                  eFormat, pNotCounted, pDescriptions);
        return;
    }
    if (eFormat == EOutputFormat::Tsv && pDescriptions == nullptr) {
        WriteTsv(out, records);
        return;
    }
    const CGroupRecord* const* pEnd = records.data() + records.size();
    const auto inOrder = records | std::views::transform([pEnd](const CGroupRecord* const& pRecord) {
        if (pEnd - &pRecord > PREFETCH_AHEAD)
            PrefetchRecord((&pRecord)[PREFETCH_AHEAD]);
        return pRecord->Result();
    });
    WriteRows(out, inOrder, eFormat, pNotCounted, pDescriptions);
}
