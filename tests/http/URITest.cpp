#include <gtest/gtest.h>

#include <string>

#include "http/NetURI.h"

using namespace wispel;

namespace {

struct URICase {
    const char* uri;
    const char* protocol;
    const char* host;
    const char* port;
    const char* path;
    const char* document;
    const char* bookmark;
};

const URICase kCases[] = {
    {"http://news.example/dir/feed.xml", "http", "news.example", "", "/dir/", "feed.xml", ""},
    {"http://news.example", "http", "news.example", "", "/", "", ""},
    {"http://news.example:8080/rss", "http", "news.example", "8080", "/", "rss", ""},
    // user information is dropped, never taken for the host or the port
    {"http://user:secret@news.example/a", "http", "news.example", "", "/", "a", ""},
    {"http://u@v:w@news.example:81/a", "http", "news.example", "81", "/", "a", ""},
    {"http://user:pw@h", "http", "h", "", "/", "", ""},
    {"http://h/x/doc.cgi?q=1/2&r#top", "http", "h", "", "/x/doc.cgi?q=1/", "2&r", "top"},
    {"http://h/page.html?id=3#part", "http", "h", "", "/", "page.html?id=3", "part"},
    {"feed.xml", "", "", "", "/", "feed.xml", ""},
    {"dir/feed.xml", "", "", "", "/dir/", "feed.xml", ""},
    {"http:\\\\h\\dir\\f.xml", "http", "h", "", "/dir/", "f.xml", ""},
    {"http://h#x/f", "http", "h#x", "", "/", "f", ""},
    // a "/" in the bookmark stays in the bookmark
    {"http://h/doc#a/b", "http", "h", "", "/", "doc", "a/b"},
    {"http://h/d/doc?q#x/y/z", "http", "h", "", "/d/", "doc?q", "x/y/z"},
    {"dir/doc#a/b", "", "", "", "/dir/", "doc", "a/b"},
    // IPv6 literals lose their brackets and keep their colons
    {"http://[::1]:8080/a/f", "http", "::1", "8080", "/a/", "f", ""},
    {"https://u@[fe80::1%25eth0]/", "https", "fe80::1%25eth0", "", "/", "", ""},
    {"http://[::1", "http", "[::1", "", "/", "", ""},
    // a query may follow the host at once
    {"http://h?feed=rss/2", "http", "h", "", "/?feed=rss/", "2", ""},
    {"http://h:81?x", "http", "h", "81", "/", "?x", ""},
};

}  // namespace

TEST(NetURI, SplitsTextually) {
    for (const auto& c : kCases) {
        std::string protocol, host, path, document, port, bookmark;
        TNetURI::ParseURI(c.uri, protocol, host, path, document, port, bookmark);
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(protocol, c.protocol);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(document, c.document);
        EXPECT_EQ(bookmark, c.bookmark);
    }
}

TEST(NetURI, ObjectKeepsTheSlashedURIAndItsParts) {
    TNetURI uri("http://h:81\\a\\b.xml#m");
    EXPECT_EQ(uri.URI(), "http://h:81/a/b.xml#m");
    EXPECT_EQ(uri.Host, "h");
    EXPECT_EQ(uri.Port, "81");
    EXPECT_EQ(uri.Path, "/a/");
    EXPECT_EQ(uri.Document, "b.xml");
    EXPECT_EQ(uri.Bookmark, "m");
    TNetURI empty;
    EXPECT_EQ(empty.Path, "");
}
