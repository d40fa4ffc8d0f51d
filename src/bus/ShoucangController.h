#pragma once
// The bus section's favourites tab: favourite lines and favourite stations on two pages
// side by side (buttons or a sideways drag), each row with a delete button; a line opens its
// real-time page, a station the lines that pass it. A deletion is written at once, and the
// row goes only once it is.

#include <memory>
#include <string>

#include "bus/ScData.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/AlertView.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/ImageView.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

class DeleteScDelegate {
public:
    virtual ~DeleteScDelegate() = default;
    virtual void deleteLine(const platform::Value& line) = 0;
    virtual void deleteStation(const platform::Value& name) = 0;
};

class ScCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(ScCell, platform::InterfaceOwner)
public:
    static constexpr int kLine = 1;
    static constexpr int kStation = 2;

    void setLine(const platform::Value& line);
    void setStation(const platform::Value& name);
    void setDeletesc(std::weak_ptr<DeleteScDelegate> d) { m_deletesc = std::move(d); }
    // The delete button: asks first. The answer acts on the entry the row showed when asked,
    // even if the row has shown another entry since.
    void deleteSc(const std::shared_ptr<platform::View>& sender);

    int type() const { return m_type; }
    const std::shared_ptr<platform::Label>& titlelabel() const { return m_titlelabel; }

private:
    std::shared_ptr<platform::Label> m_titlelabel;
    platform::Value m_lineinfo;
    platform::Value m_stationName;
    int m_type = 0;
    std::weak_ptr<DeleteScDelegate> m_deletesc;
    std::shared_ptr<platform::AlertViewDelegate> m_confirm;  // the open question's answer
};

class ShoucangController : public BaseViewController,
                           public DeleteScDelegate,
                           public platform::TableViewDataSource,
                           public platform::TableViewDidSelectRow,
                           public platform::GestureRecognizerShouldBegin {
    QY_CLASS(ShoucangController, BaseViewController)
public:
    ShoucangController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void click(const std::shared_ptr<platform::View>& sender);
    void animato(int page);
    bool gestureRecognizerShouldBegin(const std::shared_ptr<platform::GestureRecognizer>& g) override;
    // The page a drag of this translation leads to (two pages: any sideways drag toggles).
    static int pageAfterDrag(int page, platform::Point translation);

    void deleteLine(const platform::Value& line) override;
    void deleteStation(const platform::Value& name) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table,
                               const platform::IndexPath& indexPath) override;

    int page() const { return m_page; }
    int distance() const { return m_distance; }
    ScData& scdata() { return *m_scdata; }
    const std::shared_ptr<platform::TableView>& table1() const { return m_table1; }
    const std::shared_ptr<platform::TableView>& tab2() const { return m_tab2; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }

private:
    // Removes every copy of the entry from its file; the list follows once that is written.
    void remove(int type, const platform::Value& entry);
    void push(const std::shared_ptr<platform::ViewController>& page);
    // Per list (lines, stations): deletions handed to the disk and not yet told, and the
    // newest list among them, which a further deletion starts from.
    struct Unwritten {
        int count = 0;
        platform::Value newest;
    };
    Unwritten m_unwritten[2];
    std::shared_ptr<platform::Button> m_btn1, m_btn2;
    std::shared_ptr<platform::ImageView> m_arrow;
    std::shared_ptr<platform::TableView> m_table1, m_tab2;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    // Holds only what is written: a deletion reaches it once its file is, so leaving the page
    // has nothing to save.
    std::unique_ptr<ScData> m_scdata;
    int m_distance = 0;
    int m_page = 0;
};

}  // namespace qy
