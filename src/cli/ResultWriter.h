#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/FindOptions.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"

// Writes the rows in the chosen format. Names are written as the server sent their bytes,
// except in JSON, where bytes that are not UTF-8 are escaped so the document stays valid.
// Text is gathered in large blocks and handed to out a block at a time.
void WriteResults(std::ostream& out, const std::vector<CGroupResult>& results, EOutputFormat eFormat);

// The same for rows in their sorted order (CGroupRows::Sort), or as they arrived.
void WriteResults(std::ostream& out, const CGroupRows& rows, EOutputFormat eFormat);

// The JSON string literal for a text (quotes included).
std::string JsonString(std::string_view text);

// The RFC 4180 field for a text: quoted when it holds a comma, quote, CR or LF.
std::string CsvField(std::string_view text);
