// The command converts a farm text in pieces; the outcome must be the whole
// conversion's, byte for byte, wherever the pieces end.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "FarmText.h"

namespace {

TEST(FarmTextTest, PiecesConvertAsTheWholeText)
{
    // Not each row converts. In x F0 9F 98 80 y the first three high bytes are read as one
    // character, then 80 opens a two-byte sequence that y cannot continue, so the whole text is
    // rejected.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"ASCII only", R"({"item_info": [{"FBPrice": 0}]})"},
        {"Chinese between ASCII", "a音乐假日b背景c"},
        {"starts and ends with Chinese", "音乐a假日"},
        {"four-byte sequence read as three plus one", "x\xF0\x9F\x98\x80y"},
        {"overlong two-byte form", "x\xC1\x81y"},
        {"character code page 936 lacks", "x\xC2\xA9y\xC3\x9F"},
        {"bad continuation byte late in the text", "abc音乐假日def\xE6\x41\x41ghi"},
        {"sequence cut by an ASCII byte", "abc\xE9\x9Fxyz"},
        {"text ending inside a sequence", "abc音乐\xE9\x9F"},
        {"Chinese only", "音乐假日背景"},
        {"empty", ""},
    };
    for (const auto& [name, text] : texts) {
        const std::string whole = Utf8ToAnsi(text);
        // Pieces of 1 and 2 bytes cut every three-byte character, 3 and 5 move the cuts about, and
        // 1 << 20 is longer than each text, leaving it in one piece.
        for (const std::size_t pieceSize :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::string(name) + ", pieces of " + std::to_string(pieceSize));
            const std::optional<ConvertedText> converted = ConvertFarmText(text, pieceSize);
            // Utf8ToAnsi answers rejected and empty text alike, with an empty string. Only an
            // empty result from a non-empty text means rejection; the empty text must still give a
            // value.
            if (whole.empty() && !text.empty()) {
                EXPECT_FALSE(converted.has_value());
            } else {
                ASSERT_TRUE(converted.has_value());
                EXPECT_EQ(std::string(converted->Text()), whole);
            }
        }
    }
}

} // namespace
