/*
 * Fetches one coach's record from the school service and shows it. setTeacher() keeps the member
 * record and sends the request, requestJsonFinished() stores the result, and reloadData() copies
 * it to the labels and gives the photo view its address. The photo loads on its own and reports
 * back to asynImageDidFinished(), which adds the reflection.
 */
#include "jx/TeacherInfoViewController.h"

#include "account/LoginState.h"
#include "jx/JxPageSupport.h"
#include "jx/TeamParams.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "ui/ToastView.h"
#include "ui/VrImages.h"
#include "ui/VrReflectionLayer.h"

namespace qy {

using namespace platform;

namespace {

// The rate keys shown by label1 … label5, in order; the last is the booking rate.
const char* const kRateKeys[] = {"inpassrate", "outpassrate", "intepassrate", "satisfied", "preconrate"};

}  // namespace

TeacherInfoViewController::TeacherInfoViewController() {
    setTitle("教练信息");
}

void TeacherInfoViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (m_detailView) {
        // A corner radius rounds only the layer's own background and border; masksToBounds is what
        // cuts the content to the same shape.
        m_detailView->layer().cornerRadius = 8;
        m_detailView->layer().masksToBounds = true;
    }
    if (m_webImage) {
        m_webImage->layer().borderColor = Color::lightGray();
        m_webImage->layer().borderWidth = 1;
        m_webImage->layer().cornerRadius = 3;
        m_webImage->layer().masksToBounds = true;
        // shared_from_this() needs a shared_ptr that already owns the page, so this cannot move to
        // the constructor.
        m_webImage->setImageDelegate(std::dynamic_pointer_cast<MkqImageDelegate>(shared_from_this()));
    }
}

void TeacherInfoViewController::setTeacher(Value member) {
    m_teacher = std::move(member);
    m_ask = jx::makeAsk("GetTeacherInfo");
    GetTeacherInfoParam param;
    // Read from m_teacher, because member has been moved from by now.
    param.setStrTeaNo(m_teacher["teamnum"]);
    requests().sendCached(m_ask, param.param());
}

// When the thresholds give no colour, the label keeps the one it has.
void TeacherInfoViewController::setNotice(const Value& number, Label& label, bool rev) {
    if (auto colour = jx::coachRateColor(number.doubleValue(), rev)) label.setTextColor(*colour);
}

void TeacherInfoViewController::reloadData() {
    // Without a record the labels stay as they are; nothing is blanked.
    if (!m_teacherInfo.isDict()) return;
    // Without a school address there is nowhere to fetch the photo from: the placeholder stays.
    const std::string school = platform::textOf(jxServiceUrl());
    const std::string photo = platform::textOf(m_teacherInfo["photourl"]);
    if (m_webImage && !school.empty() && !photo.empty()) m_webImage->setImageURL(school + "/" + photo);
    if (m_labels[0]) m_labels[0]->setText(platform::textOf(m_teacherInfo["teachername"]));
    // Label 0 is the name, so rate i goes to label i + 1. For i = 4 that is "preconrate" in
    // m_labels[5], the one rate coloured by the reversed rule.
    for (int i = 0; i < 5; ++i) {
        const auto& label = m_labels[i + 1];
        if (!label) continue;
        const Value value = m_teacherInfo[kRateKeys[i]];
        setNotice(value, *label, i == 4);
        label->setText(platform::textOf(value));
    }
}

void TeacherInfoViewController::asynImageDidFinished(const std::string&, MkqImageView& view, const std::shared_ptr<Image>&) {
    // Also covers a missing outlet: a null m_webImage never equals the address of a real view.
    if (&view != m_webImage.get()) return;
    // One reflection under the photo, however often it loads.
    VrImages::clearReflecitonLayer(m_webImage);
    if (auto reflection = VrImages::addReflectionToSuperLayer(m_webImage)) {
        reflection->setVerticalOffset(0);
        reflection->setReflectionHeight(0.2);
    }
}

void TeacherInfoViewController::requestJsonFinished(const Value& json, const std::string&) {
    auto response = ServiceResponse::initWithJson(json);
    // A missing reply or a result that is not a dictionary becomes an empty value, which brings up
    // the toast and makes reloadData() return early.
    m_teacherInfo = response && response->result().isDict() ? response->result() : Value();
    if (!m_teacherInfo) ToastView::me()->show("查询不到该教练的信息！", 3.0);
    reloadData();
}

// A failed request is only logged; the page keeps what it shows.
void TeacherInfoViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("jx", address + ": " + error.description());
}

QY_BINDINGS(TeacherInfoViewController) {
    // The lambda stores by index without a check, so the range 0 to 5 must stay in step with the
    // six entries of m_labels.
    return jx::withLabelOutlets(Table().outlet("webImage", &Self::m_webImage).outlet("detailView", &Self::m_detailView), 0, 5,
                                [](Self& page, size_t i, std::shared_ptr<Label> label) { page.m_labels[i] = std::move(label); });
}
QY_REGISTER_VIEW_CONTROLLER(TeacherInfoViewController)

}  // namespace qy
