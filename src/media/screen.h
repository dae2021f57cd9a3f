// How a frame reaches the screen, the same in every program.
#pragma once

namespace kaxo::media {

// Copies the default render bitmap to the screen, the mouse pointer hidden meanwhile.
void present();

} // namespace kaxo::media
