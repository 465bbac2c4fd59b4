/*
 * Walks one sequence of dialogs through the three sources of an answer and checks what is
 * recorded.
 */
#include "platform/FileDialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class FileDialogsTest : public MachineTest {};

TEST_F(FileDialogsTest, QueuedAnswersComeFirstThenThePresenterThenACancel) {
    std::vector<FileDialogCall> presented;
    // Captures the local vector by reference, so it must not run after the test body; it is
    // removed below.
    SetFileDialogPresenter([&](const FileDialogCall& call) -> std::optional<std::string> {
        presented.push_back(call);
        return "C:\\Shown";
    });
    QueueFileDialogAnswer("C:\\a.txt");
    QueueFileDialogAnswer(std::nullopt);

    const FileDialogCall open{FileDialogKind::kOpenFile, 0x10, "Open", "*.txt|*.txt", 1};
    const FileDialogCall folder{FileDialogKind::kFolder, 0, "Folder", "", 0};
    EXPECT_EQ(ShowFileDialog(open), "C:\\a.txt");
    EXPECT_EQ(ShowFileDialog(open), std::nullopt);
    // The queued cancel counts as an answer too, so it does not fall through to the presenter.
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(ShowFileDialog(folder), "C:\\Shown");
    EXPECT_EQ(presented, std::vector<FileDialogCall>{folder});

    // A dialog that cannot be shown is a cancelled one.
    SetFileDialogPresenter(nullptr);
    EXPECT_EQ(ShowFileDialog(folder), std::nullopt);
    // Each dialog is recorded once, whoever answered it, including the unanswered last one.
    EXPECT_EQ(GetFileDialogCalls(), (std::vector<FileDialogCall>{open, open, folder, folder}));

    ResetFileDialogsForTests();
    EXPECT_TRUE(GetFileDialogCalls().empty());
}

}  // namespace
}  // namespace platform
