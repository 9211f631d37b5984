#pragma once

#include <exception>
#include <utility>

#include "Application.h"

// Runs an event handler so that nothing it throws crosses Qt's own frames: the
// error ends in the standard error box right where the event was dispatched.
template <class Handler> void RunHandler(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        TApplication::HandleException(std::current_exception());
    }
}
