/*
 * Checks CookieStore from outside: cookie lines are stored as if received from a host and path,
 * and the header built for a later request is compared with the expected text. Two tables cover
 * the matching rules of Set-Cookie and Set-Cookie2, and the single tests cover replacement, order,
 * quoting and the limits on bytes and counts. Each test has a store of its own, but within a test
 * the order of the Store calls matters, because a cookie's age decides its place in the header and
 * which cookie is dropped first.
 */
#include <cstdint>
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

// For 7 this gives "c7=7", a cookie without attributes, so its path comes from the request that
// set it.
std::string NumberedCookie(int n)
{
    std::string text = Numbered("c", n);
    text += '=';
    text += std::to_string(n);
    return text;
}

// One cookie line, where it came from and where the next request goes. An empty header means that
// the cookie was refused, dropped or does not match.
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

// Several cases come in pairs that show both sides of a rule: a cookie set from /dir/page gets the
// path /dir, so it goes to /dir/x but not to /other. A path matches only up to a slash, which
// keeps /data away from /database. The address case would pass a plain text comparison of endings,
// so it shows that addresses are treated apart from names.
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
    // The new value for a keeps its old place before b, while c leads because its path is longer
    // although it was stored later.
    EXPECT_EQ(store.HeaderFor("h", "/deep/x"), "c=3; a=9; b=2");
    store.Store("b=; Max-Age=-1; Path=/", "h", "/");
    // A negative Max-Age removes the stored b, and c is missing only because /deep does not cover
    // /.
    EXPECT_EQ(store.HeaderFor("h", "/"), "a=9");
}

TEST(CookieStore, SetCookie2HoldsSeveralCookies)
{
    CookieStore store;
    EXPECT_TRUE(store.Empty());
    store.Store2(R"(a="x,y"; Version="1", b=2; Version="1")", "h", "/");
    EXPECT_FALSE(store.Empty());
    // The comma inside the quotes does not separate cookies. The value goes out with its quotes,
    // the Version attribute does not go out at all.
    EXPECT_EQ(store.HeaderFor("h", "/"), R"(a="x,y"; b=2)");
}

// Like CookieCase, with the ports of both requests added; the host is the same throughout. The
// ports are narrowed to 16 bits where they are used.
struct Cookie2Case
{
    const char* name;
    const char* setCookie2;
    unsigned fromPort;
    const char* toPath;
    unsigned toPort;
    const char* header;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Cookie2Case& c, std::ostream* out)
{
    *out << c.name;
}

class Cookie2RulesTest : public testing::TestWithParam<Cookie2Case>
{
};

TEST_P(Cookie2RulesTest, AttributesReadAsQuoted)
{
    const Cookie2Case& c = GetParam();
    CookieStore store;
    // A cookie already in the store shows that a refused line leaves others alone, and makes the
    // order visible: a longer path puts a=1 before old=0, an equal path puts it after, as the
    // newer one.
    store.Store2("old=0; Version=1; Path=/", CookieStore::Origin("www.h.example", "/", 80));
    store.Store2(c.setCookie2,
                 CookieStore::Origin("www.h.example", "/dir/page", static_cast<std::uint16_t>(c.fromPort)));
    EXPECT_EQ(store.HeaderFor("www.h.example", c.toPath, static_cast<std::uint16_t>(c.toPort)), c.header);
}

// A port list is checked twice. When the cookie is set, the list must name the request's own port:
// "81" from port 80 is refused, so nothing goes to port 81 either. When it is sent, the target
// port must be listed. One bad entry spoils the whole list, so "80,x" is refused although it names
// 80. Port without a value stands for the port of the setting request.
INSTANTIATE_TEST_SUITE_P(
    Cookies, Cookie2RulesTest,
    testing::Values(
        Cookie2Case{"quoted path", R"(a=1; Version="1"; Path="/acme")", 80, "/acme/x", 80, "a=1; old=0"},
        Cookie2Case{"quoted path limits", R"(a=1; Version="1"; Path="/acme")", 80, "/dir/x", 80, "old=0"},
        Cookie2Case{"quoted domain", R"(a=1; Version="1"; Domain=".h.example"; Path="/")", 80, "/", 80,
                    "old=0; a=1"},
        Cookie2Case{"quoted max-age removes", R"(old=; Version="1"; Path="/"; Max-Age="0")", 80, "/", 80, ""},
        Cookie2Case{"escapes inside quotes", R"(a=1; Version="1"; Path="/a\"b")", 80, "/a\"b", 80,
                    "a=1; old=0"},
        // The escaped quote neither closes the value nor hides the next cookie.
        Cookie2Case{"escaped quote, then a second cookie", R"(a=1; Version="1"; Path="/x\"y", d=4; Path="/")",
                    80, "/", 80, "old=0; d=4"},
        Cookie2Case{"value keeps its quotes", R"(a="x"; Version="1"; Path="/")", 80, "/", 80,
                    R"(old=0; a="x")"},
        Cookie2Case{"port list sent to its ports", R"(a=1; Version="1"; Path="/"; Port="8080,80")", 80, "/",
                    8080, "old=0; a=1"},
        Cookie2Case{"port list not sent elsewhere", R"(a=1; Version="1"; Path="/"; Port="8080,80")", 80, "/",
                    81, "old=0"},
        Cookie2Case{"bare port is the request's", R"(a=1; Version="1"; Path="/"; Port)", 8080, "/", 8080,
                    "old=0; a=1"},
        Cookie2Case{"bare port only the request's", R"(a=1; Version="1"; Path="/"; Port)", 8080, "/", 80,
                    "old=0"},
        Cookie2Case{"port list without the request's refused", R"(a=1; Version="1"; Path="/"; Port="81")", 80,
                    "/", 81, "old=0"},
        Cookie2Case{"malformed port list refused", R"(a=1; Version="1"; Path="/"; Port="80,x")", 80, "/", 80,
                    "old=0"}));

TEST(CookieStore, SetCookieReadsQuotesLiterally)
{
    CookieStore store;
    // Only Set-Cookie2 quotes its attributes: here the quoted path is no path.
    store.Store(R"(a=1; Path="/acme"; Max-Age="0")", "h", "/dir/page");
    // Both attributes fail to take effect: the path falls back to /dir, and the quoted zero does
    // not remove the cookie.
    EXPECT_EQ(store.HeaderFor("h", "/dir/x"), "a=1");
    EXPECT_EQ(store.HeaderFor("h", "/acme"), "");
}

TEST(CookieStore, LongPathsAndHostsCountAgainstTheCookie)
{
    CookieStore store;
    // The slash plus kMaxPathBytes letters makes this one byte too long; cutting it to
    // kMaxPathBytes below gives a path exactly at the limit.
    const std::string longFolder = std::string("/").append(CookieStore::kMaxPathBytes, 'p');
    // A default path beyond the limit: the cookie is ignored, unless it names a path of its own.
    store.Store("a=1", "h", longFolder + "/page");
    store.Store("b=2; Path=/", "h", longFolder + "/page");
    // A path that is named but too long loses the cookie altogether. Falling back to the default
    // path / would have put c=3 in the header below.
    store.Store("c=3; Path=" + longFolder, "h", "/");
    store.Store("d=4", "h", longFolder.substr(0, CookieStore::kMaxPathBytes) + "/page");
    // The path of d is one letter shorter than this folder and does not end at a slash in it, so d
    // stays out here.
    EXPECT_EQ(store.HeaderFor("h", longFolder + "/page"), "b=2");
    EXPECT_EQ(store.HeaderFor("h", longFolder.substr(0, CookieStore::kMaxPathBytes) + "/x"), "d=4; b=2");

    // Name, value, path and domain together within the cap: a long host leaves less for the value.
    CookieStore hosts;
    // With one byte each for name and path, the two cookies come to 4,002 and 4,102 bytes; the cap
    // must lie between them for just one to be kept.
    const std::string host(3000, 'h');
    hosts.Store("e=" + std::string(1000, 'v') + "; Path=/", host, "/");
    hosts.Store("f=" + std::string(1100, 'v') + "; Path=/", host, "/");
    EXPECT_EQ(hosts.Size(), 1u);
    EXPECT_LE(hosts.LargestCookieBytes(), CookieStore::kMaxCookieBytes);
}

TEST(CookieStore, ACookieLineBeyondOneFieldSendsTheMostSpecificAndNewest)
{
    CookieStore store;
    const std::string value(4000, 'v');
    for (int i = 0; i < 20; ++i)
        store.Store(Numbered("c", i) + "=" + value + "; Path=/", "h", "/");
    store.Store("deep=" + value + "; Path=/deep", "h", "/");
    // With deep and c5 to c19 the header is 4,005 + 5 * 4,005 + 10 * 4,006 = 64,090 bytes,
    // separators included. Adding c4 would make 68,095, so the expectations below hold only for a
    // limit between the two.
    const std::string header = store.HeaderFor("h", "/deep/x");
    EXPECT_LE(header.size(), CookieStore::kMaxHeaderBytes);
    // The deeper path first, then the newest of the rest, oldest of those first.
    EXPECT_TRUE(header.starts_with("deep=vvv"));
    EXPECT_TRUE(header.find("; c5=vvv") != std::string::npos);
    EXPECT_TRUE(header.ends_with("; c19=" + value));
    // The search cannot hit c14 by mistake, because "c14=" does not contain "c4=".
    EXPECT_EQ(header.find("c4="), std::string::npos);
}

TEST(CookieStore, ALongSetCookie2LineAsksWhetherToGoOn)
{
    CookieStore store;
    std::string line;
    for (int i = 0; i < 1000; ++i)
        line += NumberedCookie(i) + ",";
    int asked = 0;
    // The callback says yes the first time and no the second, which ends the reading and makes
    // Store2 return false. Cookies read up to then stay, already enough to fill the domain's
    // share.
    const bool ended = store.Store2(line, CookieStore::Origin("h", "/"), [&] { return ++asked < 2; });
    EXPECT_FALSE(ended);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store.Size(), CookieStore::kMaxPerDomain);
    // A callback that keeps agreeing lets the line be read to its end, which Store2 reports as
    // true.
    EXPECT_TRUE(store.Store2(line, CookieStore::Origin("g", "/"), [] { return true; }));
}

TEST(CookieStore, ACookieBeyondItsSizeIsIgnored)
{
    CookieStore store;
    // The 10 bytes taken off are "a=" and "; Path=/", so the whole line is exactly as long as the
    // cap.
    const std::string atCap = "a=" + std::string(CookieStore::kMaxCookieBytes - 10, 'v') + "; Path=/";
    ASSERT_EQ(atCap.size(), CookieStore::kMaxCookieBytes);
    store.Store(atCap, "h", "/");
    // Name and value alone exceed the cap here, by a single byte with the equals sign.
    store.Store("b=" + std::string(CookieStore::kMaxCookieBytes - 1, 'v'), "h", "/");
    // Only the oversized d is skipped; c and e on the same line are kept, which with a makes
    // three.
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
    // The one added is the cookie of the other domain, g.
    EXPECT_EQ(store.Size(), CookieStore::kMaxPerDomain + 1);
    std::string expected;
    // A share of 50 is expected: of c0 to c59 the ten oldest are gone and c10 to c59 remain,
    // oldest first.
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
    // Each host sends 50 cookies, no more than a domain may keep, so what is lost here is lost to
    // the limit on the whole store.
    constexpr int kHosts = 100;
    for (int host = 0; host < kHosts; ++host)
        store.Store2("a=1, b=2, c=3, d=4, e=5, f=6, g=7, h=8, i=9, j=10, k=11, l=12, m=13, n=14, o=15, "
                     "p=16, q=17, r=18, s=19, t=20, u=21, v=22, w=23, x=24, y=25, z=26, A=27, B=28, C=29, "
                     "D=30, E=31, F=32, G=33, H=34, I=35, J=36, K=37, L=38, M=39, N=40, O=41, P=42, "
                     "Q=43, R=44, S=45, T=46, U=47, V=48, W=49, X=50",
                     Numbered("h", host), "/");
    // The 60 hosts expected to remain hold 50 cookies each, which makes this limit 3,000.
    EXPECT_EQ(store.Size(), CookieStore::kMaxCookies);
    // 5,000 cookies came, 50 a host: the first 40 hosts' are gone, the last 60's all there.
    EXPECT_EQ(store.HeaderFor("h39", "/"), "");
    EXPECT_EQ(store.HeaderFor("h40", "/").substr(0, 4), "a=1;");
    EXPECT_TRUE(store.HeaderFor("h99", "/").ends_with("; X=50"));
    // A new domain's cookie makes room by dropping the store's oldest.
    store.Store("late=1", "late", "/");
    EXPECT_EQ(store.HeaderFor("late", "/"), "late=1");
    EXPECT_EQ(store.HeaderFor("h40", "/").substr(0, 4), "b=2;");
    // One cookie came and one went, a=1 of h40, so the store stays exactly full.
    EXPECT_EQ(store.Size(), CookieStore::kMaxCookies);
}

} // namespace
