#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "pay/RSADataSigner.h"
#include "tests/src/pay/PayTestKeys.h"

using namespace qy;
using paytest::merchantKeys;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string withBreaks(const std::string& oneLine, size_t every, const char* brk) {
    std::string out;
    for (size_t i = 0; i < oneLine.size(); i += every) out += oneLine.substr(i, every) + brk;
    return out;
}

}  // namespace

TEST(UrlEncodedString, KeepsLettersAndDigitsAndEncodesEverythingElseUpperCase) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"a+b/c=", "a%2Bb%2Fc%3D"},
        {"-._~ ", "%2D%2E%5F%7E%20"},
        {std::string("\x00\xff", 2), "%00%FF"},
        {"晴", "%E6%99%B4"},
    };
    for (const auto& c : cases) EXPECT_EQ(RSADataSigner::urlEncodedString(c.in), c.out) << c.in;
}

TEST(Base64OfSignature, StandardAlphabetPaddedWithoutLineBreaks) {
    EXPECT_EQ(base64OfSignature({}), "");
    EXPECT_EQ(base64OfSignature({'f'}), "Zg==");
    EXPECT_EQ(base64OfSignature({'f', 'o'}), "Zm8=");
    EXPECT_EQ(base64OfSignature({0xfb, 0xff, 0xfe}), "+//+");
    std::vector<uint8_t> long128(128, 0xAB);
    std::string b = base64OfSignature(long128);
    EXPECT_EQ(b.size(), 172u);
    EXPECT_EQ(b.find('\n'), std::string::npos);
}

TEST(FormatPrivateKey, WrapsTheBodyAt76ColumnsBetweenMarkerLines) {
    const std::string& key = merchantKeys().privateOneLine;
    ASSERT_EQ(key.size(), 848u);
    for (const std::string& input : {key, withBreaks(key, 76, "\r\n"), withBreaks(key, 64, "\n")}) {
        std::string pem = RSADataSigner::formatPrivateKey(input);
        auto ls = lines(pem);
        ASSERT_EQ(ls.size(), 2u + 12u);  // 11 full lines of 76 and one of 12
        EXPECT_EQ(ls.front(), "-----BEGIN PRIVATE KEY-----");
        EXPECT_EQ(ls.back(), "-----END PRIVATE KEY-----");
        for (size_t i = 1; i + 2 < ls.size(); ++i) EXPECT_EQ(ls[i].size(), 76u);
        EXPECT_EQ(ls[ls.size() - 2].size(), 12u);
        EXPECT_EQ(pem.back(), '\n');
    }
    // A PEM text keeps its own label.
    EXPECT_EQ(lines(RSADataSigner::formatPrivateKey(merchantKeys().privatePem)).front(), "-----BEGIN PRIVATE KEY-----");
    std::string rsaLabel = "-----BEGIN RSA PRIVATE KEY-----\nQUJD\n-----END RSA PRIVATE KEY-----\n";
    EXPECT_EQ(RSADataSigner::formatPrivateKey(rsaLabel), rsaLabel);
}

TEST(RsaSignSha1, SignatureChecksWithThePublicKeyAndIsDeterministic) {
    const auto& kp = merchantKeys();
    std::string pem = RSADataSigner::formatPrivateKey(kp.privateOneLine);
    std::vector<uint8_t> sig;
    ASSERT_EQ(rsaSignSha1("partner=\"1\"&subject=\"车票\"", sig, pem), 1);
    EXPECT_EQ(sig.size(), 128u);  // a 1024-bit key
    EXPECT_TRUE(paytest::verifySha1("partner=\"1\"&subject=\"车票\"", sig, kp.publicPem));
    EXPECT_FALSE(paytest::verifySha1("partner=\"2\"&subject=\"车票\"", sig, kp.publicPem));
    // PKCS #1 v1.5 has no randomness: the same message signs the same.
    std::vector<uint8_t> again;
    ASSERT_EQ(rsaSignSha1("partner=\"1\"&subject=\"车票\"", again, pem), 1);
    EXPECT_EQ(sig, again);
}

TEST(RsaSignSha1, LargerKeysSignInFull) {
    auto kp = paytest::makeRsaKeyPair(2048);
    std::vector<uint8_t> sig;
    ASSERT_EQ(rsaSignSha1("order", sig, kp.privatePem), 1);
    EXPECT_EQ(sig.size(), 256u);
    EXPECT_TRUE(paytest::verifySha1("order", sig, kp.publicPem));
}

TEST(RSADataSigner, SignStringGivesThePercentEncodedBase64Signature) {
    const auto& kp = merchantKeys();
    auto signer = makeOrderSigner(kp.privateOneLine);
    EXPECT_EQ(signer->algorithmName(), "RSA");
    const std::string text = "partner=\"2088\"&body=\"a \"quoted\" body\"&total_fee=\"0.01\"";
    auto signature = signer->signString(text);
    ASSERT_TRUE(signature);
    for (char c : *signature) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%') << *signature;
    std::string base64 = paytest::percentDecode(*signature);
    EXPECT_EQ(base64.size(), 172u);
    EXPECT_TRUE(paytest::verifySha1(text, paytest::base64Decode(base64), kp.publicPem));
}

TEST(RSADataSigner, TheKeyOnOneLineAndWithLineBreaksSignAlike) {
    const auto& kp = merchantKeys();
    const std::string text = "out_trade_no=\"T1\"&subject=\"晴屿-厦门\"";
    auto oneLine = RSADataSigner(kp.privateOneLine).signString(text);
    ASSERT_TRUE(oneLine);
    for (const std::string& variant : {withBreaks(kp.privateOneLine, 76, "\n"), withBreaks(kp.privateOneLine, 64, "\r\n"),
                                       "\n" + withBreaks(kp.privateOneLine, 100, "\r"), kp.privatePem}) {
        EXPECT_EQ(RSADataSigner(variant).signString(text), oneLine);
    }
}

TEST(RSADataSigner, TheMessageEndsAtItsFirstZeroByte) {
    RSADataSigner signer(merchantKeys().privateOneLine);
    EXPECT_EQ(signer.signString(std::string("abc\0def", 7)), signer.signString("abc"));
}

TEST(RSADataSigner, KeysThatAreNotUsableRSAKeysGiveNoSignature) {
    const std::string& good = merchantKeys().privateOneLine;
    std::string corrupted = good;
    corrupted[400] = corrupted[400] == 'A' ? 'B' : 'A';  // key numbers no longer agree, or no longer parse
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"garbage", "not a key at all"},
        {"truncated", good.substr(0, 400)},
        {"corrupted", corrupted},
        {"EC key", paytest::ecPrivateOneLine()},
        {"public key", paytest::oneLine(merchantKeys().publicPem)},
    };
    for (const auto& [name, key] : cases) {
        std::vector<uint8_t> sig;
        EXPECT_EQ(rsaSignSha1("order", sig, RSADataSigner::formatPrivateKey(key)), 0) << name;
        EXPECT_TRUE(sig.empty()) << name;
        EXPECT_FALSE(RSADataSigner(key).signString("order")) << name;
    }
}
