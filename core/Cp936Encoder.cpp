#include "Cp936Encoder.h"

#include <optional>
#include <stdexcept>
#include <string>

#if defined(__GLIBC__)
#include <locale.h>
#endif

#include "IconvHandle.h"
#include "Utf8Encode.h"

namespace {

// glibc transliterates by the tables of the calling thread's locale, which the
// program's start-up may have set from the user's environment. Building the
// table under the C locale gives every user the same bytes.
#if defined(__GLIBC__)
class CLocaleScope final
{
public:
    CLocaleScope()
        : locale_(newlocale(LC_ALL_MASK, "C", nullptr)), previous_(locale_ ? uselocale(locale_) : nullptr)
    {}
    ~CLocaleScope()
    {
        if (locale_) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t locale_;
    locale_t previous_;
};
#else
// Other converters transliterate the same way in every locale.
struct CLocaleScope final
{
};
#endif

} // namespace

const Cp936Encoder& Cp936Encoder::instance()
{
    static const Cp936Encoder encoder;
    return encoder;
}

Cp936Encoder::Cp936Encoder()
{
    const IconvHandle plain = OpenIconv("CP936", "UTF-8");
    const IconvHandle lookAlike = OpenIconv("CP936//TRANSLIT", "UTF-8");
    const CLocaleScope cLocale;

    for (std::uint32_t unit = 0; unit < packed_.size(); ++unit) {
        std::string bytes = "?";
        if (unit < 0xD800 || unit > 0xDFFF) {
            const std::string utf8 = EncodeUtf8(static_cast<char16_t>(unit));
            // A character the converter drops without a trace (the byte order
            // mark) would vanish from a name; it gets the default character too.
            if (std::optional<std::string> held = ConvertWhole(plain.get(), utf8))
                bytes = held->empty() ? "?" : std::move(*held);
            else if (std::optional<std::string> offered = ConvertWhole(lookAlike.get(), utf8))
                bytes = LookAlikeOrDefault(*offered);
        }
        const auto first = static_cast<unsigned char>(bytes[0]);
        if (bytes.size() == 1)
            packed_[unit] = first;
        else if (bytes.size() == 2 && first >= (kFirstPair >> 8))
            packed_[unit] = static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1]));
        else
            throw std::runtime_error("a code page 936 character of neither one nor two bytes");
    }
}
