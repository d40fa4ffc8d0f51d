/*
 * Declares an album page that can be filled in two ways: setCxListInfo names a vehicle and asks
 * for its photos, while setImageUrls takes a list already at hand. Both need the page's scroll
 * view in place before pictures can be laid out.
 */
#pragma once
// A vehicle's photo album, paged one photo at a time.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/RentWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/PageControl.h"
#include "platform/view/ScrollView.h"
#include "ui/BaseViewController.h"

namespace qy {

class PhotosViewController : public BaseViewController,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate,
                             public platform::ScrollViewDidEndDecelerating {
    QY_CLASS(PhotosViewController, BaseViewController)
public:
    void viewDidLoad() override;

    const platform::Value& cxListInfo() const { return m_cxListInfo; }
    void setCxListInfo(const platform::Value& vehicle);
    const platform::Value& imageUrls() const { return m_imageUrls; }
    // Takes a list of records whose "pic" holds the photo's address. Null changes nothing; any
    // other value that is not a list empties the album.
    void setImageUrls(const platform::Value& pictures);
    using BaseViewController::back;
    void back(const std::shared_ptr<platform::View>& sender);
    // Opens the vehicle's details (the album's "详情" button).
    void showDetails();
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::PageControl>& pageControl() const { return m_pageControl; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    void scrollViewDidEndDecelerating(const std::shared_ptr<platform::ScrollView>& sv) override;

private:
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::PageControl> m_pageControl;
    // Made on the first setCxListInfo; an album filled by setImageUrls alone has none.
    std::shared_ptr<RentWebServiceAsk> m_cxInfoAsk;
    // Null until the first setImageUrls, and an array from then on.
    platform::Value m_imageUrls;
    // Stays null unless setCxListInfo is called; showDetails needs it to open a new details page.
    platform::Value m_cxListInfo;
    platform::Value m_cxInfo;
};

}  // namespace qy
