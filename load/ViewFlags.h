#pragma once

#include <atomic>

// Process-wide view state shared by the window and the load worker. All start
// at false/0. Only FarmShown is written off the user-interface thread (by the
// load worker when its run begins), hence the atomic; the others belong to the
// user-interface thread alone.
inline bool StripeSuits = false;           // shading allowed: set by loads and by header clicks
inline std::atomic<bool> FarmShown{false}; // the load that started last is a farm load
inline int SortColumn = 0;                 // data position of the column clicked last
inline int SortSign = 0;                   // 0, then 1, -1, 1 ... at every header click
