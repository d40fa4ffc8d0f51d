#include "platform/view/AutocompleteTextField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Window.h"

namespace platform {

std::atomic<int> AutocompleteTextField::s_inFlight{0};

namespace {

// Code points of a UTF-8 text with ASCII letters in upper case (a malformed byte counts as
// one character of its own).
std::u32string foldedCodePoints(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (extra == 0) {
            out.push_back(c >= 'a' && c <= 'z' ? char32_t(c - 32) : char32_t(c));
            ++i;
            continue;
        }
        bool ok = extra <= 3 && i + extra < n;
        char32_t cp = ok ? char32_t(c & (0x3F >> extra)) : 0;
        for (size_t k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : char32_t(0xFFFD));
        i += ok ? extra + 1 : 1;
    }
    return out;
}

// The typed text as the field compares it: ASCII spaces dropped, ASCII letters in upper case.
std::string foldedTerm(const std::string& typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        if (c == ' ') continue;
        out.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
    }
    return out;
}

// Edit distance, giving up (answering `limit`) once it cannot come under it.
size_t editDistance(const std::u32string& a, const std::u32string& b, size_t limit) {
    size_t la = a.size(), lb = b.size();
    size_t gap = la > lb ? la - lb : lb - la;
    if (gap >= limit) return limit;
    if (la == 0) return lb;
    if (lb == 0) return la;
    thread_local std::vector<size_t> row;
    row.resize(lb + 1);
    for (size_t j = 0; j <= lb; ++j) row[j] = j;
    for (size_t i = 1; i <= la; ++i) {
        size_t diag = row[0];
        row[0] = i;
        size_t best = row[0];
        for (size_t j = 1; j <= lb; ++j) {
            size_t up = row[j];
            size_t v = std::min({up + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
            row[j] = v;
            best = std::min(best, v);
        }
        if (best >= limit) return limit;
    }
    return row[lb];
}

// Where the folded term stands in the text, as a byte run of the text (ASCII letters
// compared without case); none when it does not.
std::vector<TextSpan> boldRunFor(const std::string& text, const std::string& term) {
    if (term.empty() || term.size() > text.size()) return {};
    auto same = [](char x, char y) {
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        return x == y;
    };
    for (size_t i = 0; i + term.size() <= text.size(); ++i) {
        // start on a character boundary only
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        size_t k = 0;
        while (k < term.size() && same(text[i + k], term[k])) ++k;
        if (k == term.size()) return {TextSpan{i, term.size()}};
    }
    return {};
}

}  // namespace

AutocompleteTextField::AutocompleteTextField() = default;

AutocompleteTextField::AutocompleteTextField(Rect frame) : TextField(frame) {}

AutocompleteTextField::~AutocompleteTextField() {
    if (m_pending) m_pending->invalidate();
    // finishes the ask in hand; answers posted after this find the field gone
    m_queue.reset();
    if (m_table) m_table->removeFromSuperview();
}

std::shared_ptr<AutocompleteTextField> AutocompleteTextField::me() {
    return std::static_pointer_cast<AutocompleteTextField>(shared_from_this());
}

void AutocompleteTextField::registerCellClass(std::string className, std::string reuseIdentifier) {
    m_cellClass = std::move(className);
    if (!reuseIdentifier.empty()) m_reuseIdentifier = std::move(reuseIdentifier);
}

bool AutocompleteTextField::becomeFirstResponder() {
    bool was = isEditing();
    if (!TextField::becomeFirstResponder()) return false;
    if (!was) fetchAutoCompleteSuggestions();
    return true;
}

bool AutocompleteTextField::resignFirstResponder() {
    if (!TextField::resignFirstResponder()) return false;
    closeAutoCompleteTable();
    return true;
}

void AutocompleteTextField::forceResignFirstResponder() {
    TextField::forceResignFirstResponder();
    closeAutoCompleteTable();
}

void AutocompleteTextField::textDidChange() {
    TextField::textDidChange();
    if (isEditing()) scheduleFetch();
}

void AutocompleteTextField::scheduleFetch() {
    if (m_pending) m_pending->invalidate();
    // a newer text is on its way: whatever comes back for the older one is stale
    ++m_generation;
    std::weak_ptr<AutocompleteTextField> weak = me();
    m_pending = RunLoop::main().after(m_fetchDelay, [weak] {
        if (auto self = weak.lock()) {
            self->m_pending.reset();
            self->fetchAutoCompleteSuggestions();
        }
    });
}

void AutocompleteTextField::fetchAutoCompleteSuggestions() {
    if (m_pending) {
        m_pending->invalidate();
        m_pending.reset();
    }
    const unsigned long generation = ++m_generation;
    if (!m_dataSource) return;
    if (!m_queue) m_queue = std::make_unique<WorkQueue>("autocomplete");
    ++s_inFlight;
    // Only copies cross to the queue: the supplier (kept alive by the job), the text, the
    // row count, this field's address for comparing, and a weak reference for the way back.
    std::shared_ptr<void> inFlight(nullptr, [](void*) { --s_inFlight; });
    m_queue->dispatch([source = m_dataSource, term = text(), maxRows = m_maxRows, asker = this,
                       weak = std::weak_ptr<AutocompleteTextField>(me()), generation, inFlight] {
        AutocompleteSuggestions answer;
        bool called = false;
        source->autoCompleteTextFieldPossibleCompletions(asker, term, [&](AutocompleteSuggestions s) {
            if (called) return;
            called = true;
            answer = std::move(s);
        });
        auto rows = rankSuggestions(term, std::move(answer), maxRows);
        RunLoop::main().post([weak, generation, term, rows = std::move(rows), inFlight]() mutable {
            if (auto self = weak.lock()) self->answered(generation, term, std::move(rows));
        });
    });
}

std::vector<AutocompleteTextField::Row> AutocompleteTextField::rankSuggestions(const std::string& typed,
                                                                               AutocompleteSuggestions suggestions,
                                                                               int maxRows) {
    std::vector<Row> out;
    if (maxRows <= 0 || suggestions.empty()) return out;
    const std::string term = foldedTerm(typed);
    const std::u32string termPoints = foldedCodePoints(term);
    // The closest rows, kept in order as they come: a stable top-k without sorting the rest.
    struct Pick {
        size_t distance;
        size_t index;
    };
    std::vector<Pick> best;
    best.reserve(size_t(maxRows) + 1);
    const size_t keep = size_t(maxRows);
    for (size_t i = 0; i < suggestions.size(); ++i) {
        auto& s = suggestions[i];
        if (s.object && s.text.empty()) s.text = s.object->autocompleteString();
        size_t limit = best.size() < keep ? SIZE_MAX : best.back().distance;
        size_t d = editDistance(termPoints, foldedCodePoints(foldedTerm(s.text)), limit);
        if (best.size() == keep && d >= limit) continue;
        auto at = std::upper_bound(best.begin(), best.end(), d, [](size_t v, const Pick& p) { return v < p.distance; });
        best.insert(at, Pick{d, i});
        if (best.size() > keep) best.pop_back();
    }
    for (const auto& p : best) {
        auto& s = suggestions[p.index];
        Row r;
        r.bold = boldRunFor(s.text, term);
        r.text = std::move(s.text);
        r.object = std::move(s.object);
        out.push_back(std::move(r));
    }
    return out;
}

void AutocompleteTextField::answered(unsigned long generation, const std::string& term, std::vector<Row> rows) {
    // a newer ask is out, the text moved on, or the field no longer edits: not for now
    if (generation != m_generation || term != text() || !isEditing()) return;
    m_rows = std::move(rows);
    if (m_rows.empty()) {
        closeAutoCompleteTable();
        return;
    }
    showTable();
}

Rect AutocompleteTextField::tablePlace(const View& parent) const {
    const double need = m_rowHeight * double(m_rows.size());
    const Rect f = frame();
    auto win = window();
    if (!win) return Rect(f.x(), f.maxY(), f.width(), need);
    // where rows can be seen: inside the window and whatever clips the field's views, above
    // the keyboard and its bar
    Rect area = win->bounds();
    for (auto v = superview(); v; v = v->superview())
        if (v->clipsSubviews()) area = area.intersection(v->convertRectToView(v->bounds(), nullptr));
    area = area.intersection(Rect(area.x(), area.y(), area.width(), std::max(0.0, Keyboard::top() - area.y())));
    const Rect at = convertRectToView(bounds(), nullptr);
    const double below = area.maxY() - at.maxY(), above = at.minY() - area.minY();
    // under the field when they all fit there, else over it when they fit there, else on the
    // side with more room, as many whole rows as it holds (the table scrolls to the rest)
    bool up = false;
    double height = need;
    if (need > below) {
        up = need <= above || above > below;
        const double room = up ? above : below;
        if (room < need) height = std::max(m_rowHeight, std::floor(room / m_rowHeight) * m_rowHeight);
    }
    const double y = up ? at.minY() - height : at.maxY();
    const Point origin = parent.convertPointFromView(Point{at.x(), y}, nullptr);
    return Rect(origin.x, origin.y, f.width(), height);
}

void AutocompleteTextField::showTable() {
    auto parent = superview();
    if (!parent) return;
    if (!m_table) {
        m_table = std::make_shared<AutocompleteSuggestionTable>();
        auto self = me();
        m_table->setDataSource(std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(self)));
        m_table->setDelegate(std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(self)));
        m_table->layer().borderColor = Color::white(0.8);
        m_table->layer().borderWidth = 1;
    }
    m_table->setRowHeight(m_rowHeight);
    m_table->setFrame(tablePlace(*parent));
    if (m_table->superview() != parent) {
        m_table->removeFromSuperview();
        parent->addSubview(m_table);
    } else {
        parent->bringSubviewToFront(m_table);
    }
    m_table->reloadData();
}

void AutocompleteTextField::closeAutoCompleteTable() {
    // an answer still on its way is for a table that is closed now
    ++m_generation;
    if (m_pending) {
        m_pending->invalidate();
        m_pending.reset();
    }
    m_rows.clear();
    if (m_table && m_table->superview()) {
        m_table->removeFromSuperview();
        m_table->reloadData();
    }
}

bool AutocompleteTextField::isAutoCompleteTableShown() const { return m_table && m_table->superview() && !m_rows.empty(); }

bool AutocompleteTextField::selectSuggestion(int row) {
    if (!isAutoCompleteTableShown() || row < 0 || row >= int(m_rows.size())) return false;
    m_table->tapRow(IndexPath{0, row});
    return true;
}

void AutocompleteTextField::waitForFetchQueue() {
    if (m_queue) m_queue->waitUntilIdle();
}

int AutocompleteTextField::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int section) {
    return section == 0 ? int(m_rows.size()) : 0;
}

std::shared_ptr<TableViewCell> AutocompleteTextField::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                          const IndexPath& indexPath) {
    auto cell = table->dequeueReusableCell(m_reuseIdentifier);
    if (!cell && !m_cellClass.empty())
        cell = std::dynamic_pointer_cast<TableViewCell>(ClassRegistry::shared().createView(m_cellClass));
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, m_reuseIdentifier);
    cell->setReuseIdentifier(m_reuseIdentifier);
    cell->setBackgroundColor(m_cellBackground);
    if (indexPath.row < 0 || indexPath.row >= int(m_rows.size())) return cell;
    const Row& row = m_rows[size_t(indexPath.row)];
    auto label = cell->textLabel();
    label->setFont(Font::system(14));
    label->setAttributedText(row.text, row.bold);
    return cell;
}

void AutocompleteTextField::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= int(m_rows.size())) return;
    Row row = m_rows[size_t(indexPath.row)];
    auto self = me();
    setText(row.text);
    closeAutoCompleteTable();
    if (auto d = std::dynamic_pointer_cast<AutocompleteDidSelect>(m_autoDelegate.lock()))
        d->autoCompleteTextFieldDidSelect(self, row.text, row.object, indexPath);
}

}  // namespace platform
