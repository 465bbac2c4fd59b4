// PictureHook: the pictures of what the program shows, taken before the window layer changes it.
//
// The picture recorder (ScreenshotRecorder, above the windows) saves each window some time after
// its first paint. The window layer changes what the screen shows at once (a box or a popup over
// the others, a page replaced, a popup ended, the program ended), so it calls TakePictures first:
// the recorder at work, when there is one, takes the pictures due now. The recorder sets the hook
// while it lives.
//
// GUI thread only.
#pragma once

namespace PictureHook {

using Taker = void (*)();

// The function that takes the pictures due; null for none.
void Set(Taker taker);
// Calls the function set; nothing without one.
void TakePictures();

}  // namespace PictureHook
