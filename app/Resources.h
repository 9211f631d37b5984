#pragma once

// Registers the bundled pictures (icons and the list image). Safe to call more
// than once; needed because the window library is static and the linker would
// otherwise leave the pictures out.
void LoadResources();
