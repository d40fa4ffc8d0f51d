// Every road out of the app refuses a server whose certificate nobody vouches for: a
// self-signed TLS server made here, on loopback, answers nothing to any of them.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/core/RunLoop.h"
#include "platform/kits/ImageCache.h"
#include "platform/net/HttpClient.h"
#include "platform/view/WebView.h"

using namespace platform;

namespace {

struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SelfSigned() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

class CertificateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        server = std::make_unique<httplib::SSLServer>(keys.cert, keys.key);
        server->Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++served;
            res.set_content("<html><title>secret page</title></html>", "text/html");
        });
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        RunLoop::main().runUntil([] { return HttpClient::shared().activeTransfers() == 0; }, 15);
        server->stop();
        thread.join();
        RunLoop::main().runUntilIdle();
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

    SelfSigned keys;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    std::atomic<int> served{0};
};

struct WebWatcher : WebViewDidFinishLoad, WebViewDidFailLoad {
    void webViewDidFinishLoad(WebView&) override { finished = true; }
    void webViewDidFailLoadWithError(WebView&, const HttpError&) override { failed = true; }
    bool finished = false, failed = false;
};

struct ImageWatcher : ImageCacheFinishDelegate, ImageCacheFailDelegate {
    void webImageManager(ImageCache&, const std::shared_ptr<Image>&, const std::string&) override { finished = true; }
    void webImageManager(ImageCache&, const ImageCacheError&, const std::string&) override { failed = true; }
    bool finished = false, failed = false;
};

TEST_F(CertificateTest, EveryClientRoadRefusesASelfSignedServer) {
    // the asynchronous client, GET and POST
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        HttpRequest r(url("/page"));
        r.method = method;
        bool done = false, gotReply = false;
        HttpClient::shared().start(r, [&](const HttpReply* reply, const HttpError* error) {
            done = true;
            gotReply = reply != nullptr && error == nullptr;
        });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 15));
        EXPECT_FALSE(gotReply);
    }
    // the blocking form
    HttpReply reply;
    HttpError error;
    HttpRequest blocking(url("/page"));
    blocking.method = "GET";
    EXPECT_FALSE(HttpClient::shared().perform(blocking, reply, error));

    // a web page
    auto web = std::make_shared<WebView>();
    auto watcher = std::make_shared<WebWatcher>();
    web->setDelegate(watcher);
    web->loadRequest(url("/page"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return watcher->failed || watcher->finished; }, 15));
    EXPECT_TRUE(watcher->failed);
    EXPECT_FALSE(watcher->finished);

    // a picture
    auto images = std::make_shared<ImageWatcher>();
    ImageCache::shared().download(url("/photo.png"), images);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return images->failed || images->finished; }, 15));
    EXPECT_TRUE(images->failed);

    // the handshake never got as far as a request
    EXPECT_EQ(served.load(), 0);
}

}  // namespace
