/*
 * Turns the models of the driver list into "|"-separated items. Fill hands the stored filter to
 * FillModels, which calls ListModels for each manufacturer; there isListed picks the models and
 * appendItem builds an item or refuses it. AddItem and SetParameters change only the filter and
 * the lists, so they show at the next fill.
 */
#include "framework/controldata/PrinterBoxData.h"

#include <algorithm>
#include <utility>

#include "core/DebugLog.h"
#include "script/DriversIni.h"

namespace {

// The start of the printer tag of an item, followed by the stream's number.
constexpr char kPrinterTag[] = "Printer";

}  // namespace

PrinterBoxData::PrinterBoxData(int kind) : kind_(kind) {}

void PrinterBoxData::AddItem(const CStdStr& manufacturer) {
    manufacturerFilter_.assign(1, manufacturer);
}

void PrinterBoxData::Fill() {
    // The filter is passed by value: FillModels clears the member before it reads its argument.
    FillModels(manufacturerFilter_);
}

void PrinterBoxData::SetParameters(const std::vector<CStdStr>& parameters) {
    include_.clear();
    exclude_.clear();
    for (const CStdStr& parameter : parameters) {
        if (parameter.empty()) {
            continue;
        }
        if (parameter[0] != '~') {
            include_.push_back(parameter);
        } else if (parameter.size() > 1) {
            // "~Fax" stores "Fax". A lone "~" must not store an empty entry, because an empty text
            // is found in every name and would exclude every model.
            exclude_.push_back(parameter.Mid(1));
        }
    }
}

void PrinterBoxData::FillModels(std::vector<CStdStr> filter) {
    items_.clear();
    manufacturerFilter_.clear();
    if (filter.empty()) {
        // The stored filter stays empty here, so the next Fill lists all manufacturers again.
        ListModels(items_, "");
        return;
    }
    for (CStdStr& manufacturer : filter) {
        ListModels(items_, manufacturer);
        manufacturerFilter_.push_back(std::move(manufacturer));
    }
}

void PrinterBoxData::ListModels(std::vector<CStdStr>& out, const CStdStr& manufacturer) const {
    std::vector<CStdStr> models;
    DriversIni::GetModels(models, manufacturer);
    for (const CStdStr& model : models) {
        if (!isListed(model)) {
            continue;
        }
        const CStdStr defaultStream = DriversIni::GetDefaultStream(model);
        if (kind_ == kDefaultStream) {
            appendItem(out, model, defaultStream, 0);
            continue;
        }
        std::vector<CStdStr> streams;
        if (!DriversIni::GetStreamsForCurrentOS(model, streams)) {
            GetDebugLog() << "PrinterBoxData::ListModels: no driver streams for model " << model
                          << std::endl;
            continue;
        }
        // The default stream first, the others in their order.
        const auto found = std::find(streams.begin(), streams.end(), defaultStream);
        // Rotating up to and including the default moves it to the front and shifts those before
        // it by one, which keeps their order: A,B,C with default C becomes C,A,B. A default that
        // is not among the streams changes nothing.
        if (found != streams.end()) {
            std::rotate(streams.begin(), found, found + 1);
        }
        int tag = 0;
        for (const CStdStr& stream : streams) {
            // The tag counts items, not streams, so a stream without an INF file leaves no gap in
            // the numbers.
            if (appendItem(out, model, stream, tag)) {
                ++tag;
            }
        }
    }
}

bool PrinterBoxData::isListed(const CStdStr& model) const {
    // An empty include list admits every model. The exclude list is checked afterwards, so it wins
    // over an include entry.
    if (!include_.empty() &&
        std::none_of(include_.begin(), include_.end(),
                     [&model](const CStdStr& entry) { return EqualIgnoreCase(model, entry); })) {
        return false;
    }
    return std::none_of(exclude_.begin(), exclude_.end(), [&model](const CStdStr& entry) {
        return model.find(entry) != CStdStr::npos;
    });
}

bool PrinterBoxData::appendItem(std::vector<CStdStr>& out, const CStdStr& model,
                                const CStdStr& stream, int tag) {
    CStdStr inf;
    if (!DriversIni::GetInfName(model, stream, inf)) {
        return false;
    }
    CStdStr driver;
    DriversIni::GetDriverName(model, stream, driver);
    const CStdStr display = DriversIni::GetValue(model, stream + "Display");
    CStdStr item;
    item.Format("%s|%s|%s|%s|%s%d", model.c_str(), display.c_str(), stream.c_str(), driver.c_str(),
                kPrinterTag, tag);
    out.push_back(item);
    return true;
}
