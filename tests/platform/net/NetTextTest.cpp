// Text handling around the HTTP client: form encoding, reply charsets, the JSON reader.

#include <gtest/gtest.h>

#include "platform/net/Charset.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"

using namespace platform;

namespace {

// A string_view built from a std::string keeps NUL bytes inside the text, while one built from a
// plain char pointer stops at the first NUL.
Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(UrlEncoding, EncodesEverythingButUnreservedAndRoundTrips) {
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // Each row is checked in both directions. The last one gives its length, 2, because a string
    // built from the bare literal would end at the NUL and be empty.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a&b=c", "a%26b%3Dc"},
        {"+/?#%", "%2B%2F%3F%23%25"},
        {"公交", "%E5%85%AC%E4%BA%A4"},
        {std::string("\0\xff", 2), "%00%FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(urlEncode(c.plain), c.encoded);
        EXPECT_EQ(urlDecode(c.encoded), c.plain);
    }
}

TEST(UrlEncoding, DecodeKeepsMalformedEscapesAndTreatsPlusByContext) {
    EXPECT_EQ(urlDecode("100%"), "100%");
    EXPECT_EQ(urlDecode("%4"), "%4");
    // A bad escape is kept and decoding goes on after it: %zz stays, %41 becomes A.
    EXPECT_EQ(urlDecode("%zz%41"), "%zzA");
    EXPECT_EQ(urlDecode("%e5%85%ac"), "公");
    EXPECT_EQ(urlDecode("a+b"), "a+b");
    // With the second argument true a bare plus turns into a space, but the plus that comes out of
    // %2B must stay one, so the replacement may not run over text already decoded.
    EXPECT_EQ(urlDecode("a+b%2B", true), "a b+");
}

TEST(FormRequest, KeepsFirstOrderAndReplacesRepeatedFields) {
    HttpRequest r("http://example.invalid/");
    EXPECT_EQ(r.method, "POST");
    EXPECT_DOUBLE_EQ(r.timeoutSeconds, 10.0);
    EXPECT_EQ(r.encodedForm(), "");
    r.setPostValue("b", "1");
    r.setPostValue("a", "x y");
    // Setting b again changes its value in its old place, so the form still has two fields and b
    // still comes before a.
    r.setPostValue("b", "2");
    ASSERT_EQ(r.form().size(), 2u);
    EXPECT_EQ(r.encodedForm(), "b=2&a=x%20y");
}

TEST(ReplyCharset, FoundInContentType) {
    struct Case {
        const char* contentType;
        const char* charset;
    };
    // The parameter's name matches in either case, and quotes and blanks around the value are
    // dropped, but the value keeps its own case. A charset without an equals sign counts as none.
    const Case cases[] = {
        {"text/html; charset=GBK", "GBK"},
        {"application/json;charset=utf-8", "utf-8"},
        {"text/plain; format=flowed; CharSet=\"gb2312\"", "gb2312"},
        {"text/plain; charset= utf-8 ", "utf-8"},
        {"text/plain", ""},
        {"", ""},
        {"text/plain; charset", ""},
        {"text/plain;;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(charsetFromContentType(c.contentType), c.charset);
    }
}

TEST(ReplyCharset, DecodesToUtf8) {
    struct Case {
        const char* charset;
        std::string bytes;
        std::string text;
    };
    // The literal "\xff" "b" is split because a hex escape takes in every hex digit that follows,
    // so written together it would be read as \xffb.
    const Case cases[] = {
        // none named: ISO-8859-1, every byte a character
        {"", "caf\xe9 \xa9", "café ©"},
        {"ISO-8859-1", "\xe9", "é"},
        {"GBK", "\xd6\xd0\xce\xc4", "中文"},
        {"gbk", "\xb9\xab\xbd\xbb OK", "公交 OK"},
        // named GB2312 but carrying a GBK-only character (U+4E02 is 81 40 in GBK)
        {"GB2312", "\xd6\xd0\x81\x40", "中丂"},
        {"GB18030", "\xd6\xd0", "中"},
        {"UTF-8", "中文", "中文"},
        {"utf8", "ok", "ok"},
        {"Big5", "\xa4\xa4", "中"},
        // an unknown name falls back to ISO-8859-1 rather than losing the reply
        {"x-no-such-charset", "a\xe9", "aé"},
        // undecodable bytes become U+FFFD, the rest survives
        {"UTF-8", "a\xff" "b", "a\xef\xbf\xbd" "b"},
        {"UTF-8", "\xe4\xb8", "\xef\xbf\xbd"},
        {"GBK", "\xd6\xd0\xd6", "中\xef\xbf\xbd"},  // cut off mid-character
        {"UTF-8", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " / " + c.text);
        EXPECT_EQ(decodeText(bytesOf(c.bytes), c.charset), c.text);
    }
}

TEST(ReplyCharset, Utf8ThatIsNotQuiteUtf8IsRepaired) {
    // Valid text passes through untouched, four-byte characters included.
    const std::string valid = "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf";
    // The last four bytes are U+10FFFF, the highest code point. F4 90 80 80 in the list below is
    // U+110000, the first one out of range.
    EXPECT_EQ(decodeText(bytesOf(valid), "utf-8"), valid);
    // Overlong forms, surrogates, code points past U+10FFFF, stray continuation bytes and
    // truncated sequences are not passed on as they are.
    for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                            "\xf5\x80\x80\x80", "\x80", "x\xbfy", "\xf0\x9f\x98"}) {
        // PrintToString escapes the broken bytes, so the failure message stays readable.
        SCOPED_TRACE(::testing::PrintToString(std::string(bad)));
        std::string text = decodeText(bytesOf(bad), "UTF-8");
        EXPECT_NE(text, bad);
        EXPECT_NE(text.find("\xef\xbf\xbd"), std::string::npos);
        EXPECT_EQ(decodeText(bytesOf(text), "UTF-8"), text);  // the repair is itself valid
    }
}

TEST(ReplyCharset, SurvivesArbitraryBytesInEveryCharset) {
    Bytes all;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    // The 256 bytes also divide evenly into two-byte and four-byte units.
    for (int i = 0; i < 256; ++i) all.push_back(uint8_t(i));
    for (const char* cs : {"", "UTF-8", "GBK", "GB2312", "Big5", "Shift_JIS", "UTF-16", "UTF-32"}) {
        SCOPED_TRACE(cs);
        std::string text = decodeText(all, cs);
        EXPECT_FALSE(text.empty());
        // the result is valid UTF-8 whatever came in
        EXPECT_EQ(decodeText(bytesOf(text), "UTF-8"), text);
    }
}

TEST(JsonReader, AcceptsOnlyObjectsAndArraysAtTheTop) {
    std::string error;
    Value obj = parseJson(R"({"status":"1","result":[1,"二"]})", &error);
    ASSERT_TRUE(obj.isDict());
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(obj["result"][1].text(), "二");

    Value empty = parseJson("[]", &error);
    EXPECT_TRUE(empty.isArray());
    EXPECT_EQ(empty.count(), 0u);

    // The word null is valid JSON but is refused like the other bare values. Its result looks like
    // any failure, and the filled error string is what tells them apart.
    for (const char* bad : {"", "   ", "<html><body>500</body></html>", "42", "\"text\"", "null",
                            "{\"a\":", "[1,]", "{} trailing"}) {
        SCOPED_TRACE(bad);
        // One error string serves all rows. Without the clear, a message left by the row before
        // would satisfy the check below.
        error.clear();
        EXPECT_TRUE(parseJson(bad, &error).isNull());
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
