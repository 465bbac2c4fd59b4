/*
 * Checks who owns the progress sink and what GuiTransfer points at once that sink is replaced or
 * freed. A counting sink adds its steps to an int of the test, so a call that still reached an old
 * sink would show in the total. The owned sink and GuiTransfer are process-wide, so the fixture
 * resets both after each test.
 */
#include "engine/OwnedTransfer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CountingSink : public GuiEngineTransfer {
  public:
    explicit CountingSink(int* steps) : steps_(steps) {}
    void AdvanceProgress(int step) override { *steps_ += step; }

  private:
    int* steps_;
};

class OwnedTransferTest : public ::testing::Test {
  protected:
    // Runs after the locals of the test body are gone, so GuiTransfer may hold the address of a
    // destroyed sink here; the reset compares that address but does not call through it.
    void TearDown() override { OwnedTransfer::ResetForTests(); }
};

TEST_F(OwnedTransferTest, TheDefaultSinkIsMadeOnceAndReused) {
    GuiEngineTransfer* first = OwnedTransfer::GetOrCreateDefault();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OwnedTransfer::GetOrCreateDefault(), first);
}

// A freed sink is never reached through GuiTransfer (AddressSanitizer checks the calls).
TEST_F(OwnedTransferTest, GuiTransferTurnsToTheDoNothingSinkWhenItsSinkIsFreed) {
    int steps = 0;
    OwnedTransfer::Replace(std::make_unique<CountingSink>(&steps));
    GuiTransfer = OwnedTransfer::Get();
    GuiTransfer->AdvanceProgress(2);
    EXPECT_EQ(steps, 2);

    // Replaced: the old sink is gone, GuiTransfer does nothing.
    OwnedTransfer::Replace(std::make_unique<CountingSink>(&steps));
    // Replace does not point GuiTransfer at the new sink, so the 5 steps below are dropped and the
    // total stays 2.
    EXPECT_EQ(GuiTransfer, OwnedTransfer::NullSink());
    GuiTransfer->AdvanceProgress(5);
    EXPECT_EQ(steps, 2);

    // Freed (the library unloads): likewise.
    GuiTransfer = OwnedTransfer::Get();
    OwnedTransfer::Free();
    EXPECT_EQ(OwnedTransfer::Get(), nullptr);
    EXPECT_EQ(GuiTransfer, OwnedTransfer::NullSink());
    GuiTransfer->AdvanceProgress(1);
    EXPECT_EQ(steps, 2);
}

TEST_F(OwnedTransferTest, GuiTransferPointingElsewhereIsLeftAlone) {
    GuiEngineTransfer other;
    OwnedTransfer::GetOrCreateDefault();
    GuiTransfer = &other;
    OwnedTransfer::Free();
    EXPECT_EQ(GuiTransfer, &other);
}

}  // namespace
