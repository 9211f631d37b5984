#pragma once

#include <QString>
#include <QStringList>

#include "Application.h"
#include "ViewFlags.h"

// The list's flags as a freshly started program has them: each test starts
// from there, whatever the test before it clicked.
inline void ResetViewFlags()
{
    StripeSuits = false;
    FarmShown = false;
    SortColumn = 0;
    SortSign = 0;
}

// Error boxes land in `shown` instead of on the screen; `shown` must outlive
// the hook, which cleanup() removes with TApplication::SetErrorBox({}).
inline void CollectErrorBoxes(QStringList& shown)
{
    shown.clear();
    TApplication::SetErrorBox([&shown](const QString&, const QString& text) { shown.push_back(text); });
}
