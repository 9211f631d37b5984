#pragma once

// Registers the bundled pictures (icons and the list image) and Qt's Chinese
// texts. Safe to call more than once; needed because the window library is
// static and the linker would otherwise leave the resources out.
void LoadResources();
