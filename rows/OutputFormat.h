#pragma once

// The forms rows leave in: text tables, a JSON array, a spreadsheet workbook.
enum class OutputFormat
{
    Tsv,
    Csv,
    Json,
    Xlsx
};
