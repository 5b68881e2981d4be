#pragma once

// Registers the windows that the program's libraries open through the window factories: help
// and About. Called once at start, before the first window shows.
void RegisterPawnWindows();
