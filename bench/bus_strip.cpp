// The station strip of the line page with a line of 200 stations: laying it out and drawing
// it (under 1 ms), and applying a positions reply to it (under 0.2 ms). Prints the median of
// each against its goal after the benchmark table.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/Figures.h"
#include "bus/TreeNodeView.h"
#include "net/ServiceResponse.h"
#include "platform/core/RunLoop.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/render/ScreenRenderer.h"
#include "platform/view/ImageView.h"

namespace {

using namespace platform;
using qy::TreeNodeView;

constexpr int kStations = 200;

Value line() {
    auto list = Value::array();
    for (int i = 1; i <= kStations; ++i)
        list.append(Value::dictionary({{"busStationId", "s" + std::to_string(i)},
                                       {"busStationName", i % 7 ? "长线" + std::to_string(i) + "站" : "医院（南）"},
                                       {"sn", std::to_string(i)}}));
    return list;
}

// A positions reply as the service sends it: 40 buses, several of one kind at a station;
// the next reply has every bus a station on.
std::string reply(int moved) {
    auto lists = Value::array();
    for (int i = 0; i < 40; ++i) {
        int sn = 1 + (i * 5 + moved) % kStations;
        lists.append(Value::dictionary({{"busStationId", "s" + std::to_string(sn)},
                                        {"voiceSn", std::to_string(sn)},
                                        {"outstate", i % 3 ? "0" : "1"}}));
    }
    return Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"lists", lists}})}}).toJson();
}

class Markers : public qy::TreeNodeViewDelegate {
public:
    Value buses;
    int32_t numberOfOverlays() override { return int32_t(buses.count()); }
    Value overLaysTagFor(int32_t i) override { return buses[i]["busStationId"]; }
    int32_t overLaysTypeFor(int32_t i) override { return buses[i]["outstate"].stringValue() == "0" ? 0 : 1; }
    std::shared_ptr<View> overlaysViewFor(int32_t) override { return std::make_shared<ImageView>(Rect(0, 0, 27, 12)); }
    void checkedStation(const Value&) override {}
};

struct Strip {
    std::shared_ptr<TreeNodeView> view = std::make_shared<TreeNodeView>();
    std::shared_ptr<Markers> markers = std::make_shared<Markers>();
    std::shared_ptr<Label> info = std::make_shared<Label>();
    Strip() {
        view->setFrame(Rect(0, 0, 320, 250));
        view->setTreeNodeDelegate(markers);
        view->setInfo(info);
        markers->buses = Value::array();
    }
    void redraw(const Value& list) {
        view->setTreeNodeArray(list);
        view->reloadOverlays();
        view->setCsid("s150");
        view->setGps(markers->buses);
        view->setInfo(info);
        view->show();
    }
};

void BM_StripLayoutAndDraw(benchmark::State& state) {
    Strip strip;
    const Value list = line();
    strip.redraw(list);  // nodes are loaded once and reused, as on the page
    // The screen's own bitmap, drawn into again for every frame.
    ScreenRenderer::install();
    auto screen = GraphicsContext::createBitmap(Size{320, 250}, true, 2);
    for (auto _ : state) {
        strip.redraw(list.copy());  // another list object: a full layout
        RunLoop::main().advance(1.0);  // the centring scroll settles
        ScreenRenderer::drawView(*screen, *strip.view);
    }
}

void BM_PositionsReplyApplied(benchmark::State& state) {
    Strip strip;
    const Value list = line();
    strip.redraw(list);
    const std::string texts[2] = {reply(0), reply(1)};
    size_t next = 0;
    for (auto _ : state) {  // the two replies by turns: every marker moves each time
        auto envelope = qy::ServiceResponse::initWithJson(Value::fromJson(texts[next++ % 2]));
        strip.markers->buses = envelope->result()["lists"];
        strip.redraw(list);  // the same list: markers and tip only
        benchmark::DoNotOptimize(strip.info->text());
    }
}

}  // namespace

BENCHMARK(BM_StripLayoutAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionsReplyApplied)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    return qy::bench::run(argc, argv,
                          {{"BM_StripLayoutAndDraw", "strip of " + std::to_string(kStations) + " stations laid out and drawn", 1.0},
                           {"BM_PositionsReplyApplied", "positions reply applied", 0.2}});
}
