/*
 * Loads the manufacturer list through reload, where GetManufacturers replaces items_ whole instead
 * of appending to it.
 */
#include "framework/controldata/ManufacturerBoxData.h"

#include "script/DriversIni.h"

ManufacturerBoxData::ManufacturerBoxData() {
    reload();
}

void ManufacturerBoxData::SetItems(const std::vector<CStdStr>& /*items*/) {
    reload();
}

void ManufacturerBoxData::reload() {
    DriversIni::GetManufacturers(items_);
}
