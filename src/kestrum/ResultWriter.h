#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kestrum/OutputFormat.h"
#include "nntp/GroupDescriptions.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"

// Writes the rows in the chosen format. Names are written as the server sent their bytes,
// except in JSON, where bytes that are not UTF-8 are escaped so the document stays valid, and
// in the table, which is for the terminal and shows control bytes escaped. Text is gathered
// in large blocks and handed to out a block at a time.
// pNotCounted names the rows whose count the server would not give: JSON gives those
// "counted": false (the other formats show their 0, as always).
// pDescriptions adds each row's description from it, looked up by name: a third column in the
// table and tsv, a third field in csv, a "description" member in JSON (empty, or null in
// JSON, for a row without one). The table shows it escaped as names are, JSON escapes it as
// names, csv carries its bytes, and tsv too but for TAB, CR and LF, each written as a space.
struct CNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using CNameSet = std::unordered_set<std::string, CNameHash, std::equal_to<>>;

void WriteResults(std::ostream& out, const std::vector<CGroupResult>& results, EOutputFormat eFormat,
                  const CNameSet* pNotCounted = nullptr, const CGroupDescriptions* pDescriptions = nullptr);

// The same for rows in their sorted order (CGroupRows::Sort), or as they arrived.
void WriteResults(std::ostream& out, const CGroupRows& rows, EOutputFormat eFormat,
                  const CNameSet* pNotCounted = nullptr, const CGroupDescriptions* pDescriptions = nullptr);

// The JSON string literal for a text (quotes included).
std::string JsonString(std::string_view text);

// The RFC 4180 field for a text: quoted when it holds a comma, quote, CR or LF.
std::string CsvField(std::string_view text);
