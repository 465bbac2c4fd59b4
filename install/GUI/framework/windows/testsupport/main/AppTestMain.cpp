// The main of the GUI test programs whose tests need the GUI's application (BaseApp): its
// template store, and the application that the scripts act on.
#include "framework/base/testsupport/GuiTest.h"
#include "framework/windows/BaseApp.h"

int main(int argc, char** argv) {
    return guitest::RunTests<BaseApp>(argc, argv);
}
