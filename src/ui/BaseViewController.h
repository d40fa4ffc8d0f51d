#pragma once
// Base of nearly every page: white background, back button, a keyboard bar for the page's
// fields, the page's requests (requests(): its busy indicator, replies only while it is on
// its stack except a commit's, which reaches it whatever became of it, commits sent once), a
// standard alert, and the reply cache emptied on a memory
// warning. A page lays out in the content area its navigation or tab controller gives its view
// (below the bars, above a tab bar) on every system, so it shifts nothing of its own.

#include <functional>
#include <memory>

#include "net/HttpService.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/ViewController.h"
#include "ui/KeyBoardWithToolBar.h"
#include "ui/PageRequests.h"

namespace qy {

class BaseViewController : public platform::ViewController, public virtual HttpServiceDelegate {
    QY_CLASS(BaseViewController, platform::ViewController)
public:
    BaseViewController() = default;
    explicit BaseViewController(std::string nibName) : platform::ViewController(std::move(nibName)) {}
    ~BaseViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    virtual void backAble();
    virtual void back();
    void backPage();
    // A view laid over the top of the page from system version 7; none by default.
    virtual std::shared_ptr<platform::View> getStateBarView() { return nullptr; }
    // A blocking alert titled with the page title (or "提示") and the single button "确定".
    virtual void alertShow(const platform::Value& message);

    // Every request the page sends goes out here.
    PageRequests& requests() { return m_requests; }
    const PageRequests& requests() const { return m_requests; }

    std::shared_ptr<HttpService> service() const { return m_service; }
    void setService(std::shared_ptr<HttpService> s) { m_service = std::move(s); }
    std::function<void()> nextAction() const { return m_nextAction; }
    void setNextAction(std::function<void()> a) { m_nextAction = std::move(a); }
    // The keyboard's bar of the page's fields, made when a page first asks for it (most pages
    // have no field); none before the view has loaded.
    std::shared_ptr<KeyBoardWithToolBar> toolBar() const;
    void setToolBar(std::shared_ptr<KeyBoardWithToolBar> t) { m_toolBar = std::move(t); }
    std::shared_ptr<platform::ImageView> imageView() const { return m_imageView; }
    std::shared_ptr<platform::ScrollView> scrollView1() const { return m_scrollView1; }

protected:
    static bool isVersion7OrLater();

private:
    std::shared_ptr<HttpService> m_service;
    std::function<void()> m_nextAction;
    mutable std::shared_ptr<KeyBoardWithToolBar> m_toolBar;
    bool m_toolBarReady = false;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::ScrollView> m_scrollView1;
    PageRequests m_requests{*this};
};

}  // namespace qy
