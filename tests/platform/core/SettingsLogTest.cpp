#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "TempHome.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

using namespace platform;

class SettingsTest : public coretest::TempHomeTest {
protected:
    void TearDown() override {
        Settings::shared().setDefaultsFile({});
        Settings::shared().setUserFile({});
        Settings::shared().clearOverrides();
        TempHomeTest::TearDown();
    }
    Settings& s = Settings::shared();
};

TEST_F(SettingsTest, ShippedDefaultsAimAtLoopbackAndCarryNoKey) {
    s.setUserFile(path("none.json"));
    s.setDefaultsFile({});
    std::string root = s.webServiceBaseUrl();
    EXPECT_EQ(root.rfind("http://127.0.0.1:8080/", 0), 0u) << root;
    EXPECT_EQ(root.substr(root.size() - 18), "/KovaltWebService/");
    EXPECT_NE(s.ticketSiteUrl().find(":8443"), std::string::npos);
    EXPECT_NE(s.ticketSearchPageUrl().find(":8088/main"), std::string::npos);
    EXPECT_NE(s.taxiWebAppUrl().find(":9091/"), std::string::npos);
    EXPECT_NE(s.paymentNotifyUrl().find(":82/notify_url.aspx"), std::string::npos);
    EXPECT_EQ(s.paymentPartnerId().size(), 16u);
    EXPECT_FALSE(s.get("paymentPrivateKey"));
    EXPECT_FALSE(s.debugLog());
}

TEST_F(SettingsTest, LayersUserFileThenInProcessOverrides) {
    ASSERT_TRUE(FileIO::writeFileAtomically(path("defaults.json"),
        std::string_view(R"({"webServiceBaseUrl":"http://a/KovaltWebService","taxiApiKey":"k1","operatorSiteUrl":"http://site"})")));
    ASSERT_TRUE(FileIO::writeFileAtomically(path("user.json"), std::string_view(R"({"taxiApiKey":"k2","debugLog":true})")));
    s.setDefaultsFile(path("defaults.json"));
    s.setUserFile(path("user.json"));
    EXPECT_EQ(s.webServiceBaseUrl(), "http://a/KovaltWebService/");  // the slash is added
    EXPECT_EQ(s.taxiApiKey(), "k2");
    EXPECT_TRUE(s.debugLog());
    EXPECT_EQ(s.operatorSiteUrl(), "http://site");

    s.set("taxiApiKey", "k3");
    s.set("simulatedLocation", "24.48,118.09");
    EXPECT_EQ(s.taxiApiKey(), "k3");
    EXPECT_EQ(s.string("simulatedLocation"), "24.48,118.09");
    s.reload();  // overrides survive a reload
    EXPECT_EQ(s.taxiApiKey(), "k3");
    s.set("taxiApiKey", Value());
    EXPECT_EQ(s.taxiApiKey(), "k2");

    // a broken user file is skipped, not fatal
    ASSERT_TRUE(FileIO::writeFileAtomically(path("user.json"), std::string_view("{not json")));
    s.reload();
    EXPECT_EQ(s.taxiApiKey(), "k1");
    EXPECT_FALSE(s.debugLog());
}

TEST_F(SettingsTest, PointAtServiceRootReaimsEveryAddress) {
    s.pointAtServiceRoot("http://127.0.0.1:45678/");
    EXPECT_EQ(s.webServiceBaseUrl(), "http://127.0.0.1:45678/KovaltWebService/");
    EXPECT_EQ(s.operatorSiteUrl(), "http://127.0.0.1:45678");
    EXPECT_EQ(s.ticketSiteUrl(), "http://127.0.0.1:45678");
    EXPECT_EQ(s.ticketSearchPageUrl(), "http://127.0.0.1:45678/main");
    EXPECT_EQ(s.taxiWebAppUrl(), "http://127.0.0.1:45678/taxi/entry.go");
    EXPECT_EQ(s.paymentNotifyUrl(), "http://127.0.0.1:45678/notify_url.aspx");
    for (auto url : {s.repairPartnerUrl(), s.travelSiteUrl(), s.shopSiteUrl(), s.shopPageUrl()})
        EXPECT_EQ(url.rfind("http://127.0.0.1:45678/", 0), 0u) << url;
}

TEST_F(SettingsTest, PaymentKeyComesFromItsFileInBothForms) {
    EVP_PKEY* raw = EVP_RSA_gen(1024);
    ASSERT_TRUE(raw);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    ASSERT_EQ(PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* p = nullptr;
    long n = BIO_get_mem_data(bio.get(), &p);
    std::string pem(p, size_t(n));
    ASSERT_TRUE(FileIO::writeFileAtomically(path("key.pem"), std::string_view(pem), 0600));

    s.set("paymentPrivateKeyFile", path("key.pem"));
    EXPECT_EQ(s.paymentPrivateKey(), pem);
    std::string b64 = s.paymentPrivateKeyBase64();
    EXPECT_GT(b64.size(), 600u);
    EXPECT_EQ(b64.find('\n'), std::string::npos);
    // PKCS#8 PEM is that DER in Base64 with line breaks
    std::string body = pem.substr(pem.find('\n') + 1, pem.find("-----END") - pem.find('\n') - 1);
    std::erase(body, '\n');
    EXPECT_EQ(b64, body);
    // the Base64 form given in-process reads back as itself
    s.set("paymentPrivateKey", b64);
    EXPECT_EQ(s.paymentPrivateKeyBase64(), b64);

    s.set("paymentPrivateKey", Value());
    s.set("paymentPrivateKeyFile", path("missing.pem"));
    EXPECT_EQ(s.paymentPrivateKey(), "");
    EXPECT_EQ(s.paymentPrivateKeyBase64(), "");
    s.set("paymentPrivateKey", "not a key");
    EXPECT_EQ(s.paymentPrivateKeyBase64(), "");
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::startCapture(); }
    void TearDown() override {
        Log::stopCapture();
        Log::clearEnabled();
        Log::clearSecrets();
        Settings::shared().clearOverrides();
    }
};

TEST_F(LogTest, OffUnlessTurnedOn) {
    Settings::shared().set("debugLog", false);
    Log::debug("net", "hello");
    EXPECT_EQ(Log::takeCapture(), "");
    Settings::shared().set("debugLog", true);
    Log::debug("net", "hello");
    EXPECT_EQ(Log::takeCapture(), "[net] hello\n");
    Log::setEnabled(false);
    Log::debug("net", "hello");
    EXPECT_EQ(Log::takeCapture(), "");
}

TEST_F(LogTest, SecretsNeverPrintInClear) {
    Log::setEnabled(true);
    Log::addSecret("hunter2-secret");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"userName=li&password=abc123&x=1", "userName=li&password=***&x=1"},
        {"pwd: s3cret next", "pwd: *** next"},
        {R"({"name":"li","passWord":"a\"b","n":1})", R"({"name":"li","passWord":"***","n":1})"},
        {"GET /taxi/entry.go?method=toMainPage&apikey=abcdef&name=x", "GET /taxi/entry.go?method=toMainPage&apikey=***&name=x"},
        {"&sign=\"AB%2BCD\"&sign_type=\"RSA\"", "&sign=\"***\"&sign_type=\"***\""},
        {"said hunter2-secret twice hunter2-secret", "said *** twice ***"},
        {"Set-Cookie: JSESSIONID=9f8e7d6c; Path=/; HttpOnly", "Set-Cookie: ***; Path=/; HttpOnly"},
        {"Cookie: JSESSIONID=9f8e7d6c", "Cookie: ***"},
        {R"({"sessionId":"9f8e7d6c","ok":1})", R"({"sessionId":"***","ok":1})"},
        {"k\n-----BEGIN PRIVATE KEY-----\nMIIC\nabc\n-----END PRIVATE KEY-----\nafter", "k\n***\nafter"},
        {"plain status=ok", "plain status=ok"},
    };
    for (auto& c : cases) {
        Log::debug("t", c.in);
        EXPECT_EQ(Log::takeCapture(), std::string("[t] ") + c.out + "\n") << c.in;
    }
    Log::debug("form", "post", Value::dictionary({{"userName", "li"}, {"strPassword", "p@ss w0rd"}, {"n", 3}}));
    EXPECT_EQ(Log::takeCapture(), "[form] post userName=li strPassword=*** n=3\n");
}
