#include "printing/PrintKiller.h"

// Interface only so far: the maps stay empty and every removal answers success.
namespace PrintKiller {

void CreateDriverMap() {}
void AddDependentFiles(const platform::DriverInfo6&) {}
void MarkDriverForUninstall(const CStdStr&) {}
bool IsDriverInUse(const CStdStr&) {
    return false;
}
void DetachPrinter(const CStdStr&, const CStdStr&) {}
bool IsAnyDriverMarkedForUninstall() {
    return false;
}
std::vector<std::pair<CStdStr, DriverUsage>> GetDriverMap() {
    return {};
}
bool isConnection(const CStdStr&) {
    return false;
}
unsigned int RemovePrinter(const CStdStr&) {
    return 0;
}
bool isSystemProcessor(const CStdStr&) {
    return false;
}
unsigned int RemovePrintProcessor(const CStdStr&) {
    return 0;
}
unsigned int RemoveDriver(const CStdStr&) {
    return 0;
}
void removeDepFiles(const CStdStr&) {}
bool canRemoveDepFile(const CStdStr&, const CStdStr&) {
    return true;
}
void ResetForTests() {}

}  // namespace PrintKiller
