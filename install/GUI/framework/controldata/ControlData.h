// ControlData: the template data of one window or control, as the template reader filled it
// from the element's properties: the caption, the greatest text length of an edit box, and the
// text that a list shows while its items are filled in the background. The kinds of controls
// derive their own data from it (window, button, list data, ...), told apart by dynamic cast.
//
// The application (BaseApp) owns every ControlData; templates and controls only point at it.
#pragma once

#include "core/CStdStr.h"

class ControlData {
  public:
    // All texts empty, max size 0 (the template reader stores it for the elements that use it).
    ControlData() = default;
    virtual ~ControlData() = default;
    ControlData(const ControlData&) = delete;
    ControlData& operator=(const ControlData&) = delete;

    // A copy of the text a list shows while it is filled in the background.
    virtual CStdStr GetWaitText() const { return waitText_; }
    virtual void SetCaption(const CStdStr& caption) { caption_ = caption; }
    // The greatest number of characters an edit box accepts.
    virtual void SetMaxSize(int maxSize) { maxSize_ = maxSize; }
    // A copy of the caption: the title of a window, the text of a button, check box, radio
    // button or static text, the first text of an edit box.
    virtual CStdStr GetCaption() const { return caption_; }
    virtual int GetMaxSize() const { return maxSize_; }

  protected:
    // Only a kind of data that fills in the background sets it, in its constructor.
    CStdStr waitText_;

  private:
    CStdStr caption_;
    int maxSize_ = 0;
};
