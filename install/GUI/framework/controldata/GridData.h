// GridData: the template data of a grid (GridControl): its columns and its rows.
//
// A row is one text whose fields are separated by ";", one per column from the left; a field that
// holds "|" is a choice among the texts it separates (GridControl). The plain GridData has no
// source: a kind of data that lists rows from somewhere (the components and their languages)
// overrides Fill and fills the rows.
//
// The application owns every GridData; grids only point at it. GUI thread only.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/ControlData.h"

class GridData : public ControlData {
  public:
    GridData() = default;

    // Loads the rows from the data's source; the plain GridData has none.
    virtual void Fill() {}
    // A copy of the rows.
    virtual std::vector<CStdStr> GetRows() const { return rows_; }
    virtual void AddColumn(const ListColumn& column) { columns_.push_back(column); }
    // The data's own columns, in template order.
    virtual const std::vector<ListColumn>* GetColumns() const { return &columns_; }

  protected:
    // Written by Fill.
    std::vector<CStdStr> rows_;

  private:
    std::vector<ListColumn> columns_;
};
