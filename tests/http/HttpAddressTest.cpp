#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "HttpAddress.h"

namespace {

struct SplitCase
{
    const char* address;
    bool valid;
    std::string host;
    unsigned port;
    std::string target;
    std::string hostField;
};

class SplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, Pieces)
{
    const SplitCase& c = GetParam();
    const auto address = HttpAddress::Parse(c.address);
    ASSERT_EQ(address.has_value(), c.valid) << c.address;
    if (!c.valid)
        return;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->target, c.target);
    EXPECT_EQ(address->HostField(), c.hostField);
}

INSTANTIATE_TEST_SUITE_P(
    Address, SplitTest,
    testing::Values(
        SplitCase{"http://img.example/happyfarm/data/a.xml", true, "img.example", 80, "/happyfarm/data/a.xml",
                  "img.example"},
        SplitCase{"http://down.example", true, "down.example", 80, "/", "down.example"},
        SplitCase{"http://h:8080/x?a=1#f", true, "h", 8080, "/x?a=1", "h:8080"},
        SplitCase{"http://h:80/x", true, "h", 80, "/x", "h"},
        SplitCase{"http://h:/x", true, "h", 80, "/x", "h"},
        SplitCase{"http://h?q#f", true, "h", 80, "/?q", "h"},
        SplitCase{"http://Upper.Example/A", true, "Upper.Example", 80, "/A", "Upper.Example"},
        SplitCase{"http://u:p@h:81/x", true, "h", 81, "/x", "h:81"},
        SplitCase{"http://[::1]:8080/x", true, "[::1]", 8080, "/x", "[::1]:8080"},
        SplitCase{"http://h/a b/%20", true, "h", 80, "/a b/%20", "h"}, SplitCase{"h/x", false, "", 0, "", ""},
        SplitCase{"://h/x", false, "", 0, "", ""}, SplitCase{"http://", false, "", 0, "", ""},
        SplitCase{"http://:80/x", false, "", 0, "", ""}, SplitCase{"http://h:0/", false, "", 0, "", ""},
        SplitCase{"http://h:65536/", false, "", 0, "", ""}, SplitCase{"http://h:8o/", false, "", 0, "", ""},
        SplitCase{"http://[::1/", false, "", 0, "", ""},
        SplitCase{"http://h/x\r\nHost: evil", false, "", 0, "", ""},
        SplitCase{"http://h/x\n", false, "", 0, "", ""}));

TEST(HttpAddress, OnlyHttpCanBeFetched)
{
    EXPECT_TRUE(HttpAddress::Parse("http://h/")->IsHttp());
    EXPECT_TRUE(HttpAddress::Parse("HTTP://h/")->IsHttp());
    EXPECT_FALSE(HttpAddress::Parse("https://h/")->IsHttp());
    EXPECT_FALSE(HttpAddress::Parse("httpx://h/")->IsHttp());
}

TEST(HttpAddress, FollowKeepsSchemeHostAndPortForRelativeLocations)
{
    const auto from = *HttpAddress::Parse("http://h:81/dir/page?x=1");
    const auto follow = [&](const char* location) { return from.Follow(location); };

    EXPECT_EQ(follow("/a")->target, "/a");
    EXPECT_EQ(follow("b")->target, "/dir/b");
    EXPECT_EQ(follow("?y")->target, "/dir/page?y");
    EXPECT_EQ(follow("b#frag")->target, "/dir/b");
    EXPECT_EQ(follow("b")->HostField(), "h:81");

    EXPECT_EQ(follow("//other/x")->HostField(), "other");
    EXPECT_EQ(follow("http://other:82/y")->HostField(), "other:82");
    EXPECT_FALSE(follow("https://other/")->IsHttp());
    EXPECT_EQ(follow("/go?u=https://x/")->target, "/go?u=https://x/");

    EXPECT_FALSE(follow("").has_value());
    EXPECT_FALSE(follow("#only-fragment").has_value());
    EXPECT_FALSE(follow("://").has_value());
    EXPECT_FALSE(follow("/a\r\nX: y").has_value());
}

} // namespace
