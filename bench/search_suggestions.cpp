// Suggestions of the bus search fields over a history of 10,000 entries.
//
// SuggestOnFetchQueue: what one keystroke costs the field's fetch queue (the supplier's scan
// of the history, then ordering and bold marking); it should stay under 1 ms.
// KeystrokeOnMainLoop: what one keystroke costs the main loop (the key itself, the timer that
// hands the ask to the queue, and showing the answer); it should stay under 0.2 ms. The
// queue's own time is not counted there.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/Figures.h"
#include "bus/SearchSuggestionSupplier.h"
#include "platform/core/AppHome.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/view/AutocompleteTextField.h"
#include "platform/view/Window.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 10000;

// A Documents folder holding a line history of 10,000 distinct names, and a supplier over it.
std::shared_ptr<qy::SearchSuggestionSupplier> supplierOverLargeHistory() {
    static const std::string root = [] {
        auto dir = std::filesystem::temp_directory_path() / "qingyu-bench-suggestions";
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    AppHome::setRoot(root);
    std::filesystem::create_directories(AppHome::documentsPath());
    Value list = Value::array();
    const char* prefixes[] = {"", "K", "B", "夜", "快"};
    for (int i = 0; i < kEntries; ++i)
        list.append(Value(std::string(prefixes[i % 5]) + std::to_string(i) + (i % 3 ? "路" : "路环线")));
    PropertyList::write(AppHome::documentsPath() + "/linename.out", list);
    auto supplier = std::make_shared<qy::SearchSuggestionSupplier>();
    supplier->lineHistory().load();
    return supplier;
}

const char* kTerms[] = {"1", "12", "k12", "夜7", "99", "路", "123路"};

void SuggestOnFetchQueue(benchmark::State& state) {
    auto supplier = supplierOverLargeHistory();
    AutocompleteTextField lineField;
    supplier->setLineField(&lineField);
    size_t i = 0;
    for (auto _ : state) {
        const std::string term = kTerms[i++ % std::size(kTerms)];
        AutocompleteSuggestions answer;
        supplier->autoCompleteTextFieldPossibleCompletions(&lineField, term,
                                                           [&](AutocompleteSuggestions s) { answer = std::move(s); });
        auto rows = AutocompleteTextField::rankSuggestions(term, std::move(answer), 3);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["history"] = kEntries;
}
BENCHMARK(SuggestOnFetchQueue)->Unit(benchmark::kMicrosecond);

void KeystrokeOnMainLoop(benchmark::State& state) {
    auto& loop = RunLoop::main();
    loop.reset();
    auto clock = std::make_shared<VirtualClock>();
    loop.setClock(clock);
    auto supplier = supplierOverLargeHistory();
    auto window = make<Window>(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto field = make<AutocompleteTextField>(Rect(10, 40, 300, 30));
    window->addSubview(field);
    supplier->setLineField(field.get());
    field->setAutoCompleteDataSource(supplier);
    field->setAutoCompleteRowHeight(30);
    field->becomeFirstResponder();
    field->waitForFetchQueue();
    loop.runUntil([] { return AutocompleteTextField::fetchesInFlight() == 0; }, 5.0);
    loop.runUntilIdle();

    const std::string keys = "1234567";
    size_t i = 0;
    for (auto _ : state) {
        // type up to seven digits, then delete back to one, over and over
        const bool typing = (i / 6) % 2 == 0;
        const char key[2] = {keys[i % keys.size()], 0};
        ++i;
        auto t0 = Clock::now();
        if (typing || field->text().size() <= 1) field->insertText(key);
        else field->deleteBackward();
        loop.advance(field->autoCompleteFetchDelay() + 0.001);  // the pause passes: the ask goes out
        auto t1 = Clock::now();
        // wait for the queue without turning the loop (its answer is posted by then), so
        // showing the answer is timed below
        field->waitForFetchQueue();
        auto t2 = Clock::now();
        loop.runUntilIdle();  // the answer is shown
        field->autoCompleteTable()->layoutIfNeeded();
        auto t3 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
    field->resignFirstResponder();
    loop.reset();
}
BENCHMARK(KeystrokeOnMainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return qy::bench::run(argc, argv,
                          {{"SuggestOnFetchQueue", "one keystroke's suggestions on the fetch queue", 1.0},
                           {"KeystrokeOnMainLoop", "one keystroke on the main loop", 0.2}});
}
