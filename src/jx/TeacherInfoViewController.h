#pragma once
// "教练信息": one coach of a team, with the photo (and its reflection once it has loaded),
// the name and five rates coloured by fixed thresholds. Pushed first, then given the member
// record with setTeacher.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "ui/BaseViewController.h"
#include "ui/MkqImageDelegate.h"
#include "ui/MkqImageView.h"

namespace qy {

class TeacherInfoViewController : public BaseViewController,
                                  public MkqImageDidFinishedWithImageDelegate,
                                  public HttpServiceJsonDelegate,
                                  public HttpServiceErrorDelegate {
    QY_CLASS(TeacherInfoViewController, BaseViewController)
public:
    TeacherInfoViewController();

    void viewDidLoad() override;

    // The member record (its "teamnum" is the coach number asked for).
    void setTeacher(platform::Value member);
    const platform::Value& teacher() const { return m_teacher; }
    const platform::Value& teacherInfo() const { return m_teacherInfo; }
    // Shows the figures: photo address, name, and each rate coloured then written.
    void reloadData();
    // Colours the label for the value read as a number; rev: the booking rate's reversed rule.
    static void setNotice(const platform::Value& number, platform::Label& label, bool rev);

    const std::shared_ptr<MkqImageView>& webImage() const { return m_webImage; }
    const std::shared_ptr<platform::View>& detailView() const { return m_detailView; }
    const std::shared_ptr<platform::Label>& label(int i) const { return m_labels[size_t(i)]; }

    void asynImageDidFinished(const std::string& url, MkqImageView& view, const std::shared_ptr<platform::Image>& image) override;
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    platform::Value m_teacher;
    platform::Value m_teacherInfo;
    std::shared_ptr<JxWebServiceAsk> m_ask;
    std::shared_ptr<MkqImageView> m_webImage;
    std::shared_ptr<platform::View> m_detailView;
    // label (the name), label1 … label5 (the rates)
    std::shared_ptr<platform::Label> m_labels[6];
};

}  // namespace qy
