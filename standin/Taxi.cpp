// The taxi partner's web app. Its entry page greets the passenger the app names in the
// address; its links ask the app for the phone's position ("_get_gps_data") and to dial a
// number ("_make_phone_call#N"); the position comes back through the page's AppMsg
// receiver, which the phone's web view shows as what the page received.

#include "standin/Forms.h"
#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

const char* const kReceiver =
    "<script>var AppMsg = {msgArrived: function (kind, data) {"
    " document.getElementById('appmsg').textContent = kind + ' ' + data; }};</script>\n";

std::string bridgeLinks() {
    return "<p id=\"appmsg\">等待定位</p>\n"
           "<p><a href=\"/taxi/app/_get_gps_data\">发送我的位置</a></p>\n"
           "<p><a href=\"/taxi/app/_make_phone_call#0592-5551234\">呼叫司机</a></p>\n"
           "<p><a href=\"/taxi/app/_make_phone_call\">呼叫客服</a></p>\n";
}

Reply entryPage(const Request& r) {
    std::string body = std::string(kReceiver) + "<h3>晴屿e的</h3>\n<p>叫车服务</p>\n";
    if (!r.field("name").empty()) body += "<p>乘客：" + htmlEscape(r.field("name")) + "</p>\n";
    if (!r.field("phone").empty()) body += "<p>电话：" + htmlEscape(r.field("phone")) + "</p>\n";
    return Reply::html(htmlDocument("晴屿e的", body + bridgeLinks()));
}

// The pages the app's bridge addresses lead to: the app itself, still waiting for its answer.
Reply appPage(const Request&) {
    std::string body = std::string(kReceiver) + "<h3>晴屿e的</h3>\n<p>叫车服务</p>\n";
    return Reply::html(htmlDocument("晴屿e的", body + bridgeLinks()));
}

}  // namespace

void installTaxi(StandinServer& server) {
    server.addPagePrefix("/taxi", [](const Request& r) { return entryPage(r); });
    server.addPagePrefix("/taxi/app/", [](const Request& r) { return appPage(r); });
}

}  // namespace qy::standin
