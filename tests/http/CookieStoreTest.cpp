#include <string>

#include <gtest/gtest.h>

#include "CookieStore.h"

namespace {

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about
// "text" + std::to_string(n) once it is inlined.
std::string Numbered(const char* prefix, int n)
{
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

std::string NumberedCookie(int n)
{
    std::string text = Numbered("c", n);
    text += '=';
    text += std::to_string(n);
    return text;
}

struct CookieCase
{
    const char* name;
    const char* setCookie;
    const char* fromHost;
    const char* fromPath;
    const char* toHost;
    const char* toPath;
    const char* header; // what goes out to toHost/toPath
};

class CookieRulesTest : public testing::TestWithParam<CookieCase>
{
};

TEST_P(CookieRulesTest, SentWhereItMatches)
{
    const CookieCase& c = GetParam();
    CookieStore store;
    store.Store(c.setCookie, c.fromHost, c.fromPath);
    EXPECT_EQ(store.HeaderFor(c.toHost, c.toPath), c.header);
}

INSTANTIATE_TEST_SUITE_P(
    Cookies, CookieRulesTest,
    testing::Values(
        CookieCase{"same host", "a=1", "h.example", "/x", "h.example", "/y", "a=1"},
        CookieCase{"host compared without case", "a=1", "H.Example", "/", "h.example", "/", "a=1"},
        CookieCase{"host only not sent to sub host", "a=1", "h.example", "/", "w.h.example", "/", ""},
        CookieCase{"other host", "a=1", "h.example", "/", "g.example", "/", ""},
        CookieCase{"domain covers sub hosts", "a=1; Domain=.h.example", "www.h.example", "/", "img.h.example",
                   "/", "a=1"},
        CookieCase{"foreign domain refused", "a=1; Domain=g.example", "h.example", "/", "g.example", "/", ""},
        CookieCase{"no suffix match on addresses", "a=1; Domain=0.0.1", "127.0.0.1", "/", "127.0.0.1", "/",
                   ""},
        CookieCase{"path and below", "a=1; Path=/data", "h", "/", "h", "/data/x.xml", "a=1"},
        CookieCase{"path is no prefix of a longer name", "a=1; Path=/data", "h", "/", "h", "/database", ""},
        CookieCase{"default path is the directory", "a=1", "h", "/dir/page", "h", "/other", ""},
        CookieCase{"default path used", "a=1", "h", "/dir/page", "h", "/dir/x", "a=1"},
        CookieCase{"value and name trimmed", "  a = x y ; Path=/", "h", "/", "h", "/", "a=x y"},
        CookieCase{"value may hold equals signs", "t=a=b==", "h", "/", "h", "/", "t=a=b=="},
        CookieCase{"no equals sign ignored", "junk; Path=/", "h", "/", "h", "/", ""},
        CookieCase{"secure never sent over http", "a=1; Secure", "h", "/", "h", "/", ""},
        CookieCase{"max-age zero drops", "a=1; Max-Age=0", "h", "/", "h", "/", ""},
        CookieCase{"expires is not read", "a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "h", "/", "h", "/",
                   "a=1"}));

TEST(CookieStore, LaterValueReplacesAndOrderFollowsPathThenAge)
{
    CookieStore store;
    store.Store("a=1; Path=/", "h", "/");
    store.Store("b=2; Path=/", "h", "/");
    store.Store("c=3; Path=/deep", "h", "/");
    store.Store("a=9; Path=/", "h", "/");
    EXPECT_EQ(store.HeaderFor("h", "/deep/x"), "c=3; a=9; b=2");
    store.Store("b=; Max-Age=-1; Path=/", "h", "/");
    EXPECT_EQ(store.HeaderFor("h", "/"), "a=9");
}

TEST(CookieStore, SetCookie2HoldsSeveralCookies)
{
    CookieStore store;
    EXPECT_TRUE(store.Empty());
    store.Store2(R"(a="x,y"; Version="1", b=2; Version="1")", "h", "/");
    EXPECT_FALSE(store.Empty());
    EXPECT_EQ(store.HeaderFor("h", "/"), R"(a="x,y"; b=2)");
}

TEST(CookieStore, ACookieBeyondItsSizeIsIgnored)
{
    CookieStore store;
    const std::string atCap = "a=" + std::string(CookieStore::kMaxCookieBytes - 10, 'v') + "; Path=/";
    ASSERT_EQ(atCap.size(), CookieStore::kMaxCookieBytes);
    store.Store(atCap, "h", "/");
    store.Store("b=" + std::string(CookieStore::kMaxCookieBytes - 1, 'v'), "h", "/");
    store.Store2("c=1, d=" + std::string(CookieStore::kMaxCookieBytes, 'v') + ", e=2", "h", "/");
    EXPECT_EQ(store.Size(), 3u);
    EXPECT_EQ(store.HeaderFor("h", "/").substr(0, 2), "a=");
    EXPECT_TRUE(store.HeaderFor("h", "/").ends_with("; c=1; e=2"));
}

TEST(CookieStore, ADomainKeepsItsNewestCookies)
{
    CookieStore store;
    store.Store("other=1", "g", "/");
    for (int i = 0; i < 60; ++i)
        store.Store(NumberedCookie(i), "h", "/");
    EXPECT_EQ(store.Size(), CookieStore::kMaxPerDomain + 1);
    std::string expected;
    for (int i = 10; i < 60; ++i) {
        if (!expected.empty())
            expected += "; ";
        expected += NumberedCookie(i);
    }
    EXPECT_EQ(store.HeaderFor("h", "/"), expected);

    // A new value keeps the cookie's age and takes no room; a new cookie
    // makes room by dropping the oldest, here the one just given a new value.
    store.Store("c10=new", "h", "/");
    EXPECT_EQ(store.HeaderFor("h", "/").substr(0, 8), "c10=new;");
    store.Store("fresh=1", "h", "/");
    EXPECT_EQ(store.HeaderFor("h", "/").substr(0, 7), "c11=11;");
    EXPECT_TRUE(store.HeaderFor("h", "/").ends_with("; fresh=1"));
    // A domain's share is its own: one domain's cookies never push out another's.
    EXPECT_EQ(store.HeaderFor("g", "/"), "other=1");
    EXPECT_EQ(store.Size(), CookieStore::kMaxPerDomain + 1);
}

TEST(CookieStore, TheWholeStoreKeepsItsNewestCookies)
{
    CookieStore store;
    constexpr int kHosts = 100;
    for (int host = 0; host < kHosts; ++host)
        store.Store2("a=1, b=2, c=3, d=4, e=5, f=6, g=7, h=8, i=9, j=10, k=11, l=12, m=13, n=14, o=15, "
                     "p=16, q=17, r=18, s=19, t=20, u=21, v=22, w=23, x=24, y=25, z=26, A=27, B=28, C=29, "
                     "D=30, E=31, F=32, G=33, H=34, I=35, J=36, K=37, L=38, M=39, N=40, O=41, P=42, "
                     "Q=43, R=44, S=45, T=46, U=47, V=48, W=49, X=50",
                     Numbered("h", host), "/");
    EXPECT_EQ(store.Size(), CookieStore::kMaxCookies);
    // 5,000 cookies came, 50 a host: the first 40 hosts' are gone, the last 60's all there.
    EXPECT_EQ(store.HeaderFor("h39", "/"), "");
    EXPECT_EQ(store.HeaderFor("h40", "/").substr(0, 4), "a=1;");
    EXPECT_TRUE(store.HeaderFor("h99", "/").ends_with("; X=50"));
    // A new domain's cookie makes room by dropping the store's oldest.
    store.Store("late=1", "late", "/");
    EXPECT_EQ(store.HeaderFor("late", "/"), "late=1");
    EXPECT_EQ(store.HeaderFor("h40", "/").substr(0, 4), "b=2;");
    EXPECT_EQ(store.Size(), CookieStore::kMaxCookies);
}

} // namespace
