// The main of the GUI test programs whose tests need no more of the application than the
// toolkit's own class.
#include <wx/app.h>

#include "framework/base/testsupport/GuiTest.h"

int main(int argc, char** argv) {
    return guitest::RunTests<wxApp>(argc, argv);
}
