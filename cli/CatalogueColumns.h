#pragma once

#include <array>
#include <optional>
#include <string_view>

// The seven columns as the command names them: the window's header caption
// (UTF-8) and the English name used by --sort and the JSON output. `column` is
// the cell and sort column number the core uses.
struct ColumnName
{
    int column;
    std::string_view caption;
    std::string_view english;
};

// clang-format off
inline constexpr std::array<ColumnName, 7> kColumns{{
    {0, "ID号",       "id"},
    {1, "套装系列",   "suit"},
    {2, "类型",       "type"},
    {3, "单品名称",   "name"},
    {4, "价格",       "price"},
    {5, "经验",       "exp"},
    {6, "有效期(天)", "days"},
}};
// clang-format on

// The column a --sort argument names: an English name (any letter case) or a
// header caption, in UTF-8 or in code page 936 (a Windows console's arguments).
std::optional<int> FindColumn(std::string_view name);
