/*
 * Prints the number with %x, then inserts the missing leading zeros.
 */
#include "core/LangIdToHex.h"

CStdStr LangIdToHex(unsigned int langId) {
    CStdStr hex;
    hex.Format("%x", langId);
    if (hex.GetLength() < 4) {
        hex.insert(0, static_cast<size_t>(4 - hex.GetLength()), '0');
    }
    return hex;
}
