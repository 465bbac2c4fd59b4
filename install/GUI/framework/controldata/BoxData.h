// BoxData: the template data of the list controls (list box, combo box, dropdown menu): the
// columns of a list, the row images by name, and the display items.
//
// An item is one text whose fields are separated by "|"; a field in double or single quotes may
// hold "|" and loses its quotes (SplitItemFields). A list box shows one field per column, a combo
// box and a menu the first field (a menu: value and label).
//
// The items come from the template (the template reader adds them with AddTemplateItem), from
// the scripts (AddItem, SetItems) and from the data's source: a kind of data that loads its items
// from somewhere overrides Fill, and one whose Fill is slow asks for it to run in a background
// thread (NeedsThread; BoxDataWaitThread). The plain BoxData's Fill does nothing, so a list keeps
// the items the template and the scripts gave it. Only the items written in the template are
// texts of the template's author: a list resolves references and language keys in those alone
// (IsTemplateItem), never in a text that came from a user or a source at run time.
//
// The application owns every BoxData; controls only point at it, and what they change in it stays
// for the next window made from the same template. GUI thread only, except Fill, which runs in
// the fill thread while the control that started it leaves the data alone (ListBox).
#pragma once

#include <set>
#include <vector>

#include "core/CStdStr.h"
#include "framework/controldata/ControlData.h"

// A column of a list: its heading (already in the user's language) and its width in pixels, -1
// for a width that the control chooses.
struct ListColumn {
    CStdStr header;
    int width = -1;
};

// A row image of a list by its name ("Off", "On", "DisableOff", "DisableOn") and its BMP file.
struct ItemImage {
    CStdStr name;
    CStdStr file;
};

// The fields of an item: split at "|", a field in double or single quotes keeping its "|" and
// losing the quotes; each field trimmed. An empty item has no field.
std::vector<CStdStr> SplitItemFields(const CStdStr& item);

class BoxData : public ControlData {
  public:
    BoxData() = default;

    // A copy of the items.
    virtual std::vector<CStdStr> GetItems() const { return items_; }
    // Replaces the items with a copy of the list.
    virtual void SetItems(const std::vector<CStdStr>& items) { items_ = items; }
    // Appends an item.
    virtual void AddItem(const CStdStr& item) { items_.push_back(item); }
    virtual void ClearItems() { items_.clear(); }
    virtual void AddColumn(const ListColumn& column) { columns_.push_back(column); }
    virtual void AddItemImage(const ItemImage& image) { itemImages_.push_back(image); }
    // The data's own lists, in template order.
    virtual const std::vector<ListColumn>* GetColumns() const { return &columns_; }
    virtual const std::vector<ItemImage>* GetItemImages() const { return &itemImages_; }
    // Loads the items from the data's source; the plain BoxData has none and keeps its items.
    // Runs in the fill thread when NeedsThread: it may touch the data and its source only.
    virtual void Fill() {}
    // Whether Fill runs in a background thread.
    virtual bool NeedsThread() const { return needsThread_; }
    // The parameters of the data's source; the plain BoxData has none.
    virtual void SetParameters(const std::vector<CStdStr>& parameters) {}
    // After a fill, a list selects its first row only when this is off or it has one row.
    virtual void SetSkipHighlight(bool skip) { skipHighlight_ = skip; }
    virtual bool GetSkipHighlight() const { return skipHighlight_; }

    // Appends an item that the template wrote (see the top of this file).
    void AddTemplateItem(const CStdStr& item);
    // Whether the text is one of the items the template wrote.
    bool IsTemplateItem(const CStdStr& item) const;

  protected:
    // Set by a kind of data whose Fill is slow, in its constructor.
    bool needsThread_ = false;
    // Written by Fill.
    std::vector<CStdStr> items_;

  private:
    std::vector<ListColumn> columns_;
    std::vector<ItemImage> itemImages_;
    std::set<CStdStr> templateItems_;
    bool skipHighlight_ = false;
};
