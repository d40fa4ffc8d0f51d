/*
 * Loads pictures over HTTP from the fixture's server into an image view and checks which picture
 * the view then holds and which callbacks its delegate heard. Watcher turns the callbacks into
 * short strings, so their order and number are compared at once. A load ends asynchronously: a
 * test sets an address, waits until the view stops downloading and only then looks. Finished
 * pictures land in the shared ImageCache, which serves other views and shows the tests that a
 * transfer no view waits for has ended. The last test goes to MkqImageManager's buffers without a
 * view.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/kits/ImageCache.h"
#include "tests/src/ui/ImageFixture.h"
#include "ui/ImageDowloader.h"
#include "ui/MkqImageManager.h"
#include "ui/MkqImageView.h"

using namespace platform;
using imagetest::ImageFixture;
using qy::MkqImageView;

namespace {

// Implements all four callbacks and writes "<callback> <last path word>".
class Watcher : public qy::MkqImageWillBeginDelegate,
                public qy::MkqImageDidFinishedDelegate,
                public qy::MkqImageDidFinishedWithImageDelegate,
                public qy::MkqImageFinishedErrorDelegate {
public:
    void asynImageWillBegin(const std::string& url, MkqImageView&) override { note("begin", url); }
    void asynImageDidFinished(const std::string& url, MkqImageView&) override { note("finished", url); }
    void asynImageDidFinished(const std::string& url, MkqImageView&, const std::shared_ptr<Image>& image) override {
        note(image ? "image" : "no-image", url);
    }
    // A null error is told apart from a real one: a reply that is no picture ends as "empty", an
    // unknown path or an unreachable server as "error".
    void asynImageFinished(const std::string& url, MkqImageView&, const qy::MkqImageError* error) override {
        note(error ? "error" : "empty", url);
    }
    // Keeps what follows the last slash, so ".../images/coach1.png" is noted as "begin
    // coach1.png"; with no slash, rfind gives npos, the plus one wraps to 0 and the whole address
    // stays.
    void note(const std::string& what, const std::string& url) { events.push_back(what + " " + url.substr(url.rfind('/') + 1)); }
    std::vector<std::string> events;
};

class MkqImageViewTest : public ImageFixture {
protected:
    void SetUp() override {
        ImageFixture::SetUp();
        placeholder = Image::create(4, 4, 1);
        view = std::make_shared<MkqImageView>(Rect(0, 0, 90, 120));
        view->setDefaultImage(placeholder);
        watcher = std::make_shared<Watcher>();
        view->setImageDelegate(watcher);
    }
    // Says only that the view has stopped downloading, after success and failure alike; what came
    // of it has to be checked afterwards.
    bool settled() { return waitFor([&] { return !view->isDownloading(); }); }
    std::shared_ptr<Image> placeholder;
    std::shared_ptr<MkqImageView> view;
    std::shared_ptr<Watcher> watcher;
};

TEST_F(MkqImageViewTest, ShowsThePictureFromTheSiteAndTellsOnlyTheFullerFinish) {
    EXPECT_EQ(view->image(), placeholder);
    view->setImageURL(url("/images/coach1.png"));
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"begin coach1.png"}));
    EXPECT_TRUE(view->isDownloading());
    // the same address again starts nothing
    view->setImageURL(url("/images/coach1.png"));
    ASSERT_TRUE(settled());
    // Watcher implements both finishes, yet there is no "finished" entry: the overload with the
    // image is preferred and the short one is left out.
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"begin coach1.png", "image coach1.png"}));
    ASSERT_TRUE(view->image());
    EXPECT_NE(view->image(), placeholder);
    EXPECT_EQ(view->image()->size(), (Size{90, 120}));
    EXPECT_EQ(imagetest::topLeftPixel(*view->image()), 0x3478c8u);
    EXPECT_EQ(requestsFor("/images/coach1.png"), 1u);

    // another view of the same address is served from memory, inside the call
    auto other = std::make_shared<MkqImageView>(Rect(0, 0, 90, 120));
    other->setImageURL(url("/images/coach1.png"));
    EXPECT_FALSE(other->isDownloading());
    EXPECT_EQ(other->image(), view->image());
    // a forced refresh fetches it again
    view->requestImageRefresh();
    ASSERT_TRUE(settled());
    // The count goes from 1 to 2 although the picture is in memory: a refresh passes the cache by,
    // while the second view above added no request.
    EXPECT_EQ(requestsFor("/images/coach1.png"), 2u);
}

TEST_F(MkqImageViewTest, AReusedRowClearedAndGivenTheSameAddressShowsItsPictureAgain) {
    // cleared while its picture is still on the way: the default shows, then the picture
    server.holdReplies("coach1.png");
    view->setImageURL(url("/images/coach1.png"));
    view->setImage(nullptr);
    view->setImageURL(url("/images/coach1.png"));
    EXPECT_EQ(view->image(), placeholder);
    server.releaseReplies("coach1.png");
    ASSERT_TRUE(settled());
    auto picture = view->image();
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, placeholder);
    // cleared once it is shown (a row scrolled away and back): the same picture, not a blank
    view->setImage(nullptr);
    view->setImageURL(url("/images/coach1.png"));
    EXPECT_EQ(view->image(), picture);
    EXPECT_FALSE(view->isDownloading());
    // One request serves all three calls: the second joined the transfer already under way, the
    // third was answered from memory.
    EXPECT_EQ(requestsFor("/images/coach1.png"), 1u);
}

TEST_F(MkqImageViewTest, FailuresKeepTheShownPictureAndAreRetriedWhenAskedAgain) {
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {url("/images/nobody.png"), "error nobody.png"},
        {"http://127.0.0.1:1/images/dead.png", "error dead.png"},
        {url("/images-broken/not-a-picture.png"), "no-image not-a-picture.png|empty not-a-picture.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        watcher->events.clear();
        view->setImageURL(c.path);
        ASSERT_TRUE(settled());
        std::string got;
        // Starts at 1 to skip "begin" and puts a bar between the rest: begin, no-image and empty
        // give "no-image not-a-picture.png|empty not-a-picture.png".
        for (size_t i = 1; i < watcher->events.size(); ++i) got += (i > 1 ? "|" : "") + watcher->events[i];
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(view->image(), placeholder);
    }
    // an address that failed before is fetched again when set again
    view->setImageURL("");
    view->setImageURL(url("/images/nobody.png"));
    ASSERT_TRUE(settled());
    // One request came from the loop's first round and one from here, so a failure is not kept as
    // an answer for the address.
    EXPECT_EQ(requestsFor("/images/nobody.png"), 2u);
    EXPECT_EQ(watcher->events.back(), "error nobody.png");
}

TEST_F(MkqImageViewTest, ReaimedBeforeTheFirstPictureShowsOnlyTheNewOne) {
    // the first picture is slow to come
    server.holdReplies("coach1.png");
    view->setImageURL(url("/images/coach1.png"));
    view->setImageURL(url("/images/coach2.png"));
    EXPECT_EQ(view->image(), placeholder) << "the default stays until the new picture is here";
    ASSERT_TRUE(settled());
    // Makes sure the older request has reached the server and waits there, since coach2 may be
    // done before coach1 is held.
    ASSERT_TRUE(waitFor([&] { return server.heldCount("coach1.png") == 1; }));
    server.releaseReplies("coach1.png");
    // the slow reply lands, decoded into the shared store
    ASSERT_TRUE(waitFor([&] { return ImageCache::shared().imageFromKey(url("/images/coach1.png")) != nullptr; }));
    // The picture being in the store does not mean that every callback has run; whatever is still
    // queued must get its turn before the events are compared.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(watcher->events,
              (std::vector<std::string>{"begin coach1.png", "begin coach2.png", "image coach2.png"}));
    EXPECT_EQ(imagetest::topLeftPixel(*view->image()), 0xc86034u);

    // even if an answer for the old address reached the view, it is neither shown nor told
    auto stale = Image::create(2, 2, 1);
    // Calls the view's cache callbacks by hand, one for success and one for failure, with an
    // address it no longer shows; the view has to compare addresses itself.
    view->webImageManager(ImageCache::shared(), stale, url("/images/coach1.png"));
    view->webImageManager(ImageCache::shared(), ImageCacheError{}, url("/images/coach1.png"));
    EXPECT_NE(view->image(), stale);
    EXPECT_EQ(watcher->events.size(), 3u);
}

TEST_F(MkqImageViewTest, ADelegateWithTheShortFinishHearsItAndADestroyedViewIsForgotten) {
    class Short : public qy::MkqImageDidFinishedDelegate {
    public:
        void asynImageDidFinished(const std::string& url, MkqImageView&) override { urls.push_back(url); }
        std::vector<std::string> urls;
    };
    auto brief = std::make_shared<Short>();
    view->setImageDelegate(brief);
    view->setImageURL(url("/images/coach3.png"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(brief->urls, std::vector<std::string>{url("/images/coach3.png")});

    // a view that goes away mid-download leaves nothing waiting in the cache
    server.holdReplies("car1.png");
    auto doomed = std::make_shared<MkqImageView>(Rect(0, 0, 10, 10));
    doomed->setImageURL(url("/images/car1.png"));
    EXPECT_EQ(ImageCache::shared().waitingCount(), 1u);
    // Drops the test's reference while the reply is held; the view's destruction has to take it
    // off the cache's waiting list.
    doomed.reset();
    EXPECT_EQ(ImageCache::shared().waitingCount(), 0u);
    server.releaseReplies("car1.png");
    // the transfer goes on for the store, with no view left to tell
    EXPECT_TRUE(waitFor([&] { return ImageCache::shared().imageFromKey(url("/images/car1.png")) != nullptr; }));
    RunLoop::main().runUntilIdle();
}

TEST_F(MkqImageViewTest, ManagerKeepsOneGrowingBufferPerAddress) {
    std::string u = url("/images/bus1.png");
    auto first = qy::MkqImageManager::downLoadImage(u, false);
    auto second = qy::MkqImageManager::downLoadImage(u, true);
    // Both calls hand back the same buffer object although the flag differs, so two callers share
    // one download.
    EXPECT_EQ(first, second);
    ASSERT_EQ(qy::MkqImageManager::downloaders().size(), 1u);
    auto downloader = qy::MkqImageManager::downloaders().front();
    ASSERT_TRUE(waitFor([&] { return downloader->finished() && !first->empty(); }));
    // the bytes are the stand-in's PNG
    ASSERT_GT(first->size(), 8u);
    // A PNG starts with an eight-byte signature whose second byte is the letter P, hence the size
    // check before indexing.
    EXPECT_EQ((*first)[1], 'P');
    EXPECT_TRUE(Image::fromPng(*first));
    qy::MkqImageManager::clearCachedImage(u);
    EXPECT_FALSE(qy::MkqImageManager::imageMap().count(u));
}

}  // namespace
