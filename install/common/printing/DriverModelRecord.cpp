/*
 * Gathers what several INF files say about a printer model into one sorted key map and finds
 * models again by name. Values are merged in while the INF files are read; Finish then derives the
 * default driver from the names collected, so it belongs after the last merge, and MakeSection
 * copies the keys out. The list owns its records and keeps an index of them by lowered model name.
 */
#include "printing/DriverModelRecord.h"

#include "core/NlsFile.h"
#include "core/Tokenizer.h"

CStdStr DriverModelRecord::GetValue(const CStdStr& key) const {
    const auto it = keys_.find(key);
    return it == keys_.end() ? CStdStr() : it->second;
}

void DriverModelRecord::SetValue(const CStdStr& key, const CStdStr& value) {
    keys_[key] = value;
}

void DriverModelRecord::SetQualifiedValue(const CStdStr& key, CStdStr value, CStdStr qualifier1,
                                          const CStdStr& qualifier2) {
    qualifier1.MakeUpper();
    value.MakeUpper();
    CStdStr name = key;
    if (!qualifier1.empty()) {
        name += "." + qualifier1;
    }
    if (!qualifier2.empty()) {
        name += "." + qualifier2;
    }
    SetValue(name, value);
}

void DriverModelRecord::AddStream(const CStdStr& type) {
    const CStdStr streams = GetValue("Streams");
    if (streams.empty()) {
        SetValue("Streams", type);
        return;
    }
    std::vector<CStdStr> items;
    // Compares whole items, so "PCL" is still added to "PCLXL" and gives "PCLXL,PCL".
    Tokenizer(streams.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(items);
    for (const CStdStr& item : items) {
        if (item == type) {
            return;
        }
    }
    SetValue("Streams", streams + "," + type);
}

CStdStr DriverModelRecord::LanguageMark() {
    CStdStr mark = NlsFile::Resolve("%LANG%");
    mark.MakeUpper();
    return mark;
}

void DriverModelRecord::SetInfPath(const CStdStr& type, const CStdStr& os, const PathObject& inf) {
    const CStdStr key = type + "InfPath." + os;
    CStdStr current = GetValue(key);
    current.MakeUpper();
    // Once a path with the mark is stored, later ones are ignored; until then the last one read
    // wins.
    if (current.Find(LanguageMark().c_str()) >= 0) {
        return;
    }
    SetValue(key, inf.GetFullPath());
}

void DriverModelRecord::Finish() {
    int counted = 0;
    CStdStr stream;
    for (const auto& [key, value] : keys_) {
        const int at = key.Find("Name");
        // A key that starts with "Name" has no stream in front of it and is not counted.
        if (at > 0) {
            ++counted;
            stream = key.Left(at);
        }
    }
    stream.MakeUpper();
    if (counted != 1 || stream.empty()) {
        return;
    }
    if (stream.Left(3) == "PCL") {
        stream = "PCL";
    }
    SetValue("DefaultDriver", stream);
}

std::unique_ptr<IniSection> DriverModelRecord::MakeSection() const {
    auto section = std::make_unique<IniSection>(model_);
    for (const auto& [key, value] : keys_) {
        section->SetValue(key, value);
    }
    return section;
}

std::string ModelRecordList::LowerKey(const CStdStr& text) {
    // Must fold exactly as CompareIgnoreCase does, or Find would miss models that compare equal.
    std::string key(text.c_str());  // up to the first NUL, as CompareIgnoreCase reads it
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

DriverModelRecord* ModelRecordList::Find(const CStdStr& model, const CStdStr& manufacturer) const {
    const auto found = byModel_.find(LowerKey(model));
    if (found == byModel_.end()) {
        return nullptr;
    }
    // An empty manufacturer matches the first record of that model.
    for (DriverModelRecord* record : found->second) {
        if (manufacturer.empty() ||
            CompareIgnoreCase(record->GetManufacturer().c_str(), manufacturer.c_str()) == 0) {
            return record;
        }
    }
    return nullptr;
}

DriverModelRecord& ModelRecordList::Append(const CStdStr& model, const CStdStr& manufacturer) {
    records_.push_back(std::make_unique<DriverModelRecord>(model, manufacturer));
    // The index may keep plain pointers: the records are on the heap and do not move when the
    // vector grows.
    byModel_[LowerKey(model)].push_back(records_.back().get());
    return *records_.back();
}
