/*
 * Drives TextWindow with real mouse input and off-screen drawing, and checks the page it builds,
 * the links it opens and the pixels it paints. The fixture puts a window on a panel and collects
 * the link events that reach the panel. Link tests find a link's cell in the laid-out page, click
 * its centre on the screen and then compare the recorded shell calls and log lines. Drawing tests
 * call Draw on a memory DC and read single pixels, and the last test compares the shown frame as a
 * whole.
 */
#include "framework/controls/TextWindow.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/html/htmlcell.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/LanguageFont.h"
#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/SystemColors.h"

namespace {

// The first cell of the page that links to the target; null when there is none.
const wxHtmlCell* FindLink(const wxHtmlCell* cell, const wxString& target) {
    // Walks the siblings and goes down into each container before moving on, so the first match is
    // the first in page order.
    for (; cell != nullptr; cell = cell->GetNext()) {
        // Only a terminal cell counts, because a container may carry a link too and its centre
        // need not lie on the link's text.
        if (const wxHtmlLinkInfo* link = cell->GetLink();
            link != nullptr && cell->IsTerminalCell() && link->GetHref() == target) {
            return cell;
        }
        if (const auto* container = dynamic_cast<const wxHtmlContainerCell*>(cell)) {
            if (const wxHtmlCell* found = FindLink(container->GetFirstChild(), target)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Shared base of the tests: a panel in a frame, English as the language, and a record of the link
// events.
class TextWindowTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        NlsFile::LoadFile("C:\\Config\\nls\\en.nls", "en");
        frame_ = new wxFrame(nullptr, wxID_ANY, "Text", wxDefaultPosition, wxSize(340, 120));
        panel_ = new wxPanel(frame_);
        // The events arrive at the parent of the window, so the panel listens; the id tells which
        // window sent them.
        panel_->Bind(kEvtLinkClicked,
                     [this](wxCommandEvent& event) { linkEvents_.push_back(event.GetId()); });
    }

    // The fixed id 130 is what the tests expect to find in linkEvents_. The panel owns the new
    // window.
    TextWindow* Add(const wxSize& size = wxSize(320, 60)) {
        return new TextWindow(panel_, 130, wxPoint(10, 10), size);
    }

    void ShowFrame() {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // The centre of the link to the target on the screen.
    static wxPoint LinkCentre(TextWindow& window, const wxString& target) {
        const wxHtmlCell* cell = FindLink(window.GetInternalRepresentation(), target);
        // EXPECT and a plain return stand in for ASSERT, which works only in functions returning
        // void.
        EXPECT_NE(cell, nullptr) << target;
        if (cell == nullptr) {
            return wxPoint();
        }
        // The cell's position in the page serves as a client position because the pages clicked
        // here are neither scrolled nor shifted by a text position.
        return window.ClientToScreen(cell->GetAbsPos() +
                                     wxPoint(cell->GetWidth() / 2, cell->GetHeight() / 2));
    }

    // Clicks the link to the target with the mouse, and waits until the window has handled it.
    void ClickLink(TextWindow& window, const wxString& target) {
        // OnLinkClicked posts its event last, so once the count has grown the shell call or log
        // line of this click is already recorded.
        const size_t before = linkEvents_.size();
        wxUIActionSimulator input;
        input.MouseMove(LinkCentre(window, target));
        input.MouseClick();
        ASSERT_TRUE(guitest::RunUntil([&] { return linkEvents_.size() > before; },
                                      "the click on " + target.utf8_string()));
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    // The window ids of the link events, in order of arrival.
    std::vector<int> linkEvents_;
};

TEST_F(TextWindowTest, ThePageCarriesCharsetColoursImageAndText) {
    // The colours are set before SetText, which reads them only while it builds the page. In
    // hexadecimal, 212, 208 and 200 are d4, d0 and c8.
    panel_->SetForegroundColour(wxColour(0x12, 0x34, 0xab));
    panel_->SetBackgroundColour(wxColour(212, 208, 200));
    TextWindow* window = Add();
    window->SetText("Hi", "a.bmp");
    EXPECT_EQ(window->GetPage(),
              "<html><meta http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=Windows-1252\"><body text=\"#1234ab\" bgcolor=\"#d4d0c8\"><img "
              "src=\"a.bmp\">Hi</body></html>");
    // The page is also parsed: its visible text is the plain text alone, without picture or
    // markup.
    EXPECT_EQ(window->ToText(), "Hi");
}

// One row: whether the parent has colours of its own, whether the window is enabled, the language,
// and the body tag that the page must contain.
struct ColourCase {
    bool parentColours;
    bool enabled;
    const char* language;
    const char* body;
};

const ColourCase kColours[] = {
    // The parent's colours; grey text while disabled.
    {true, true, "en", "<body text=\"#0000ff\" bgcolor=\"#102030\">"},
    {true, false, "en", "<body text=\"#808080\" bgcolor=\"#102030\">"},
    // A parent without colours: the system's button text and face.
    {false, true, "de", "<body text=\"#000000\" bgcolor=\"#d4d0c8\">"},
    {false, false, "zh_TW", "<body text=\"#808080\" bgcolor=\"#d4d0c8\">"},
};

TEST_F(TextWindowTest, ColoursComeFromTheParentOrTheSystem) {
    for (const ColourCase& c : kColours) {
        // Switched before the page is built, since SetText takes the charset from the current
        // language.
        NlsFile::LoadFile("C:\\Config\\nls\\x.nls", c.language);
        auto* parent = new wxPanel(panel_);
        if (c.parentColours) {
            parent->SetForegroundColour(*wxBLUE);
            parent->SetBackgroundColour(wxColour(0x10, 0x20, 0x30));
        }
        auto* window = new TextWindow(parent, wxID_ANY);
        // Must come before SetText, because enabling or disabling alone does not rebuild the page.
        window->Enable(c.enabled);
        window->SetText("<b>x</b>", "");
        const std::string page = window->GetPage().utf8_string();
        EXPECT_NE(page.find(c.body), std::string::npos) << page;
        EXPECT_NE(page.find("charset=" + std::string(LanguageToCharset(c.language))),
                  std::string::npos)
            << page;
        // The leading > is the end of the body tag, so this also shows that an empty image name
        // adds no picture.
        EXPECT_NE(page.find("><b>x</b></body></html>"), std::string::npos) << page;
        // Takes its TextWindow with it, so the rows do not pile up on the panel.
        parent->Destroy();
    }
}

TEST_F(TextWindowTest, AValuePageOpensNoLinkButStillReportsTheClick) {
    TextWindow* window = Add();
    // Without a source argument the text counts as a value, and x.exe has no scheme, so the shell
    // must not be called.
    window->SetText("Run <a href=x.exe>x</a> now", "");
    ShowFrame();
    ClickLink(*window, "x.exe");
    EXPECT_TRUE(platform::ShellExecuteCalls().empty());
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"TextWindow::OnLinkClicked: link not opened: x.exe"});
    // The parent is told of the click even though the target was refused.
    EXPECT_EQ(linkEvents_, std::vector<int>{130});
    // Web and mail addresses open from any page.
    window->SetText("<a href=\"HTTPS://h/\">web</a>", "");
    ClickLink(*window, "HTTPS://h/");
    // ASSERT, because the next line reads the first element. The upper-case scheme shows that case
    // is ignored.
    ASSERT_EQ(platform::ShellExecuteCalls().size(), 1u);
    EXPECT_EQ(platform::ShellExecuteCalls()[0].file, "HTTPS://h/");
}

TEST_F(TextWindowTest, ATemplatePageOpensEachLinkOnceThroughTheShell) {
    TextWindow* window = Add();
    // help.htm has no scheme and opens only because the source is a template; from a value it
    // would be logged instead.
    window->SetText(
        "<a href=\"http://h/\">web</a> <a href=\"mailto:a@b\">mail</a> <a "
        "href=\"help.htm\">help</a>",
        "", TextSource::kTemplate);
    ShowFrame();
    for (const char* target : {"http://h/", "mailto:a@b", "help.htm"}) {
        ClickLink(*window, target);
    }
    std::vector<platform::ShellExecuteCall> expected;
    for (const char* target : {"http://h/", "mailto:a@b", "help.htm"}) {
        expected.push_back(
            {false, 0, HandleOf(window), "open", target, "", "", platform::kSwShowNormal});
    }
    // Comparing the whole list also catches a target opened twice or in the wrong order.
    EXPECT_EQ(platform::ShellExecuteCalls(), expected);
    EXPECT_EQ(linkEvents_, (std::vector<int>{130, 130, 130}));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(TextWindowTest, ThePointerIsTheHandOverALink) {
    TextWindow* window = Add();
    window->SetText("Plain text, then <a href=\"http://h/\">a link</a>", "");
    ShowFrame();
    const wxPoint link = LinkCentre(*window, "http://h/");
    const wxPoint text = window->ClientToScreen(wxPoint(5, 5));
    wxUIActionSimulator input;
    // The link comes first. The hand is not shown at the start, so beginning with the plain text
    // would pass without testing that the pointer changes back.
    for (const auto& [where, handOver] : {std::pair{link, true}, std::pair{text, false}}) {
        // The toolkit tells of the cell under the pointer once the pointer moved on it.
        input.MouseMove(where);
        input.MouseMove(where + wxPoint(1, 0));
        // A copy, because a lambda cannot portably capture a structured binding before C++20.
        const bool hand = handOver;
        EXPECT_TRUE(guitest::RunUntil([&] { return window->IsHandCursorShown() == hand; },
                                      hand ? "the hand" : "the default pointer"));
    }
}

TEST_F(TextWindowTest, ItNeverTakesTheFocus) {
    TextWindow* window = Add();
    EXPECT_FALSE(window->AcceptsFocus());
    EXPECT_FALSE(window->AcceptsFocusFromKeyboard());
}

// Draws the window on a bitmap of its size, without anti-aliasing.
wxImage DrawnImage(TextWindow& window) {
    wxBitmap bitmap(window.GetClientSize());
    {
        // The inner block destroys the DC and so releases the bitmap before it is converted to an
        // image.
        wxMemoryDC dc(bitmap);
        // Smoothed edges would blend colours, and the tests compare exact ones.
        dc.GetGraphicsContext()->SetAntialiasMode(wxANTIALIAS_NONE);
        window.Draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour PixelOf(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(TextWindowTest, TheBackgroundImageIsGreenTransparentAndTheFocusRectangleFollowsTheParent) {
    // The caption of a focusable control.
    auto* owner = new wxWindow(panel_, wxID_ANY, wxPoint(10, 10), wxSize(100, 40));
    auto* window = new TextWindow(owner, wxID_ANY, wxPoint(0, 0), wxSize(100, 40));
    window->SetText("", "");
    // The left half is red and the right half pure green, so column 5 must show the picture and
    // column 95 the background behind it.
    wxImage picture(100, 40);
    picture.SetRGB(wxRect(0, 0, 50, 40), 255, 0, 0);
    picture.SetRGB(wxRect(50, 0, 50, 40), 0, 255, 0);
    window->SetBackgroundBitmap(wxBitmap(picture));
    window->SetFocusRect(wxRect(10, 10, 80, 20));
    // A second window to take the focus, so that the owner can lose it again.
    auto* elsewhere = new wxWindow(panel_, wxID_ANY, wxPoint(200, 10), wxSize(10, 10));
    ShowFrame();
    owner->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return owner->HasFocus(); }, "the focus"));

    wxImage drawn = DrawnImage(*window);
    EXPECT_EQ(PixelOf(drawn, 5, 5), *wxRED);
    // Green lets the page's background through.
    EXPECT_EQ(PixelOf(drawn, 95, 5), wxColour(212, 208, 200));
    // A dotted black rectangle: some pixels of each side black, not all; its inside untouched.
    const auto blackOnRow = [](const wxImage& image, int y, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) {
            count += PixelOf(image, x, y) == *wxBLACK ? 1 : 0;
        }
        return count;
    };
    // The rectangle covers columns 10 to 89 and rows 10 to 29. Columns 12 to 87 leave out its
    // vertical sides and give 76 pixels, so a count below 76 means the line has gaps. Row 29 is
    // the bottom side and row 20 lies inside.
    EXPECT_GT(blackOnRow(drawn, 10, 12, 88), 10);
    EXPECT_LT(blackOnRow(drawn, 10, 12, 88), 76);
    EXPECT_GT(blackOnRow(drawn, 29, 12, 88), 10);
    EXPECT_EQ(blackOnRow(drawn, 20, 12, 88), 0);

    elsewhere->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return !owner->HasFocus(); }, "the focus elsewhere"));
    drawn = DrawnImage(*window);
    EXPECT_EQ(blackOnRow(drawn, 10, 12, 88), 0);
    // Without a background image there is no focus rectangle either.
    owner->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return owner->HasFocus(); }, "the focus"));
    // The owner keeps the focus and the rectangle stays set, so only the missing image can account
    // for the missing line.
    window->SetBackgroundBitmap(wxNullBitmap);
    EXPECT_EQ(blackOnRow(DrawnImage(*window), 10, 12, 88), 0);
}

TEST_F(TextWindowTest, TheTextPositionShiftsThePage) {
    TextWindow* window = Add(wxSize(200, 30));
    window->SetText("<b>WWWW</b>", "");
    ShowFrame();
    // Scans column by column from the left; the text is dark and the background light, so a red
    // value below 100 marks the first glyph. Returns -1 when nothing dark was drawn.
    const auto firstDarkColumn = [&] {
        const wxImage image = DrawnImage(*window);
        for (int x = 0; x < image.GetWidth(); ++x) {
            for (int y = 0; y < image.GetHeight(); ++y) {
                if (image.GetRed(x, y) < 100) {
                    return x;
                }
            }
        }
        return -1;
    };
    const int unshifted = firstDarkColumn();
    // Guards the comparison below: with -1 there would be no text to measure from.
    ASSERT_GE(unshifted, 0);
    window->SetTextPosition(wxPoint(40, 5));
    // Only the shift to the right is measured; the 5 pixels down are not checked.
    EXPECT_EQ(firstDarkColumn(), unshifted + 40);
}

TEST_F(TextWindowTest, AWindowWithImageAndLinkLooksAsOnWindows) {
    wxImage picture(32, 32);
    picture.SetRGB(wxRect(0, 0, 32, 32), 255, 255, 255);
    picture.SetRGB(wxRect(4, 10, 24, 14), 60, 60, 60);
    picture.SetRGB(wxRect(8, 4, 16, 8), 10, 36, 106);
    picture.SetRGB(wxRect(8, 20, 16, 8), 240, 240, 240);
    ASSERT_TRUE(MakeDirs("C:\\Config\\Image"));
    // Saved at the host's path, while the page below names the Windows path: the picture appears
    // only if OnOpeningURL redirects one to the other.
    ASSERT_TRUE(
        picture.SaveFile(HostPath("C:\\Config\\Image\\printer.bmp").string(), wxBITMAP_TYPE_BMP));
    // A window of the templates' colours.
    panel_->SetBackgroundColour(wxColour(212, 208, 200));
    TextWindow* window = Add(wxSize(320, 60));
    window->SetText(
        "The drivers of your printer are on "
        "<a href=\"http://example.com/\">example.com</a>.",
        "C:\\Config\\Image\\printer.bmp", TextSource::kTemplate);
    ShowFrame();
    // Covers what the pixel tests leave out: picture, wrapped text and link laid out together on
    // the screen.
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "textwindow"));
}

}  // namespace
