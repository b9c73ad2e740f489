#pragma once

// The formats the result rows are written in (ResultWriter.h): kestrum-find's --format, and
// the desktop program's "Save as" (csv).
enum class EOutputFormat { Table, Tsv, Csv, Json };
