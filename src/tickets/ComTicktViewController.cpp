/*
 * Shows the chosen coach run and books seats on it. The record in m_tickInfo fills the labels on
 * load and supplies most of the booking form; commit adds the seats and phone typed in and sends
 * "preTicket". The order id in the reply decides what follows: the payment page, an alert if this
 * page has been left, or a failure toast. Login and empty fields are checked before anything is
 * sent.
 */
#include "tickets/ComTicktViewController.h"

#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/TicketWebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/core/ValueText.h"
#include "platform/view/AlertView.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "shell/Lang.h"
#include "tickets/BookOrderViewController.h"
#include "tickets/DestTicketCell.h"
#include "tickets/TicketText.h"
#include "ui/BackViewHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;
using platform::textOf;

namespace {
constexpr const char* kBookingFailed = "预约失败，请稍后再试！";
}

// A time of exactly four characters gets a colon in the middle, so "0830" is shown as "08:30"; any
// other length, such as "830", is shown unchanged. Two spaces separate it from the date.
std::string ComTicktViewController::departureText(const Value& record) {
    const std::string date = textOf(record["DRIVE_DATE"]);
    const std::string time = textOf(record["FIELDS2"]);
    const std::string shownTime =
        utf8::length(time) == 4 ? utf8::characters(time, 0, 2) + ":" + utf8::characters(time, 2, 2) : time;
    return tickets::dashedDate(date) + "  " + shownTime;
}

void ComTicktViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<ComTicktViewController>(weak.lock())) self->back(nullptr);
    }));
    setTitle("预定");
    auto self = std::dynamic_pointer_cast<ComTicktViewController>(shared_from_this());
    if (auto bar = toolBar()) {
        bar->setControlList({m_textField, m_phone});
        // The tool bar is given a weak pointer, so this call does not make the bar an owner of the
        // page.
        bar->setDelegate(std::weak_ptr<KeyBoardWithToolBarDelegate>(self));
    }
    if (m_cnView) Lang::roundCorner(*m_cnView, 6.0);
    if (auto background = imageView()) {
        const Rect f = background->frame();
        // On a screen 480 high the frame keeps its height; a taller one adds the difference.
        background->setFrame(Rect(f.x(), f.y(), f.width(), f.height() + (Screen::main().bounds().height() - 480)));
    }
    tickets::setText(m_label1, textOf(m_tickInfo["FIELDS8"]) + " " + textOf(m_tickInfo["FIELDS1"]));
    tickets::setText(m_label2, departureText(m_tickInfo));
    tickets::setText(m_label3, textOf(m_tickInfo["FIELDS4"]));
    tickets::setText(m_label4, textOf(m_tickInfo["FIELDS13"]));
    tickets::setText(m_label5, textOf(m_tickInfo["FIELDS9"]));
}

void ComTicktViewController::back(const std::shared_ptr<View>&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void ComTicktViewController::calcContentOffset(int offset) {
    // Offsets up to 10 leave the scroll position alone. From there the view scrolls to ten less
    // than the offset: 11 gives 1, and 200 gives 190.
    if (offset < 11) return;
    if (auto scroll = scrollView1()) scroll->setContentOffset(Point{0, double(offset - 10)}, true);
}

void ComTicktViewController::didClickDoneButton() {
    if (auto scroll = scrollView1()) scroll->setContentOffset(Point{0, 0}, true);
}

// Builds the form from the record, with each value as text. Four fields keep their record names,
// as does FIELDS8, while others are renamed: FIELDS1 goes out as "busCode", FIELDS11 as "dcode"
// and FIELDS10 as "rcode". Without a record it returns none, on which commit stops without
// sending.
Value ComTicktViewController::decodeTicketInfo(const std::string& seats, const std::string& phone) const {
    if (!m_tickInfo.isDict()) return Value();
    auto form = Value::dictionary();
    for (const char* key : {"FIELDS13", "FIELDS7", "FIELDS2", "FIELDS4"}) form.set(key, textOf(m_tickInfo[key]));
    form.set("busCode", textOf(m_tickInfo["FIELDS1"]));
    form.set("FIELDS8", textOf(m_tickInfo["FIELDS8"]));
    form.set("driveDate", textOf(m_tickInfo["DRIVE_DATE"]));
    form.set("seatsNum", seats);
    form.set("sendPhone", phone);
    form.set("dcode", textOf(m_tickInfo["FIELDS11"]));
    form.set("rcode", textOf(m_tickInfo["FIELDS10"]));
    form.set("userName", tickets::ticketUser());
    form.set("newApi", "true");
    return form;
}

void ComTicktViewController::commit(const std::shared_ptr<View>&) {
    // Someone not logged in is taken to another page and nothing is sent. This page stays on the
    // stack beneath it, and booking takes a new tap after coming back.
    if (!tickets::isTicketLoggedIn()) {
        if (auto nav = navigationController())
            nav->pushViewController(
                ClassRegistry::shared().createViewController("newSumbitViewController"), true);
        return;
    }
    // The busy indicator does not block taps: a second tap would book a second order.
    if (requests().committing()) return;
    // A field whose outlet is not connected reads as empty and is refused with the same toast as
    // one left blank.
    const std::string seats = m_textField ? m_textField->text() : std::string();
    const std::string phone = m_phone ? m_phone->text() : std::string();
    if (seats.empty()) {
        ToastView::me()->show("请输入您要订购的票数", 3.0);
        return;
    }
    if (phone.empty()) {
        ToastView::me()->show("请输入您的手机号", 3.0);
        return;
    }
    const Value form = decodeTicketInfo(seats, phone);
    if (!form) return;
    view()->endEditing(true);
    auto ask = std::make_shared<TicketWebServiceAsk>();
    ask->setAction("preTicket");
    requests().send(ask, form, {.once = true});
}

// FIELDS1 of the reply is the order id, unlike FIELDS1 of m_tickInfo, which is sent as the bus
// code. An unreadable reply, a missing field or a value that is not text gives an empty string,
// which the caller takes as a failed booking.
std::string ComTicktViewController::bookedOrder(const Value& json) {
    auto response = ServiceResponse::initWithJson(json);
    const Value orderId = response ? response->result()["FIELDS1"] : Value();
    return orderId.isText() ? orderId.text() : std::string();
}

void ComTicktViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "wszf", "preTicket")) return;
    const std::string orderId = bookedOrder(json);
    // Tested before pageGone, so a failed booking is also told to someone who has already left the
    // form.
    if (orderId.empty()) {
        ToastView::me()->show(kBookingFailed, 3.0);
        return;
    }
    // Leaving the page does not undo the booking, so the order id must still reach the person; the
    // alert takes no delegate, as nothing depends on its button.
    if (requests().pageGone()) {
        // The form was left before the answer: the order is made, and no payment page opens
        // over the page the person went back to; where to find the order is said instead.
        std::make_shared<AlertView>("预定", "订单" + orderId + "预约成功，请在我的票务中打开该订单并支付！",
                                    std::weak_ptr<AlertViewDelegate>(), "确定")
            ->show();
        return;
    }
    ToastView::me()->show("预约成功，请支付", 3.0);
    // The new page gets only the order id and asks the service for the detail itself.
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<BookOrderViewController>(orderId), true);
}

// The address is not looked at: "preTicket" is the request this page sends, so a failure here is
// told as a failed booking.
void ComTicktViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("tickets", "booking failed: " + error.description());
    ToastView::me()->show(kBookingFailed, 3.0);
}

// The cast on back spells out the signature to bind, the one that takes the sender.
QY_BINDINGS(ComTicktViewController) {
    return Table()
        .outlet("cnView", &Self::m_cnView)
        .outlet("textField", &Self::m_textField)
        .outlet("phone", &Self::m_phone)
        .outlet("label1", &Self::m_label1)
        .outlet("label2", &Self::m_label2)
        .outlet("label3", &Self::m_label3)
        .outlet("label4", &Self::m_label4)
        .outlet("label5", &Self::m_label5)
        .action("commit:", &Self::commit)
        .action("back:", static_cast<void (Self::*)(const std::shared_ptr<platform::View>&)>(&Self::back));
}

QY_REGISTER_VIEW_CONTROLLER(ComTicktViewController)

}  // namespace qy
