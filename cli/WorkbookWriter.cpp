#include "WorkbookWriter.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <xlsxwriter.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "AnsiText.h"
#include "CatalogueColumns.h"
#include "LocalCatalogue.h"

namespace {

constexpr std::string_view kStatusCaption = "状态";

// Excel's and LibreOffice's limit; past it the rows would be lost.
constexpr unsigned kMaxRows = 1048576;

// A changed cell's fill: the light amber spreadsheets use to flag a value.
constexpr lxw_color_t kChangedFill = 0xFFEB9C;

// The width of a UTF-8 text in a spreadsheet's column units: a Chinese
// character takes two, as it shows twice as wide as a digit.
double DisplayWidth(std::string_view utf8)
{
    double width = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            width += 1;
        else if (byte >= 0xC0)
            width += 2; // the lead byte of a character; its trail bytes add nothing
    }
    return width;
}

// Room for a column's usual cells, beyond its caption: IDs and prices of up to
// ten digits, suit and item names of some eight characters.
double ContentWidth(CatalogueRow::Column column)
{
    switch (column) {
    case CatalogueRow::SuitSeries:
    case CatalogueRow::ItemName:
        return 18;
    case CatalogueRow::Id:
    case CatalogueRow::Price:
        return 11;
    default:
        return 0;
    }
}

// Spreadsheets read "_xHHHH_" in a cell's text as the character HHHH; one
// that the catalogue holds literally keeps its underscore escaped as the
// file format prescribes, so that it reads back as written.
std::string EscapeUnderscores(std::string text)
{
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const auto escapeAt = [&](std::size_t pos) {
        if (text.size() - pos < 7 || text[pos] != '_' || (text[pos + 1] != 'x' && text[pos + 1] != 'X') ||
            text[pos + 6] != '_')
            return false;
        return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos + 2),
                           text.begin() + static_cast<std::ptrdiff_t>(pos + 6), isHex);
    };
    if (text.find("_x") == std::string::npos && text.find("_X") == std::string::npos)
        return text;
    std::string escaped;
    escaped.reserve(text.size() + 16);
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (escapeAt(pos))
            escaped += "_x005F";
        escaped += text[pos];
    }
    return escaped;
}

#ifdef _WIN32
// A path's bytes in the ANSI code page, or "" when the code page lacks one of
// its characters.
std::string AnsiName(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    if (wide.empty())
        return {};
    const int length = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return {};
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, ansi.data(), size, nullptr,
                        &lossy);
    return lossy ? std::string() : ansi;
}
#endif

// The name libxlsxwriter opens the workbook by. Its mingw-w64 build opens
// files by their ANSI name, which cannot spell every Chinese name on a system
// whose code page is not 936: such a workbook is written beside its own name
// under an ASCII one (`staged`), in its folder named as the code page or its
// short name spells it, and moved to its own name once whole. "" when the
// folder has no such name either.
std::string OpenName(const std::string& utf8, std::filesystem::path& staged)
{
#ifdef _WIN32
    const std::filesystem::path target = PathFromUtf8(utf8);
    if (std::string ansi = AnsiName(target); !ansi.empty())
        return ansi;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string folderName = AnsiName(folder);
    if (folderName.empty()) {
        wchar_t shortName[MAX_PATH];
        const DWORD size = GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
        if (size > 0 && size < MAX_PATH)
            folderName = AnsiName(std::filesystem::path(std::wstring(shortName, size)));
    }
    if (folderName.empty())
        return {};
    const std::string name = "velkor-workbook-" + std::to_string(GetCurrentProcessId()) + ".xlsx.part";
    staged = folder / name;
    return folderName + "\\" + name;
#else
    (void)staged;
    return utf8;
#endif
}

} // namespace

struct WorkbookWriter::Book
{
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* changed = nullptr;
    // Numbers shown whole: the general format shows an ID of 12 digits or
    // more as 1.23457E+11.
    lxw_format* whole = nullptr;
    lxw_format* changedWhole = nullptr;
    bool closed = false;
    std::string path;             // UTF-8, as given
    std::filesystem::path staged; // where the workbook is written first, if not at `path`

    ~Book()
    {
        // A workbook never finished is dropped without writing the file.
        if (workbook != nullptr && !closed)
            lxw_workbook_free(workbook);
    }
};

bool IsWorkbookNumber(std::string_view cell)
{
    if (cell == "0")
        return true;
    std::string_view digits = cell;
    if (digits.starts_with('-'))
        digits.remove_prefix(1);
    // "-0" and "0012" would show as 0 and 12.
    constexpr std::size_t kExactDigits = 15;
    return !digits.empty() && digits.size() <= kExactDigits && digits.front() != '0' &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

WorkbookWriter::WorkbookWriter(const std::string& path, bool withStatus) : status_(withStatus)
{
    try {
        book_ = std::make_unique<Book>();
        // Row by row to a temporary file, not the whole sheet in memory: a
        // large catalogue's workbook costs little more memory than a small one's.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        book_->path = path;
        const std::string openName = OpenName(path, book_->staged);
        if (openName.empty()) {
            Fail("cannot write the output");
            return;
        }
        book_->workbook = workbook_new_opt(openName.c_str(), &options);
        if (book_->workbook == nullptr) {
            Fail("cannot start the workbook");
            return;
        }
        book_->sheet = workbook_add_worksheet(book_->workbook, nullptr);
        book_->bold = workbook_add_format(book_->workbook);
        book_->changed = workbook_add_format(book_->workbook);
        book_->whole = workbook_add_format(book_->workbook);
        book_->changedWhole = workbook_add_format(book_->workbook);
        if (book_->sheet == nullptr || book_->bold == nullptr || book_->changed == nullptr ||
            book_->whole == nullptr || book_->changedWhole == nullptr) {
            Fail("cannot start the workbook");
            return;
        }
        format_set_bold(book_->bold);
        for (lxw_format* format : {book_->changed, book_->changedWhole}) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, kChangedFill);
        }
        format_set_num_format(book_->whole, "0");
        format_set_num_format(book_->changedWhole, "0");

        lxw_col_t first = 0;
        if (status_) {
            worksheet_set_column(book_->sheet, 0, 0, DisplayWidth(kStatusCaption) + 4, nullptr);
            worksheet_write_string(book_->sheet, 0, 0, std::string(kStatusCaption).c_str(), book_->bold);
            first = 1;
        }
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            const auto col = static_cast<lxw_col_t>(first + i);
            const std::string_view caption = kColumns[i].Caption();
            worksheet_set_column(book_->sheet, col, col,
                                 std::max(DisplayWidth(caption) + 2, ContentWidth(kColumns[i].column)),
                                 nullptr);
            worksheet_write_string(book_->sheet, 0, col, std::string(caption).c_str(), book_->bold);
        }
        worksheet_freeze_panes(book_->sheet, 1, 0);
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

WorkbookWriter::~WorkbookWriter() = default;

void WorkbookWriter::Fail(std::string failure)
{
    if (failure_.empty())
        failure_ = std::move(failure);
}

void WorkbookWriter::Row(const CatalogueRow& row)
{
    WriteRow({}, row, nullptr);
}

void WorkbookWriter::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    WriteRow(status, row, old);
}

void WorkbookWriter::WriteRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    if (!failure_.empty())
        return;
    if (row_ >= kMaxRows)
        return Fail("more rows than a worksheet holds (1,048,575 below its header)");
    try {
        const auto check = [this](lxw_error error) {
            if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                Fail("a cell longer than a spreadsheet holds (32,767 characters)");
            else if (error != LXW_NO_ERROR)
                Fail(lxw_strerror(error));
        };
        const lxw_row_t line = row_++;
        lxw_col_t col = 0;
        if (status_)
            check(worksheet_write_string(book_->sheet, line, col++, std::string(status).c_str(), nullptr));
        for (const ColumnName& name : kColumns) {
            const std::string& cell = row.cells[name.column];
            const bool changed = old != nullptr && old->cells[name.column] != cell;
            if (IsNumericColumn(name.column) && IsWorkbookNumber(cell)) {
                check(worksheet_write_number(book_->sheet, line, col, static_cast<double>(std::stoll(cell)),
                                             changed ? book_->changedWhole : book_->whole));
            } else {
                lxw_format* format = changed ? book_->changed : nullptr;
                // A catalogue's text is only ever text here, whatever it starts with.
                const std::string text = EscapeUnderscores(AnsiToUtf8(cell));
                check(worksheet_write_string(book_->sheet, line, col, text.c_str(), format));
            }
            if (changed) {
                const std::string was = EscapeUnderscores(AnsiToUtf8(old->cells[name.column]));
                check(worksheet_write_comment(book_->sheet, line, col, was.c_str()));
            }
            ++col;
        }
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

std::string WorkbookWriter::Finish()
{
    if (book_ != nullptr && book_->workbook != nullptr && !book_->closed) {
        book_->closed = true;
        const lxw_error error = workbook_close(book_->workbook);
        if (error != LXW_NO_ERROR)
            Fail(error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE
                     ? "cannot write the output"
                     : lxw_strerror(error));
        if (!book_->staged.empty()) {
            std::error_code moved;
            if (failure_.empty())
                std::filesystem::rename(book_->staged, PathFromUtf8(book_->path), moved);
            if (!failure_.empty() || moved) {
                Fail("cannot write the output");
                std::error_code ignored;
                std::filesystem::remove(book_->staged, ignored);
            }
        }
    }
    return failure_;
}
