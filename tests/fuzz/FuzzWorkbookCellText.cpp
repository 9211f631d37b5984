// A workbook cell's text escaped for the sheet's XML and read back by a plain
// reading of XML and of ECMA-376's "_xHHHH_" escapes: the same text comes
// back, and the XML holds no character XML 1.0 forbids. The whole input is
// the cell's UTF-8; other bytes are no cell text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CellText.h"
#include "Utf8Bytes.h"
#include "WorkbookTextReference.h"

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "workbook cell text: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!IsUtf8(text))
        return 0;
    std::string xml;
    AppendCellText(xml, text);
    const CellTextReading reading = ReadWorkbookCellText(xml);
    if (!reading.fault.empty())
        Fail("the escaped text is no character data: " + reading.fault);
    if (reading.text != text)
        Fail("the escaped text reads back as another text");
    return 0;
}
