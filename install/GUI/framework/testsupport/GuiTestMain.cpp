// The main of every GUI test program: starts the toolkit once, with a TestApp as the
// application, runs the tests and ends the toolkit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdio>

#include "framework/testsupport/GuiTest.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    wxApp::SetInstance(new guitest::TestApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr,
                     "The toolkit cannot start: is there a display? "
                     "Run the program with scripts/run-gui-tests.sh.\n");
        return 1;
    }
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
