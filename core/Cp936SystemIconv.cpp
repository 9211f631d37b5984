/*
 * Answers the table builders through three iconv descriptors opened together, so a missing
 * conversion throws at construction. Each descriptor carries conversion state that even the const
 * methods change, so one object must not serve two threads at once.
 */
#include "Cp936System.h"

#if defined(__GLIBC__)
#include <locale.h>
#endif

#include "IconvHandle.h"
#include "Utf8Encode.h"

struct Cp936System::State
{
    IconvHandle plain = OpenIconv("CP936", "UTF-8");
    IconvHandle lookAlike = OpenIconv("CP936//TRANSLIT", "UTF-8");
    // Naming the byte order keeps a byte order mark out of the output and fixes the low byte
    // first, as decode() expects.
    IconvHandle decode = OpenIconv("UTF-16LE", "CP936");
#if defined(__GLIBC__)
    // glibc transliterates by the tables of the calling thread's locale, which
    // the program's start-up may have set from the user's environment. Asking
    // under the C locale gives every user the same bytes.
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);

    State() = default;
    ~State()
    {
        if (cLocale)
            freelocale(cLocale);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
#endif
};

Cp936System::Cp936System() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it.
Cp936System::~Cp936System() = default;

std::optional<std::string> Cp936System::exact(char16_t unit) const
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return std::nullopt;
    return ConvertWhole(state_->plain.get(), EncodeUtf8(unit));
}

std::optional<std::string> Cp936System::lookAlike(char16_t unit) const
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return std::nullopt;
#if defined(__GLIBC__)
    // uselocale switches the calling thread only, and its old locale is put back below. If
    // newlocale failed, the thread's own locale stays in force.
    const locale_t previous = state_->cLocale ? uselocale(state_->cLocale) : nullptr;
#endif
    std::optional<std::string> bytes = ConvertWhole(state_->lookAlike.get(), EncodeUtf8(unit));
#if defined(__GLIBC__)
    if (state_->cLocale)
        uselocale(previous);
#endif
    return bytes;
}

std::optional<char16_t> Cp936System::decode(std::string_view bytes) const
{
    std::string input(bytes);
    unsigned char output[8];
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = reinterpret_cast<char*>(output);
    std::size_t outLeft = sizeof output;
    iconv_t cd = state_->decode.get();
    // Clears whatever state an earlier refused input left behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Exactly two output bytes means one code unit; a surrogate pair would give four.
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof output - outLeft != 2)
        return std::nullopt;
    // CC D7 comes out as 57 59, which joins to 0x5957.
    return static_cast<char16_t>(output[0] | output[1] << 8);
}
