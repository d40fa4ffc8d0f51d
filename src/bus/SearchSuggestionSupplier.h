#pragma once
// The one suggestion supplier of the bus search page's four fields: the line field answers
// from the line history, the three station fields from the station history. It is called
// on the fields' fetch queues; it holds the histories, whose lists are published whole
// (SearchHistory), so every answer is a list of its own.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "bus/SearchHistory.h"
#include "platform/view/AutocompleteTextField.h"

namespace qy {

// A suggestion that carries its text as an object.
class DEMOCustomAutoCompleteObject : public platform::AutocompletionObject {
public:
    explicit DEMOCustomAutoCompleteObject(std::string cityName) : m_cityName(std::move(cityName)) {}
    static std::shared_ptr<DEMOCustomAutoCompleteObject> initWithCity(std::string city) {
        return std::make_shared<DEMOCustomAutoCompleteObject>(std::move(city));
    }
    std::string autocompleteString() const override { return m_cityName; }
    const std::string& cityName() const { return m_cityName; }

private:
    const std::string m_cityName;  // set once: objects are shared across threads
};

class SearchSuggestionSupplier : public platform::AutocompleteDataSource {
public:
    SearchSuggestionSupplier();

    SearchHistory& lineHistory() { return m_lines; }
    SearchHistory& stationHistory() { return m_stations; }
    // The field that asks for lines; every other field asks for stations. Set on the main
    // loop before the fields ask.
    void setLineField(const platform::AutocompleteTextField* field) { m_lineField = field; }
    // Answers with suggestion objects instead of plain texts.
    void setAnswersWithObjects(bool on) { m_objects = on; }

    std::vector<std::string> allLines(const std::string& typed) const { return m_lines.matches(typed); }
    std::vector<std::string> allStations(const std::string& typed) const { return m_stations.matches(typed); }
    std::vector<std::shared_ptr<const platform::AutocompletionObject>> allLineObjects(const std::string& typed) const;
    std::vector<std::shared_ptr<const platform::AutocompletionObject>> allStationObjects(const std::string& typed) const;

    void autoCompleteTextFieldPossibleCompletions(
        const platform::AutocompleteTextField* field, const std::string& text,
        const std::function<void(platform::AutocompleteSuggestions)>& handler) override;

private:
    SearchHistory m_lines{"linename.out"};
    SearchHistory m_stations{"stationname.out"};
    std::atomic<const platform::AutocompleteTextField*> m_lineField{nullptr};
    std::atomic<bool> m_objects{false};
};

}  // namespace qy
