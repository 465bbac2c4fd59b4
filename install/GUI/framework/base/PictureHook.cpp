/*
 * Holds one function pointer for the whole program: Set replaces it, and TakePictures calls it
 * unless null.
 */
#include "framework/base/PictureHook.h"

namespace PictureHook {

namespace {

Taker& Current() {
    static Taker taker = nullptr;
    return taker;
}

}  // namespace

void Set(Taker taker) {
    Current() = taker;
}

void TakePictures() {
    if (Taker taker = Current(); taker != nullptr) {
        taker();
    }
}

}  // namespace PictureHook
