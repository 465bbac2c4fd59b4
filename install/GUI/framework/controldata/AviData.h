// AviData: the template data of an animation window (AviWindow): a page's data with the file of
// the animation (a Windows path; empty until the template reader sets it).
#pragma once

#include "core/CStdStr.h"
#include "framework/controldata/WindowData.h"

class AviData : public WindowData {
  public:
    // A copy of the animation's file.
    CStdStr GetFile() const { return file_; }
    void SetFile(const CStdStr& file) { file_ = file; }

  private:
    CStdStr file_;
};
