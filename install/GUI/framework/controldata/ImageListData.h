// ImageListData: the template data of a bitmap list box (BitmapListBox): its pictures, which it
// owns, and how many rows the box shows at once (the template's LISTSIZE; 10 until set). The box
// is as high as that many rows of the tallest picture, plus 3 pixels.
#pragma once

#include <memory>
#include <utility>

#include "framework/controldata/ControlData.h"
#include "framework/controldata/LangBitmapList.h"

class ImageListData : public ControlData {
  public:
    // The rows shown when the template gives none.
    static constexpr int kDefaultListSize = 10;

    // The pictures; null until the template reader hands them over.
    LangBitmapList* GetBitmapList() const { return bitmapList_.get(); }
    void SetBitmapList(std::unique_ptr<LangBitmapList> list) { bitmapList_ = std::move(list); }
    int GetListSize() const { return listSize_; }
    void SetListSize(int rows) { listSize_ = rows; }

  private:
    std::unique_ptr<LangBitmapList> bitmapList_;
    int listSize_ = kDefaultListSize;
};
