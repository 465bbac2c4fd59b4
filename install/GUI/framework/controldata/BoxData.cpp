/*
 * Splits items into fields and records which texts the template wrote.
 */
#include "framework/controldata/BoxData.h"

#include "core/Tokenizer.h"

std::vector<CStdStr> SplitItemFields(const CStdStr& item) {
    std::vector<CStdStr> fields;
    Tokenizer(item.c_str(), '|', Tokenizer::kQuotes).GetAllTokens(fields);
    return fields;
}

void BoxData::AddTemplateItem(const CStdStr& item) {
    // Marked by text: an equal item added later also counts, even after ClearItems.
    templateItems_.insert(item);
    AddItem(item);
}

bool BoxData::IsTemplateItem(const CStdStr& item) const {
    return templateItems_.count(item) != 0;
}
