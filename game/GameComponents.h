#pragma once

// Makes every component type of the game known to the template loader: the window manager's parts,
// every window class and the small parts templates carry. Called once at boot, after the engine's
// own list; calling it again changes nothing. Each type is named here, never by a static
// initialiser, which a linker drops from a static library when nothing else in that file is used.
void RegisterGameComponents();
