/*
 * Shows a vehicle's photos side by side in a scroll view, with page dots below two or more. The
 * pictures come either straight from a caller through setImageUrls, or from the reply to the ask
 * that setCxListInfo sends, which ends in setImageUrls too. That method lays out frames only once
 * the scroll view exists, so callers push the page first. showDetails leads on to the vehicle's
 * details page, or back to it.
 */
#include "travel/PhotosViewController.h"

#include "net/ReplyRoute.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/draw/Image.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "travel/BusTypePsViewController.h"
#include "travel/TravelPageHelpers.h"
#include "ui/MkqImageView.h"

namespace qy {

using namespace platform;
using namespace travel;

namespace {

// A vehicle picture frame, showing the section's own picture until (or unless) a photo loads.
std::shared_ptr<MkqImageView> photoView(double x, bool placeholderOnly = false) {
    auto image = std::make_shared<MkqImageView>(Rect(x, 60, 320, 200));
    // Centred only when there is no photo to come; a frame waiting for a photo keeps its usual
    // content mode.
    if (placeholderOnly) image->setContentMode(ContentMode::Center);
    image->setDefaultImage(Image::named("kel_rent.png"));
    return image;
}

}  // namespace

QY_BINDINGS(PhotosViewController) {
    return Table().outlet("scrollView", &Self::m_scrollView).outlet("pageControl", &Self::m_pageControl);
}

void PhotosViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setBackItem(*this, &PhotosViewController::back);
    setTitle("车型相册");
    if (m_pageControl) {
        Rect f = m_pageControl->frame();
        // Moves the dots down by the extra height without resizing them: y 400 with 88 extra
        // becomes 488.
        m_pageControl->setFrame(Rect(f.x(), f.y() + extraHeight(), f.width(), f.height()));
    }
    if (m_scrollView) {
        m_scrollView->setDelegate(std::weak_ptr<ScrollViewDelegate>(std::static_pointer_cast<PhotosViewController>(shared_from_this())));
    }
    // The button's handler holds the page weakly, since the page's own navigation item holds the
    // button.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto details = std::make_shared<BarButtonItem>("详情", BarButtonItemStyle::Bordered);
    details->setTarget(nullptr, [weak](const std::shared_ptr<BarButtonItem>&) {
        if (auto self = std::dynamic_pointer_cast<PhotosViewController>(weak.lock())) self->showDetails();
    }, "showDetails");
    navigationItem()->setRightBarButtonItem(details);
}

void PhotosViewController::setCxListInfo(const Value& vehicle) {
    m_cxListInfo = vehicle;
    if (!m_cxInfoAsk) {
        m_cxInfoAsk = std::make_shared<RentWebServiceAsk>();
        m_cxInfoAsk->setAction("getCXInfo");
    }
    requests().sendCached(m_cxInfoAsk, Value::dictionary({{"classid", vehicle["classid"]}}), dataAsk());
}

void PhotosViewController::setImageUrls(const Value& pictures) {
    // Null means no news and leaves the present album as it is; an empty array is what clears it.
    if (pictures.isNull()) return;
    // a list of something else counts as an album without photos
    m_imageUrls = pictures.isArray() ? pictures : Value::array();
    if (!m_scrollView) return;
    for (auto sub : std::vector<std::shared_ptr<View>>(m_scrollView->subviews())) sub->removeFromSuperview();
    double x = 0;
    for (const auto& picture : m_imageUrls.items()) {
        auto image = photoView(x);
        image->setImageURL(textOf(picture["pic"]));
        m_scrollView->addSubview(image);
        // Pages are 320 wide, like the frames: three photos lie at 0, 320 and 640 and make a
        // content width of 960. The scroll handler divides by the same 320, so these numbers must
        // change together.
        x += 320;
    }
    if (m_imageUrls.count() == 0) {
        // nothing to page through: the default picture, and no dots
        m_scrollView->addSubview(photoView(0, true));
    }
    if (m_pageControl) {
        // One photo needs no dots. The page count is then left as it was, the control being merely
        // hidden.
        m_pageControl->setHidden(m_imageUrls.count() < 2);
        if (m_imageUrls.count() >= 2) m_pageControl->setNumberOfPages(int(m_imageUrls.count()));
        m_pageControl->setCurrentPage(0);
    }
    Size size = m_scrollView->contentSize();
    m_scrollView->setContentSize(Size{320.0 * double(m_imageUrls.count()), size.height});
}

void PhotosViewController::scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>& sv) {
    if (!m_pageControl || !sv || m_pageControl->numberOfPages() <= 1) return;
    // The offset is turned into a page once the movement has ended: 640 / 320 gives 2, the third
    // photo.
    m_pageControl->setCurrentPage(int(sv->contentOffset().x / 320.0));
}

void PhotosViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "zcsys", "getCXInfo")) return;
    Log::debug("rent", "album: " + json.description());
    m_cxInfo = resultOf(json);
    const Value pics = m_cxInfo["pics"];
    // Anything but an array is passed on as an empty one, because setImageUrls ignores null and
    // the default picture would not appear.
    setImageUrls(pics.isArray() ? pics : Value::array());
    if (!isListOfRecords(pics)) replyUnreadable("album", json, m_cxInfoAsk);
}

void PhotosViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("travel", "album failed: " + error.description());
}

void PhotosViewController::back(const std::shared_ptr<View>&) { popPage(*this); }

void PhotosViewController::showDetails() {
    auto nav = navigationController();
    if (!nav) return;
    // Opened from a vehicle's details: those details lie right beneath, so back to them
    // (instead of a second copy on top, or nothing for want of the vehicle).
    const auto stack = nav->viewControllers();
    // With details and then this album on top, the album is popped; with the vehicle types
    // beneath, the code goes on to push a details page. The size test comes first, as size() - 2
    // would wrap on a shorter stack.
    if (stack.size() >= 2 && stack.back().get() == this &&
        std::dynamic_pointer_cast<BusTypePsViewController>(stack[stack.size() - 2])) {
        nav->popViewController(true);
        return;
    }
    // An album filled through setImageUrls alone has no vehicle to show details of.
    if (m_cxListInfo.isNull()) return;
    auto details = std::dynamic_pointer_cast<BusTypePsViewController>(
        ClassRegistry::shared().createViewController("BusTypePsViewController"));
    if (!details) return;
    nav->pushViewController(details, true);
    details->setCxListInfo(m_cxListInfo);
}

QY_REGISTER_VIEW_CONTROLLER(PhotosViewController)

}  // namespace qy
