// PrinterBoxData: the list data of the printer models of the driver list (a list of TYPE PRINTER
// or PRINTEREX), one item per model and driver stream:
//
//   model|display text|stream|driver name|Printer<n>
//
// The display text is the model's "<stream>Display" value (DriversIni::GetValue), the driver
// name the stream's driver for the running system. A stream whose driver has no INF file for the
// running system gives no item. Kind kDefaultStream (PRINTER) gives one item per model, for its
// default stream, tagged "Printer0"; kAllStreams (PRINTEREX) one item per stream of the model for
// the running system, the default stream first, tagged "Printer0", "Printer1", ... in that order
// per model.
//
// What is listed: the models of the manufacturer filter's manufacturers in filter order (all
// manufacturers when the filter is empty), without the models that the include list leaves out
// (when not empty, only models equal to an entry ignoring case) and those whose name contains an
// entry of the exclude list (exact case). The scripts set the filter (AddItem, one manufacturer)
// and the lists (SetParameters: "~text" excludes, any other text includes), then the list fills.
// Filter and lists persist between fills.
//
// GUI thread only (it fills at once).
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "framework/controldata/BoxData.h"

class PrinterBoxData : public BoxData {
  public:
    // The kinds, as the template reader passes them.
    static constexpr int kAllStreams = 0;     // PRINTEREX
    static constexpr int kDefaultStream = 1;  // PRINTER

    explicit PrinterBoxData(int kind);

    // The manufacturer filter becomes the one manufacturer; the items are not changed.
    void AddItem(const CStdStr& manufacturer) override;
    // FillModels of the manufacturer filter.
    void Fill() override;
    // Empties the include and exclude lists, then sorts each non-empty parameter into them: one
    // that begins with "~" excludes the rest after the "~" (nothing for "~" alone), any other
    // includes itself.
    void SetParameters(const std::vector<CStdStr>& parameters) override;

    // Replaces the items with those of the manufacturers of the filter, in order (all
    // manufacturers for an empty filter); the filter becomes the manufacturer filter.
    void FillModels(std::vector<CStdStr> filter);
    // Appends the items of the manufacturer's models (an empty manufacturer: every
    // manufacturer's) to out. A model that the running system gives no driver streams for is
    // logged and listed with no item (kAllStreams).
    void ListModels(std::vector<CStdStr>& out, const CStdStr& manufacturer) const;

    int GetKind() const { return kind_; }
    const std::vector<CStdStr>& GetManufacturerFilter() const { return manufacturerFilter_; }

  private:
    // Whether the include and exclude lists let the model be listed.
    bool isListed(const CStdStr& model) const;
    // Appends the model's item of the stream tagged "Printer<tag>"; false, nothing appended,
    // when the stream's driver has no INF file.
    static bool appendItem(std::vector<CStdStr>& out, const CStdStr& model, const CStdStr& stream,
                           int tag);

    int kind_;
    std::vector<CStdStr> manufacturerFilter_;
    std::vector<CStdStr> include_;
    std::vector<CStdStr> exclude_;
};
