#include "Cp936Encoder.h"

#include <optional>
#include <stdexcept>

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

    poolStarts_.push_back(0);
    for (std::uint32_t unit = 0; unit < packed_.size(); ++unit) {
        std::string bytes = "?";
        if (unit < 0xD800 || unit > 0xDFFF) {
            const std::string utf8 = EncodeUtf8(static_cast<char16_t>(unit));
            std::optional<std::string> converted = ConvertWhole(plain.get(), utf8);
            if (!converted)
                converted = ConvertWhole(lookAlike.get(), utf8);
            // An empty transliteration (zero-width and joining marks) would drop
            // the character without a trace; it gets the default character too.
            if (converted && !converted->empty())
                bytes = std::move(*converted);
        }
        const auto first = static_cast<unsigned char>(bytes[0]);
        // Every single byte fits below kFirstPooled.
        if (bytes.size() == 1) {
            packed_[unit] = first;
        } else if (bytes.size() == 2 && first >= (kFirstPair >> 8)) {
            packed_[unit] = static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1]));
        } else {
            if (poolStarts_.size() - 1 >= kFirstPair - kFirstPooled)
                throw std::runtime_error("too many transliterations for code page 936");
            packed_[unit] = static_cast<std::uint16_t>(kFirstPooled + poolStarts_.size() - 1);
            pool_ += bytes;
            poolStarts_.push_back(static_cast<std::uint32_t>(pool_.size()));
        }
    }
}

std::string_view Cp936Encoder::pooled(std::uint16_t packed) const
{
    const std::size_t index = packed - kFirstPooled;
    return std::string_view(pool_).substr(poolStarts_[index], poolStarts_[index + 1] - poolStarts_[index]);
}

std::string Cp936Encoder::bytes(char16_t unit) const
{
    const std::uint16_t v = packed(unit);
    if (v < kFirstPooled)
        return std::string(1, static_cast<char>(v));
    if (v >= kFirstPair)
        return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    return std::string(pooled(v));
}
