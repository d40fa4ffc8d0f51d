/*
 * Declares a page for one service item, which also takes the replies to its own ask. setProInfo
 * may be called before the page has loaded, since it loads the page itself.
 */
#pragma once
// One service item and its text.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/RentWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "ui/BaseViewController.h"

namespace qy {

class ProContentViewController : public BaseViewController,
                                 public HttpServiceJsonDelegate,
                                 public HttpServiceErrorDelegate {
    QY_CLASS(ProContentViewController, BaseViewController)
public:
    void viewDidLoad() override;
    const platform::Value& proInfo() const { return m_proInfo; }
    // Keeps the item and asks for its text; only "classname" is read from it, and the labels are
    // filled from the reply instead.
    void setProInfo(const platform::Value& item);
    using BaseViewController::back;
    void back(const std::shared_ptr<platform::View>& sender);
    const std::shared_ptr<platform::Label>& label1() const { return m_label1; }
    const std::shared_ptr<platform::Label>& label2() const { return m_label2; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    platform::Value m_proInfo;
    std::shared_ptr<platform::ScrollView> m_scrollView;  // holds the labels; the text scrolls
    std::shared_ptr<platform::Label> m_label1;
    // Grows with its text, and its lower edge sets how far the page scrolls.
    std::shared_ptr<platform::Label> m_label2;
    // Made in viewDidLoad and used again by each setProInfo.
    std::shared_ptr<RentWebServiceAsk> m_ask;
};

}  // namespace qy
