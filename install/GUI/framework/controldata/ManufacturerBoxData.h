// ManufacturerBoxData: the list data of the printer manufacturers (a list of TYPE MANUFACTURER):
// the values of section "Manufacturer" of the driver list (DriversIni::GetManufacturers, so the
// single "Printer" when the section is missing).
//
// The items are loaded at construction and by every SetItems, whose argument is not used: a
// script that removes an item (which writes the shortened items back) brings the whole list back.
// Nothing else refreshes them. GUI thread only.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "framework/controldata/BoxData.h"

class ManufacturerBoxData : public BoxData {
  public:
    // Loads the manufacturers.
    ManufacturerBoxData();

    // Loads the manufacturers again; the items given are not used.
    void SetItems(const std::vector<CStdStr>& items) override;

  private:
    void reload();
};
