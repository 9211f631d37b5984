#include <string>

#include <gtest/gtest.h>

#include "CookieStore.h"

namespace {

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

} // namespace
