#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <QApplication>

// The application object: the hint timing and the standard error box. An
// exception that escapes an event handler ends at the event dispatch here, is
// shown in the error box, and the program goes on. The window's own handlers
// report through RunHandler (HandlerGuard.h) before their error can reach Qt's
// widget code, which is built without exceptions and would skip its clean-up;
// notify() is the last resort for everything else.
//
// Its destruction waits a short while for the load workers still alive, so
// that none ends while the application object is being torn down.
class TApplication final : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the standard error box for an escaped exception. Needs no
    // TApplication, so handlers can report through it under any application.
    static void HandleException(std::exception_ptr error) noexcept;

    // The box text for a code page 936 message: "." is added when the message
    // is not empty and its last byte sorts after ".".
    static std::string ErrorBoxText(std::string_view message);

    // Replaces the modal box (tests read what it would show); an empty
    // function restores it. Returns the previous one.
    using ErrorBox = std::function<void(const QString& caption, const QString& text)>;
    static ErrorBox SetErrorBox(ErrorBox box);

    // Time the pointer must rest before a hint shows, and how long it stays.
    static void SetHintTiming(int hintPauseMs, int hintHidePauseMs);
    static int HintPause();
    static int HintHidePause();

    // How long the application object's end waits for the load workers.
    static constexpr std::chrono::milliseconds kLoadGrace{2000};

private:
    bool showHint(QObject* receiver, QEvent* event);
    void WaitForLoads();
};
