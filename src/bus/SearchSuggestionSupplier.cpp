/*
 * Answers a field's request for completions from one of two histories, as plain texts or as
 * objects. The handler is called once, before the request returns, with a list built for that call
 * alone.
 */
#include "bus/SearchSuggestionSupplier.h"

namespace qy {

using platform::AutocompleteSuggestion;
using platform::AutocompleteSuggestions;
using platform::AutocompletionObject;

namespace {

std::vector<std::shared_ptr<const AutocompletionObject>> wrap(const std::vector<std::string>& texts) {
    std::vector<std::shared_ptr<const AutocompletionObject>> out;
    out.reserve(texts.size());
    for (const auto& t : texts) out.push_back(DEMOCustomAutoCompleteObject::initWithCity(t));
    return out;
}

}  // namespace

SearchSuggestionSupplier::SearchSuggestionSupplier() = default;

std::vector<std::shared_ptr<const AutocompletionObject>> SearchSuggestionSupplier::allLineObjects(
    const std::string& typed) const {
    return wrap(allLines(typed));
}

std::vector<std::shared_ptr<const AutocompletionObject>> SearchSuggestionSupplier::allStationObjects(
    const std::string& typed) const {
    return wrap(allStations(typed));
}

void SearchSuggestionSupplier::autoCompleteTextFieldPossibleCompletions(
    const platform::AutocompleteTextField* field, const std::string& text,
    const std::function<void(AutocompleteSuggestions)>& handler) {
    // The stored pointer is only compared, not followed. A null field, or one asking before
    // setLineField(), gets station names.
    const bool lines = field && field == m_lineField.load();
    AutocompleteSuggestions answer;
    if (m_objects.load()) {
        // Each suggestion carries the object beside its text, so whoever is told of the choice
        // receives the object too.
        for (auto& o : lines ? allLineObjects(text) : allStationObjects(text))
            answer.push_back(AutocompleteSuggestion{o->autocompleteString(), o});
    } else {
        auto texts = lines ? allLines(text) : allStations(text);
        answer.reserve(texts.size());
        // The strings can be moved out because matches() returned a list of its own, not the
        // shared history.
        for (auto& t : texts) answer.push_back(AutocompleteSuggestion{std::move(t), nullptr});
    }
    handler(std::move(answer));
}

}  // namespace qy
